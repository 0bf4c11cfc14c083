/*
 * Decides whether an input's chosen streams can be copied into the output as they are or have to
 * be encoded. StreamsFit gives one verdict for the whole input and stops at the first obstacle,
 * while PlanCopy judges stream by stream, so that one run can copy some and convert the rest. Both
 * ask CopyFormat about obstacles common to all streams and then use the same checks for picture,
 * sound and subtitles. The overloads that take no opened input open one themselves and pass on the
 * choice as it stands after opening.
 */
#include "media/ConversionRemuxDecision.h"

#include "media/FormatHandles.h"

#include "media/CompositionGeometry.h"
#include "media/ConversionInputOpen.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>

namespace Brenic {
namespace Media {

namespace {

// The result is false whatever the arguments, so a check can set its reason and leave in one
// statement. A null reason is allowed; a given one is overwritten, not added to.
bool Fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return false;
}

// The codec the encoder of that name writes, or none.
AVCodecID EncoderCodec(const std::string& name)
{
    // Encoders are compared by the codec they write, not by name: libx264 and h264_nvenc both give
    // H.264, so either setting lets an H.264 stream be copied. An empty or unknown name gives
    // AV_CODEC_ID_NONE.
    const AVCodec* codec = name.empty() ? nullptr : avcodec_find_encoder_by_name(name.c_str());
    return codec ? codec->id : AV_CODEC_ID_NONE;
}

const AVStream* StreamOfType(const AVFormatContext* input, int index, AVMediaType type)
{
    // An index of -1 stands for no stream and gives null, as does an index past the end or a
    // stream of another type, so callers need only one test.
    if (index < 0 || unsigned(index) >= input->nb_streams)
        return nullptr;
    const AVStream* st = input->streams[index];
    return st->codecpar->codec_type == type ? st : nullptr;
}

bool Accepts(const AVOutputFormat* format, AVCodecID id)
{
    // The query answers 1 for yes, 0 for no and a negative number when the format cannot tell;
    // comparing with 1 treats an unknown answer as a no, and the stream is encoded.
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1;
}

// What keeps every stream from being copied: a cut, a picture output, an unknown container.
// The output format where streams may be copied, else null with the reason.
const AVOutputFormat* CopyFormat(const ConversionInput& choice, const OutputSettings& settings, std::string* reason)
{
    // PlanCopy has no cut test of its own and relies on this one.
    if (!choice.keptIntervals.empty()) {
        Fail(reason, "the item is cut");
        return nullptr;
    }
    if (settings.singleImage) {
        Fail(reason, "the output is a picture");
        return nullptr;
    }
    // The format is looked up by its short name alone; the output file's extension has no say.
    const AVOutputFormat* format = av_guess_format(settings.container.c_str(), nullptr, nullptr);
    if (!format)
        Fail(reason, "unknown container");
    return format;
}

// A bit rate above the output's by more than a tenth does not fit it.
bool AboveBitrate(int64_t source, int64_t wanted)
{
    // With 1000000 wanted the limit is 1100000: a source of 1100000 still fits, 1100001 does not.
    // A zero on either side, no wanted rate or no figure in the source, is no obstacle.
    return wanted > 0 && source > 0 && source > wanted + wanted / 10;
}

bool VideoFits(const AVFormatContext* input, const ConversionInput& choice, const OutputSettings& settings,
               const AVOutputFormat* format, std::string* reason)
{
    const AVStream* st = StreamOfType(input, choice.videoStream, AVMEDIA_TYPE_VIDEO);
    if (!st)
        return Fail(reason, "no such video stream");
    if (!settings.video.enabled)
        return Fail(reason, "the output has no video");
    if (choice.encodeVideo)
        return Fail(reason, "the picture's size or quality was chosen");
    if (!choice.videoEffects.IsIdentity())
        return Fail(reason, "the picture has effects");
    const AVCodecParameters* par = st->codecpar;
    if (EncoderCodec(settings.video.encoder) != par->codec_id)
        return Fail(reason, "another video codec");
    // The geometry is worked out from the source's size and pixel shape under the output's
    // settings. If it gives back the source's own size without padding, the frames need no scaling
    // and the packets can stay.
    const CompositionGeometry g = CompositionGeometry::Compute(par->width, par->height, par->sample_aspect_ratio.num,
                                                               par->sample_aspect_ratio.den, settings.video);
    if (g.width != par->width || g.height != par->height || g.IsPadded())
        return Fail(reason, "another picture size");
    const Core::Ratio& rate = settings.video.frameRate;
    // Rates are compared as exact fractions: 50/2 equals 25/1, but 30000/1001 does not fit 30/1. A
    // setting with a zero part accepts the source's rate, whereas a source rate of 0/0 never
    // compares equal and so does not fit a set rate.
    if (rate.num > 0 && rate.den > 0 && av_cmp_q(AVRational{int(rate.num), int(rate.den)}, st->avg_frame_rate) != 0)
        return Fail(reason, "another frame rate");
    if (!settings.video.pixelFormat.empty() &&
        av_get_pix_fmt(settings.video.pixelFormat.c_str()) != AVPixelFormat(par->format))
        return Fail(reason, "another pixel format");
    if (AboveBitrate(par->bit_rate, settings.video.bitrate))
        return Fail(reason, "a higher video bit rate");
    if (!Accepts(format, par->codec_id))
        return Fail(reason, "the container does not take the video codec");
    return true;
}

bool AudioFits(const AVFormatContext* input, int index, const ConversionInput& choice, const OutputSettings& settings,
               const AVOutputFormat* format, std::string* reason)
{
    const AVStream* st = StreamOfType(input, index, AVMEDIA_TYPE_AUDIO);
    if (!st)
        return Fail(reason, "no such audio stream");
    // This flag and the effects belong to the input, not to a track, so either one keeps all its
    // sound tracks from being copied.
    if (choice.encodeAudio)
        return Fail(reason, "the sound's size or quality was chosen");
    if (!choice.audioEffects.IsIdentity())
        return Fail(reason, "the sound has effects");
    const AVCodecParameters* par = st->codecpar;
    if (EncoderCodec(settings.audio.encoder) != par->codec_id)
        return Fail(reason, "another audio codec");
    // A setting of 0 accepts what the source has; a set value must match exactly, so 44100 Hz
    // sound for a 48000 Hz output is encoded.
    if (settings.audio.sampleRate > 0 && settings.audio.sampleRate != par->sample_rate)
        return Fail(reason, "another sample rate");
    if (settings.audio.channels > 0 && settings.audio.channels != par->ch_layout.nb_channels)
        return Fail(reason, "another channel count");
    if (AboveBitrate(par->bit_rate, settings.audio.bitrate))
        return Fail(reason, "a higher sound bit rate");
    if (!Accepts(format, par->codec_id))
        return Fail(reason, "the container does not take the audio codec");
    return true;
}

bool SubtitlesFit(const AVFormatContext* input, const ConversionInput& choice, const OutputSettings& settings,
                  const AVOutputFormat* format, std::string* reason)
{
    const AVStream* st = StreamOfType(input, choice.subtitleStream, AVMEDIA_TYPE_SUBTITLE);
    if (!st)
        return Fail(reason, "no such subtitle stream");
    const AVCodecID codec = st->codecpar->codec_id;
    // Pictures never become text: they are copied as they are where the container holds them
    // (a DVD's into Matroska and MP4), whatever text subtitles the output would be given.
    const AVCodecDescriptor* desc = avcodec_descriptor_get(codec);
    // A codec without a descriptor does not count as pictures and has to match the subtitle
    // encoder below.
    const bool pictures = desc && !(desc->props & AV_CODEC_PROP_TEXT_SUB);
    // When no subtitle encoder is set, picture subtitles skip this branch and are refused by the
    // next test, because an empty name yields no codec to match.
    if (pictures && !settings.subtitleEncoder.empty())
        return Accepts(format, codec) || Fail(reason, "the container does not take the picture subtitles");
    if (EncoderCodec(settings.subtitleEncoder) != codec || !Accepts(format, codec))
        return Fail(reason, "the subtitles need converting");
    return true;
}

// The chosen audio streams that become output tracks.
size_t TrackCount(const ConversionInput& choice, const OutputSettings& settings)
{
    // A negative limit is raised to 0 before the cast, as -1 turned into size_t would be huge and
    // let every track through. Tracks count from the front: three chosen with a limit of 2 leaves
    // the first two.
    return std::min<size_t>(choice.audioStreams.size(), size_t(std::max(settings.audio.maxTracks, 0)));
}

// The streams' bit rates: the file's figure where it has one, else their packets' sizes over their
// times in the file's first seconds.
std::map<int, int64_t> MeasureBitrates(AVFormatContext* input, const std::vector<int>& streams)
{
    // The span is 30 seconds in microseconds. The packet limit, which counts packets of all
    // streams, bounds the reading when time stamps are missing or advance slowly.
    const int64_t kSpan = 30 * int64_t(AV_TIME_BASE);
    const int kMostPackets = 20000;
    std::map<int, int64_t> out;
    struct Count {
        int64_t bytes = 0;
        int64_t first = AV_NOPTS_VALUE;
        int64_t end = AV_NOPTS_VALUE;
    };
    std::map<int, Count> counts;
    for (int index : streams) {
        if (index < 0 || unsigned(index) >= input->nb_streams)
            continue;
        out[index] = std::max<int64_t>(input->streams[index]->codecpar->bit_rate, 0);
        // Naming the entry creates it. Only streams without a figure of their own are measured,
        // and when there are none the file is not read at all.
        if (out[index] == 0)
            counts[index];
    }
    if (counts.empty())
        return out;
    PacketPtr packet = MakePacket();
    // Reading moves the input's position, so a caller that wants the packets from the start
    // afterwards has to seek or open it again. An error ends the loop just as the end of the file
    // does, and what was counted until then is used.
    for (int n = 0; n < kMostPackets && av_read_frame(input, packet.get()) >= 0; ++n) {
        auto it = counts.find(packet->stream_index);
        if (it != counts.end() && packet->dts != AV_NOPTS_VALUE) {
            const AVRational tb = input->streams[packet->stream_index]->time_base;
            const int64_t t = av_rescale_q(packet->dts, tb, AV_TIME_BASE_Q);
            const int64_t length = av_rescale_q(std::max<int64_t>(packet->duration, 0), tb, AV_TIME_BASE_Q);
            Count& c = it->second;
            c.bytes += packet->size;
            // Smallest start and largest end are kept because packets need not arrive in time
            // order.
            c.first = c.first == AV_NOPTS_VALUE ? t : std::min(c.first, t);
            c.end = c.end == AV_NOPTS_VALUE ? t + length : std::max(c.end, t + length);
            // The first measured stream to pass the span ends the reading for all; the others are
            // judged by what they have gathered so far.
            if (c.end - c.first > kSpan) {
                av_packet_unref(packet.get());
                break;
            }
        }
        av_packet_unref(packet.get());
    }
    for (const auto& [index, c] : counts) {
        // Bytes become bits and microseconds become seconds: 3750000 bytes over 30 seconds give
        // 30000000 * 1000000 / 30000000 = 1000000 bits per second. A stream without timed packets,
        // or whose times cover no span, keeps its 0.
        if (c.first != AV_NOPTS_VALUE && c.end > c.first)
            out[index] = av_rescale(c.bytes * 8, AV_TIME_BASE, c.end - c.first);
    }
    return out;
}

} // namespace

bool ConversionRemuxDecision::StreamsFit(const AVFormatContext* input, const ConversionInput& choice,
                                         const OutputSettings& settings, std::string* reason)
{
    if (!choice.keptIntervals.empty())
        return Fail(reason, "the item is cut");
    if (!choice.externalSubtitles.empty())
        return Fail(reason, "external subtitles need converting");
    const AVOutputFormat* format = CopyFormat(choice, settings, reason);
    if (!format)
        return false;
    // Counts picture and sound only, so an input of which just subtitles are chosen ends as having
    // nothing to copy.
    int copied = 0;
    if (choice.videoStream >= 0) {
        if (!VideoFits(input, choice, settings, format, reason))
            return false;
        ++copied;
    }
    if (!choice.audioStreams.empty() && !settings.audio.enabled)
        return Fail(reason, "the output has no sound");
    // Tracks beyond the output's limit are not tested, so an unfit third track does not stop a
    // copy that takes two.
    const size_t tracks = TrackCount(choice, settings);
    for (size_t i = 0; i < tracks; ++i) {
        if (!AudioFits(input, choice.audioStreams[i], choice, settings, format, reason))
            return false;
        ++copied;
    }
    if (choice.subtitleStream >= 0 && settings.subtitles && !SubtitlesFit(input, choice, settings, format, reason))
        return false;
    if (copied == 0)
        return Fail(reason, "nothing to copy");
    return true;
}

StreamCopyPlan ConversionRemuxDecision::PlanCopy(const AVFormatContext* input, const ConversionInput& choice,
                                                 const OutputSettings& settings)
{
    StreamCopyPlan plan;
    const AVOutputFormat* format = CopyFormat(choice, settings, &plan.reason);
    if (!format)
        return plan;
    // The first reason found is kept; the later streams' are dropped.
    std::string why;
    // Each failed check overwrites why, so the plan takes it only while its own reason is empty:
    // "another video codec" stays even if a sound track fails later.
    auto note = [&plan, &why] {
        if (plan.reason.empty())
            plan.reason = why;
    };
    if (choice.videoStream >= 0) {
        plan.video = VideoFits(input, choice, settings, format, &why);
        if (!plan.video)
            note();
    }
    if (settings.audio.enabled) {
        const size_t tracks = TrackCount(choice, settings);
        for (size_t i = 0; i < tracks; ++i) {
            // The plan lists input stream indexes in the chosen order, not track numbers: with
            // streams 1 and 2 chosen and only 2 fitting, it holds just 2.
            if (AudioFits(input, choice.audioStreams[i], choice, settings, format, &why))
                plan.audio.push_back(choice.audioStreams[i]);
            else
                note();
        }
    }
    // External subtitles rule out copying the subtitle stream only; picture and sound keep their
    // place in the plan, where StreamsFit would refuse the whole input.
    if (choice.subtitleStream >= 0 && settings.subtitles && choice.externalSubtitles.empty()) {
        plan.subtitles = SubtitlesFit(input, choice, settings, format, &why);
        if (!plan.subtitles)
            note();
    }
    return plan;
}

StreamCopyPlan ConversionRemuxDecision::PlanCopy(const ConversionInput& choice, const OutputSettings& settings,
                                                 std::map<int, int64_t>* bitrates, int64_t readAheadBytes)
{
    std::string error;
    // Opening works on this copy and may change it, so everything after it must read opened, not
    // choice. The caller's choice stays as it was.
    ConversionInput opened = choice;
    const InputFormatPtr input = OpenConversionInput(opened, error, readAheadBytes);
    if (!input) {
        // The caller's bitrates are left untouched on this path.
        StreamCopyPlan plan;
        plan.reason = "cannot open the input: " + error;
        return plan;
    }
    StreamCopyPlan plan = PlanCopy(input.get(), opened, settings);
    // Measuring comes after the plan because only streams to be copied are measured, subtitles
    // excepted, and because it reads packets from the input, which is closed on return.
    if (bitrates) {
        std::vector<int> copied = plan.audio;
        if (plan.video)
            copied.push_back(opened.videoStream);
        *bitrates = MeasureBitrates(input.get(), copied);
    }
    return plan;
}

bool ConversionRemuxDecision::KeepsOriginal(const ConversionInput& choice, const OutputSettings& settings,
                                            const StreamCopyPlan& plan)
{
    // Where the output has a picture, the picture alone decides, even if all the sound is encoded.
    // Otherwise every track that reaches the output must be in the plan: one copied out of two
    // gives false, and so does having no track.
    if (choice.videoStream >= 0 && settings.video.enabled)
        return plan.video;
    const size_t tracks = settings.audio.enabled ? TrackCount(choice, settings) : 0;
    return tracks > 0 && plan.audio.size() == tracks;
}

bool ConversionRemuxDecision::StreamsFit(const ConversionInput& choice, const OutputSettings& settings,
                                         std::string* reason)
{
    std::string error;
    ConversionInput opened = choice;
    const InputFormatPtr input = OpenConversionInput(opened, error);
    // An input that cannot be opened counts as one that does not fit, with the opening error in
    // the reason; nothing is thrown here.
    if (!input)
        return Fail(reason, "cannot open the input: " + error);
    return StreamsFit(input.get(), opened, settings, reason);
}

} // namespace Media
} // namespace Brenic
