#include "Presets/OutputSizeSlider.h"

#include "engine/ItemQuality.h"

namespace Brenic {

int OutputSizeSlider::GetQualityLevel(TranscoderModel& model, const std::string& uid)
{
    return GetItemQualityLevel(model, uid);
}

int OutputSizeSlider::GetQualityLevel(const TranscoderDataItemInfo& item)
{
    return GetItemQualityLevel(item);
}

QString OutputSizeSlider::GetQuality(int level)
{
    return GetQualityLevelName(level);
}

int OutputSizeSlider::QualityLevelForBitrates(long long current, long long automatic)
{
    return Brenic::QualityLevelForBitrates(current, automatic);
}

long long OutputSizeSlider::GetAutomaticBitrate(const TranscoderDataItemInfo& item)
{
    return GetItemAutomaticBitrate(item);
}

} // namespace Brenic
