/*
 * Estimates output bit rates as a range, for single items, for joins that are encoded and for
 * joins that are copied. A single item adds up what its preset gives each enabled stream, with
 * copied streams at their own rate. An encoded join is checked for parts that fit together and
 * then estimated from its first part. A copied join takes the mean of its parts' rates weighted by
 * time, so both ends of its range are equal. The pair {0, 0} means that there is no estimate.
 */
#include "engine/ItemOutputBitrate.h"

#include "media/StreamInfoEx.h"
#include "presets/BitrateRange.h"
#include "presets/MakeOutputSettings.h"

#include <algorithm>

namespace Brenic {

namespace {

// The total of the item's enabled streams as the preset makes them; copied streams at their own
// rate when withCopies.
std::pair<long long, long long> TotalWithPreset(const TranscoderDataItemInfo& item, const SP<const Conf::IPreset>& preset,
                                                bool withCopies)
{
    std::pair<long long, long long> total{0, 0};
    if (!preset)
        return total;
    const Core::Property description = preset->GetDescription();
    // Pairs the preset's k-th stream of a type with the k-th enabled source stream; a surplus on
    // either side adds nothing.
    auto add = [&](const std::string& type, const ClientAPI::ConstStreamInfoList& sources) {
        const std::vector<int> indexes = preset->GetStreamIndexes(type);
        for (size_t k = 0; k < indexes.size() && k < sources.size(); ++k) {
            // An index outside the preset skips the source stream at that position too, so later
            // pairs do not shift.
            if (indexes[k] < 0 || size_t(indexes[k]) >= preset->GetStreamCount())
                continue;
            // A stream the lossless mode copies keeps its own bit rate, where it is known.
            const long long own = withCopies ? GetCopiedStreamBitrate(item, sources[k]) : 0;
            // A copied stream has one fixed rate, so it raises both ends of the range equally.
            if (own > 0) {
                total.first += own;
                total.second += own;
                continue;
            }
            const auto range =
                ClientAPI::CalculateBitrateRangeStream(sources[k], description, preset->GetStream(size_t(indexes[k])));
            // A negative bound counts as 0 and cannot lower the sum of the other streams.
            total.first += std::max(0LL, range.first);
            total.second += std::max(0LL, range.second);
        }
    };
    add(Conf::IPreset::STREAM_TYPE_VIDEO, item.GetEnabledVideoStreams());
    add(Conf::IPreset::STREAM_TYPE_AUDIO, item.GetEnabledAudioStreams());
    return total;
}

} // namespace

long long GetCopiedStreamBitrate(const TranscoderDataItemInfo& item, const SP<const ClientAPI::StreamInfoBase>& source)
{
    const auto* stream = dynamic_cast<const ClientAPI::StreamInfoEx*>(source.get());
    // The copied streams are keyed by their index in the item's own file. A stream from another
    // file could have the same index, so its path is compared first. The cast also gives null for
    // a null source.
    if (!stream || stream->GetSourcePath() != item.GetSourcePath())
        return 0;
    const std::map<int, int64_t> copied = item.GetCopiedStreams();
    const auto copy = copied.find(stream->GetIndex());
    if (copy == copied.end())
        return 0;
    // A copied stream with rate 0 in the map is of unknown rate, so the rate its stream
    // information states is used instead.
    return std::max<long long>(0, copy->second > 0 ? copy->second : stream->GetBitrate());
}

std::pair<long long, long long> GetTranscoderDataItemTotalOutputBitrate(const TranscoderDataItemInfo& item)
{
    // A joined item supplies its own figure; its preset and streams are not added up here.
    if (item.IsJoinedOutput())
        return item.GetJoinedOutputBitrate();
    return TotalWithPreset(item, item.GetPreset(), true);
}

std::pair<long long, long long> GetJoinedOutputBitrate(const std::vector<TranscoderDataItemInfo>& parts,
                                                       const SP<const Conf::IPreset>& preset)
{
    if (parts.empty() || !preset)
        return {0, 0};
    // What the conversion checks before it joins: every part gives the output what it takes.
    const Media::OutputSettings settings = Conf::MakeOutputSettings(*preset);
    // The "all" flags start true and are cleared by the first part that lacks the stream, which is
    // sound only because an empty list has already returned.
    bool anyVideo = false, allVideo = true, anyAudio = false, allAudio = true;
    for (const TranscoderDataItemInfo& part : parts) {
        const bool video = settings.video.enabled && !part.GetEnabledVideoStreams().empty();
        const size_t audio = settings.audio.enabled ? part.GetEnabledAudioStreams().size() : 0;
        // A part with more than one enabled sound stream rules out an estimate for the whole join.
        if (audio > 1)
            return {0, 0};
        anyVideo = anyVideo || video;
        allVideo = allVideo && video;
        anyAudio = anyAudio || audio > 0;
        allAudio = allAudio && audio > 0;
    }
    // A kind of stream that no part has is left out of the join and does not make it fail.
    const bool withVideo = settings.video.enabled && !settings.video.encoder.empty() && anyVideo;
    const bool withAudio = settings.audio.enabled && !settings.audio.encoder.empty() && anyAudio &&
                           settings.audio.maxTracks > 0 && !settings.singleImage;
    // A kind that some parts have and others lack gives no estimate: with video in two of three
    // parts, anyVideo is true and allVideo false. A join left with neither picture nor sound gives
    // none either.
    if ((withVideo && !allVideo) || (withAudio && !allAudio) || (!withVideo && !withAudio))
        return {0, 0};
    // The join's own preset, not the part's; nothing of the part is copied into a converted join.
    return TotalWithPreset(parts.front(), preset, false);
}

// Adds up bits and seconds over the parts and divides at the end: 10 s at 4,000,000 bit/s and 30 s
// at 2,000,000 make 100,000,000 bits in 40 s, so 2,500,000 bit/s. The durations are in
// microseconds and matched to the parts by position; parts beyond the shorter list are left out.
std::pair<long long, long long> GetCopiedJoinBitrate(const std::vector<TranscoderDataItemInfo>& parts,
                                                     const std::vector<int64_t>& durations)
{
    double bits = 0, time = 0;
    for (size_t i = 0; i < parts.size() && i < durations.size(); ++i) {
        const double seconds = double(std::max<int64_t>(durations[i], 0)) / 1e6;
        long long rate = 0;
        bool unknown = false;
        const ClientAPI::ConstStreamInfoList video = parts[i].GetEnabledVideoStreams();
        ClientAPI::ConstStreamInfoList streams = parts[i].GetEnabledAudioStreams();
        // Only the first enabled video stream counts, but all the enabled sound streams do.
        if (!video.empty())
            streams.push_back(video.front());
        for (const auto& s : streams) {
            const auto* stream = dynamic_cast<const ClientAPI::StreamInfoEx*>(s.get());
            const long long own = stream ? stream->GetBitrate() : 0;
            unknown = unknown || own <= 0;
            rate += std::max(0LL, own);
        }
        const auto info = parts[i].GetSourceMetadata();
        // One stream of unknown rate makes the sum too low, so the average of the whole file
        // replaces it: 50,000,000 bytes over 100 s give 4,000,000 bit/s. Without a file size and
        // duration the partial sum stays.
        if (unknown && info && info->GetFileSize() > 0 && info->GetFileDuration() > 0)
            rate = (long long)(double(info->GetFileSize()) * 8.0 / (double(info->GetFileDuration()) / 1e6));
        bits += double(rate) * seconds;
        time += seconds;
    }
    // With no part of positive duration there is nothing to divide by.
    if (!(time > 0))
        return {0, 0};
    const long long rate = (long long)(bits / time);
    return {rate, rate};
}

} // namespace Brenic
