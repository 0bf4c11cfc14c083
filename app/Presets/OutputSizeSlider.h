// The output size popup of an item. For now its quality scale only, which the engine computes
// (engine/ItemQuality.h) so that the list's rows reach it too.
#pragma once

#include <QString>

#include <string>

namespace Brenic {

class TranscoderDataItemInfo;
class TranscoderModel;

class OutputSizeSlider {
public:
    static int GetQualityLevel(TranscoderModel& model, const std::string& uid);
    static int GetQualityLevel(const TranscoderDataItemInfo& item);
    static QString GetQuality(int level);
    static int QualityLevelForBitrates(long long current, long long automatic);
    static long long GetAutomaticBitrate(const TranscoderDataItemInfo& item);
};

} // namespace Brenic
