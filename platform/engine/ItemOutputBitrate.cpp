#include "engine/ItemOutputBitrate.h"

#include "media/StreamInfoEx.h"
#include "presets/BitrateRange.h"

#include <algorithm>

namespace Brenic {

long long GetCopiedStreamBitrate(const TranscoderDataItemInfo& item, const SP<const ClientAPI::StreamInfoBase>& source)
{
    const auto* stream = dynamic_cast<const ClientAPI::StreamInfoEx*>(source.get());
    if (!stream || stream->GetSourcePath() != item.GetSourcePath())
        return 0;
    const std::map<int, int64_t> copied = item.GetCopiedStreams();
    const auto copy = copied.find(stream->GetIndex());
    if (copy == copied.end())
        return 0;
    return std::max<long long>(0, copy->second > 0 ? copy->second : stream->GetBitrate());
}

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
            // A stream the lossless mode copies keeps its own bit rate, where it is known.
            const long long own = GetCopiedStreamBitrate(item, sources[k]);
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
