#include "engine/ItemOutputBitrate.h"

#include "presets/BitrateRange.h"

namespace Brenic {

std::pair<long long, long long> GetTranscoderDataItemTotalOutputBitrate(const TranscoderDataItemInfo& item)
{
    std::pair<long long, long long> total{0, 0};
    const SP<const Conf::IPreset> preset = item.GetPreset();
    if (!preset)
        return total;
    const Core::Property description = preset->GetDescription();
    auto add = [&](const std::string& type, const ClientAPI::ConstStreamInfoList& sources) {
        const std::vector<int> indexes = preset->GetStreamIndexes(type);
        for (size_t k = 0; k < indexes.size() && k < sources.size(); ++k) {
            if (indexes[k] < 0 || size_t(indexes[k]) >= preset->GetStreamCount())
                continue;
            const auto range =
                ClientAPI::CalculateBitrateRangeStream(sources[k], description, preset->GetStream(size_t(indexes[k])));
            total.first += std::max(0LL, range.first);
            total.second += std::max(0LL, range.second);
        }
    };
    add(Conf::IPreset::STREAM_TYPE_VIDEO, item.GetEnabledVideoStreams());
    add(Conf::IPreset::STREAM_TYPE_AUDIO, item.GetEnabledAudioStreams());
    return total;
}

} // namespace Brenic
