// The quality scale of an item's output: the level that its current output bitrate stands for
// against the bitrate chosen automatically, and the levels' names. Shared by the list's rows and
// the output size popup.
#pragma once

#include <QString>

#include <string>

namespace Brenic {

class TranscoderDataItemInfo;
class TranscoderModel;

// 1 to 5 by the ratio of the item's current output bitrate to its automatic bitrate (at most
// 0.25, 0.5, 1, 2, above 2); -1 when the automatic bitrate is zero (or the item is unknown).
int GetItemQualityLevel(const TranscoderDataItemInfo& item);
int GetItemQualityLevel(TranscoderModel& model, const std::string& uid);

// "Low", "Normal", "Good", "High", "Best" for 1 to 5, "Undefined" otherwise.
QString GetQualityLevelName(int level);

// The level for a current and an automatic bitrate (bit/s).
int QualityLevelForBitrates(long long current, long long automatic);

// The bitrate the item's output would have with every stream's bitrate chosen automatically.
long long GetItemAutomaticBitrate(const TranscoderDataItemInfo& item);

} // namespace Brenic
