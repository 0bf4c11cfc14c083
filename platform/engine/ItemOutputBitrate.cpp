#include "engine/ItemOutputBitrate.h"

#include "media/StreamInfoEx.h"
#include "presets/BitrateRange.h"

#include <algorithm>

namespace Brenic {

std::pair<long long, long long> GetTranscoderDataItemTotalOutputBitrate(const TranscoderDataItemInfo& item)
{
    std::pair<long long, long long> total{0, 0};
    const SP<const Conf::IPreset> preset = item.GetPreset();
    if (!preset)
        return total;
    const Core::Property description = preset->GetDescription();
    const std::map<int, int64_t> copied = item.GetCopiedStreams();
    auto add = [&](const std::string& type, const ClientAPI::ConstStreamInfoList& sources) {
        const std::vector<int> indexes = preset->GetStreamIndexes(type);
        for (size_t k = 0; k < indexes.size() && k < sources.size(); ++k) {
            if (indexes[k] < 0 || size_t(indexes[k]) >= preset->GetStreamCount())
                continue;
            // A stream the lossless mode copies keeps its own bit rate, where it is known.
            const auto* source = dynamic_cast<const ClientAPI::StreamInfoEx*>(sources[k].get());
            const auto copy = source && source->GetSourcePath() == item.GetSourcePath()
                                  ? copied.find(source->GetIndex())
                                  : copied.end();
            const int64_t own = copy == copied.end() ? 0 : copy->second > 0 ? copy->second : source->GetBitrate();
            if (own > 0) {
                total.first += own;
                total.second += own;
                continue;
            }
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
