#include "engine/ItemQuality.h"

#include "engine/ItemOutputBitrate.h"
#include "engine/TranscoderModel.h"
#include "presets/BitrateRange.h"
#include "presets/IFormatCodec.h"
#include "presets/IPreset.h"

#include <QCoreApplication>

#include <algorithm>

namespace Brenic {

int GetItemQualityLevel(TranscoderModel& model, const std::string& uid)
{
    return GetItemQualityLevel(model.GetItem(uid));
}

int GetItemQualityLevel(const TranscoderDataItemInfo& item)
{
    if (item.GetUid().empty())
        return -1;
    const std::pair<long long, long long> current = GetTranscoderDataItemTotalOutputBitrate(item);
    return QualityLevelForBitrates(current.second, GetItemAutomaticBitrate(item));
}

int QualityLevelForBitrates(long long current, long long automatic)
{
    if (automatic <= 0)
        return -1;
    const double ratio = double(current) / double(automatic);
    if (ratio <= 0.25)
        return 1;
    if (ratio <= 0.5)
        return 2;
    if (ratio <= 1.0)
        return 3;
    if (ratio <= 2.0)
        return 4;
    return 5;
}

long long GetItemAutomaticBitrate(const TranscoderDataItemInfo& item)
{
    const SP<const Conf::IPreset> preset = item.GetPreset();
    if (!preset)
        return 0;
    const Core::Property description = preset->GetDescription();
    long long total = 0;
    auto add = [&](const std::string& type, const std::string& codecKey, const ClientAPI::ConstStreamInfoList& sources) {
        const std::vector<int> indexes = preset->GetStreamIndexes(type);
        for (size_t k = 0; k < indexes.size() && k < sources.size(); ++k) {
            if (indexes[k] < 0 || size_t(indexes[k]) >= preset->GetStreamCount())
                continue;
            Core::Property stream = preset->GetStream(size_t(indexes[k]));
            Core::Property* codec = stream.FindChild(codecKey);
            if (!codec || !codec->IsNode())
                continue;
            codec->SetChildT(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO);
            total += std::max(0LL, ClientAPI::CalculateBitrateRangeStream(sources[k], description, stream).second);
        }
    };
    add(Conf::IPreset::STREAM_TYPE_VIDEO, Conf::IPreset::KEY_FILTER_VIDEO_CODEC, item.GetEnabledVideoStreams());
    add(Conf::IPreset::STREAM_TYPE_AUDIO, Conf::IPreset::KEY_FILTER_AUDIO_CODEC, item.GetEnabledAudioStreams());
    return total;
}

QString GetQualityLevelName(int level)
{
    // The texts keep the output size popup's translation context, where the user meets them first.
    switch (level) {
    case 1: return QCoreApplication::translate("OutputSizeSlider", "Low");
    case 2: return QCoreApplication::translate("OutputSizeSlider", "Normal");
    case 3: return QCoreApplication::translate("OutputSizeSlider", "Good");
    case 4: return QCoreApplication::translate("OutputSizeSlider", "High");
    case 5: return QCoreApplication::translate("OutputSizeSlider", "Best");
    default: return QCoreApplication::translate("OutputSizeSlider", "Undefined");
    }
}

} // namespace Brenic
