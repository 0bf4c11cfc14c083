/*
 * Builds the encoder list for one stream kind of a container by walking the catalogue presets in
 * order. Each stream's encoder must pass several filters: the same picture kind as the target, not
 * listed yet, present in libavcodec, and accepted for the container. An encoder that passes is
 * copied with its catalogue settings, then given its rate control modes, its bitrates (read from a
 * DataHelper constraint through a FakeConstraintConsumer) and the limits in its AVCodec tables.
 * When the container, stream kind or muxer cannot be used, the list comes back empty before a
 * preset is read.
 */
#include "presets/CodecChoices.h"

#include "presets/ContainerInfo.h"
#include "presets/DataHelper.h"
#include "presets/FakeConstraintConsumer.h"
#include "presets/IFormatCodec.h"

#include <algorithm>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Brenic {
namespace Conf {

namespace {

// Best is the smaller number on every scale here; GetCodecChoices passes best and worst to
// std::clamp, which requires best <= worst.
struct QualityScale {
    int best;
    int worst;
    int fallback;
};

// Quality scales of the encoders whose quality mode the catalogue uses: CRF where the encoder has
// one, else the MPEG quantiser scale.
QualityScale ScaleOf(const std::string& encoder)
{
    static const std::map<std::string, QualityScale> scales = {
        {"libx264", {0, 51, 23}},   {"libx265", {0, 51, 28}}, {"libvpx-vp9", {0, 63, 32}},
        {"libsvtav1", {0, 63, 35}}, {"libaom-av1", {0, 63, 30}}, {"mjpeg", {2, 31, 2}},
    };
    const auto it = scales.find(encoder);
    // An encoder without an entry is treated as using the quantiser scale 1 to 31 with 4 as
    // default, so one with another scale needs its own row.
    return it != scales.end() ? it->second : QualityScale{1, 31, 4};
}

// A missing child and a child that is not a string both give an empty string, so callers compare
// the result without a null check.
std::string Text(const Core::Property& node, const std::string& key)
{
    const Core::Property* child = node.FindChild(key);
    return child && child->IsString() ? child->GetString() : std::string();
}

// The result holds at least two values with the first below the last, so front() and back() can
// serve as the ends of a range. For "mp3" it is the 14 steps from 32000 to 320000; a codec id
// without a table entry gets the audio or video range below.
std::vector<long long> AllowedBitrates(const std::string& codecKey, const std::string& codecId, bool audio)
{
    std::vector<long long> values;
    const auto constraints = CreateDataHelper(codecKey, codecId)->GetConstraints();
    const auto it = constraints.find(IFormatCodec::TAG_BITRATE);
    if (it != constraints.end() && it->second) {
        SP<FakeConstraintConsumer> consumer = FakeConstraintConsumer::Create();
        // The constraint hands over its values through the consumer; if it hands over none, the
        // array stays empty and the fallback applies.
        it->second->Accept(*consumer);
        for (const Core::Property& value : consumer->GetValues().GetChildren())
            if (value.IsInt64())
                values.push_back(value.GetInt64());
    }
    // The size is tested first because front() and back() are undefined on an empty vector.
    if (values.size() < 2 || values.front() >= values.back())
        values = audio ? std::vector<long long>{64000, 320000} : std::vector<long long>{100000, 65000000};
    return values;
}

// A null table means the encoder states no limit, and the matching list stays empty. Each table
// ends with a zero entry, which is what stops the loops.
void FillEncoderLimits(const AVCodec& codec, CodecChoice& choice)
{
    if (codec.supported_samplerates)
        for (const int* rate = codec.supported_samplerates; *rate; ++rate)
            choice.sampleRates.push_back(*rate);
    if (codec.ch_layouts) {
        // Different layouts can have the same channel count: 5.1 and 5.1(side) both give 6, which
        // is listed once. The table is ordered by layout, hence the sort afterwards.
        for (const AVChannelLayout* layout = codec.ch_layouts; layout->nb_channels; ++layout)
            if (std::find(choice.channelCounts.begin(), choice.channelCounts.end(), layout->nb_channels) ==
                choice.channelCounts.end())
                choice.channelCounts.push_back(layout->nb_channels);
        std::sort(choice.channelCounts.begin(), choice.channelCounts.end());
    }
    if (codec.supported_framerates)
        for (const AVRational* rate = codec.supported_framerates; rate->num; ++rate)
            choice.frameRates.push_back(Core::Ratio{rate->num, rate->den});
}

} // namespace

std::vector<CodecChoice> GetCodecChoices(const std::vector<SP<const IPreset>>& presets, const std::string& container,
                                         const std::string& streamType)
{
    std::vector<CodecChoice> choices;
    const ContainerInfo* info = FindContainer(container);
    const bool video = streamType == IPreset::STREAM_TYPE_VIDEO;
    // The null test must come first, since the limits are read through info. Asking for audio in
    // "gif" ends here because its maxAudio is 0.
    if (!info || (!video && streamType != IPreset::STREAM_TYPE_AUDIO) || (video ? info->maxVideo : info->maxAudio) < 1)
        return choices;
    // Only the name is given, so the lookup does not depend on a file name; the result is null
    // when this FFmpeg was built without the muxer.
    const AVOutputFormat* muxer = av_guess_format(info->muxer.c_str(), nullptr, nullptr);
    if (!muxer)
        return choices;
    const std::string codecKey = video ? IPreset::KEY_FILTER_VIDEO_CODEC : IPreset::KEY_FILTER_AUDIO_CODEC;
    for (const SP<const IPreset>& preset : presets) {
        if (!preset)
            continue;
        // A single picture and a moving picture need different encoders.
        const ContainerInfo* own = FindContainer(preset->GetFormat());
        // An "mp4" preset can therefore supply encoders for "mkv", but a "png" preset cannot.
        if (!own || (own->kind == ContainerInfo::Image) != (info->kind == ContainerInfo::Image))
            continue;
        for (size_t i = 0; i < preset->GetStreamCount(); ++i) {
            const Core::Property stream = preset->GetStream(i);
            const Core::Property* codecNode = stream.FindChild(codecKey);
            if (Text(stream, IPreset::KEY_TYPE_ID) != streamType || !codecNode)
                continue;
            const std::string encoderName = Text(*codecNode, IFormatCodec::TAG_ENCODER);
            // The first accepted use of an encoder decides its settings. Only accepted encoders
            // are in the list, so one refused for a preset of another container is tried again
            // when a preset of this container names it.
            if (encoderName.empty() || std::any_of(choices.begin(), choices.end(),
                                                   [&](const CodecChoice& c) { return c.encoder == encoderName; }))
                continue;
            const AVCodec* encoder = avcodec_find_encoder_by_name(encoderName.c_str());
            if (!encoder)
                continue;
            // A picture file's encoder follows from its extension, which the muxer cannot judge; a
            // muxer that cannot say whether it takes a codec takes what the catalogue gives it.
            const bool sameContainer = preset->GetFormat() == container;
            // The result is 1 for yes, 0 for no and negative when the muxer has no information; a
            // 0 refuses the codec even if the preset is for this very container.
            const int takes = avformat_query_codec(muxer, encoder->id, FF_COMPLIANCE_NORMAL);
            if (info->kind == ContainerInfo::Image ? !sameContainer : !(takes == 1 || (takes < 0 && sameContainer)))
                continue;
            CodecChoice choice;
            // Taken from the encoder itself: "libx264" gives "h264", the form of id that the
            // bitrate table is keyed by.
            choice.codecId = avcodec_get_name(encoder->id);
            choice.encoder = encoderName;
            choice.name = encoder->long_name ? encoder->long_name : encoderName;
            choice.codecNode = *codecNode;
            const std::string mode = Text(*codecNode, IFormatCodec::TAG_BITRATE_MODE);
            const Core::Property* options = codecNode->FindChild(IFormatCodec::TAG_OPTIONS);
            // An encoder kept at bitrate 0 for constant quality cannot also be sized by a bitrate.
            const bool pinnedBitrate = options && options->ChildExists("b");
            // "cbr" allows a bitrate only; "quality" allows both ways, or quality alone when the
            // options hold "b"; any other mode, or none, allows neither.
            choice.qualityMode = mode == IFormatCodec::TAG_BITRATE_MODE_QUALITY;
            choice.bitrateMode = mode == IFormatCodec::TAG_BITRATE_MODE_CBR || (choice.qualityMode && !pinnedBitrate);
            if (choice.qualityMode) {
                const QualityScale scale = ScaleOf(encoderName);
                choice.qualityBest = scale.best;
                choice.qualityWorst = scale.worst;
                const Core::Property* quality = codecNode->FindChild(IFormatCodec::TAG_QUALITY);
                choice.qualityDefault = quality && quality->IsInt64() ? int(quality->GetInt64()) : scale.fallback;
                // For libx264 a catalogue quality of 60 becomes 51, and a missing one becomes 23.
                choice.qualityDefault = std::clamp(choice.qualityDefault, scale.best, scale.worst);
            }
            // Needs codecId, set above; without bitrate mode the list stays empty.
            if (choice.bitrateMode)
                choice.bitrates = AllowedBitrates(codecKey, choice.codecId, !video);
            FillEncoderLimits(*encoder, choice);
            choices.push_back(std::move(choice));
        }
    }
    return choices;
}

} // namespace Conf
} // namespace Brenic
