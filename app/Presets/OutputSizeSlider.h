// The output size popup of an item. For now its quality scale only: the quality level an item's
// current output bitrate stands for, and the levels' names.
#pragma once

#include <QCoreApplication>
#include <QString>

#include <string>

namespace Brenic {

class TranscoderDataItemInfo;
class TranscoderModel;

class OutputSizeSlider {
    Q_DECLARE_TR_FUNCTIONS(OutputSizeSlider)

public:
    // 1 to 5 by the ratio of the item's current output bitrate to its automatic bitrate (at most
    // 0.25, 0.5, 1, 2, above 2); -1 when the automatic bitrate is zero (or the item is unknown).
    static int GetQualityLevel(TranscoderModel& model, const std::string& uid);
    // The same for a record already at hand.
    static int GetQualityLevel(const TranscoderDataItemInfo& item);
    // "Low", "Normal", "Good", "High", "Best" for 1 to 5, "Undefined" otherwise.
    static QString GetQuality(int level);

    // The level for a current and an automatic bitrate (bit/s).
    static int QualityLevelForBitrates(long long current, long long automatic);
    // The bitrate the item's output would have with every stream's bitrate chosen automatically.
    static long long GetAutomaticBitrate(const TranscoderDataItemInfo& item);
};

} // namespace Brenic
