#include "media/ConversionRemuxDecision.h"

#include "media/FormatHandles.h"

#include "media/CompositionGeometry.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

namespace Brenic {
namespace Media {

namespace {

bool Fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return false;
}

// The codec the encoder of that name writes, or none.
AVCodecID EncoderCodec(const std::string& name)
{
    const AVCodec* codec = name.empty() ? nullptr : avcodec_find_encoder_by_name(name.c_str());
    return codec ? codec->id : AV_CODEC_ID_NONE;
}

const AVStream* StreamOfType(const AVFormatContext* input, int index, AVMediaType type)
{
    if (index < 0 || unsigned(index) >= input->nb_streams)
        return nullptr;
    const AVStream* st = input->streams[index];
    return st->codecpar->codec_type == type ? st : nullptr;
}

bool Accepts(const AVOutputFormat* format, AVCodecID id)
{
    return avformat_query_codec(format, id, FF_COMPLIANCE_NORMAL) == 1;
}

} // namespace

bool ConversionRemuxDecision::StreamsFit(const AVFormatContext* input, const ConversionInput& choice,
                                         const OutputSettings& settings, std::string* reason)
{
    if (!choice.keptIntervals.empty())
        return Fail(reason, "the item is cut");
    if (!choice.externalSubtitles.empty())
        return Fail(reason, "external subtitles need converting");
    if (settings.singleImage)
        return Fail(reason, "the output is a picture");
    const AVOutputFormat* format = av_guess_format(settings.container.c_str(), nullptr, nullptr);
    if (!format)
        return Fail(reason, "unknown container");
    int copied = 0;

    if (choice.videoStream >= 0) {
        const AVStream* st = StreamOfType(input, choice.videoStream, AVMEDIA_TYPE_VIDEO);
        if (!st)
            return Fail(reason, "no such video stream");
        if (!settings.video.enabled)
            return Fail(reason, "the output has no video");
        const AVCodecParameters* par = st->codecpar;
        if (EncoderCodec(settings.video.encoder) != par->codec_id)
            return Fail(reason, "another video codec");
        const CompositionGeometry g = CompositionGeometry::Compute(
            par->width, par->height, par->sample_aspect_ratio.num, par->sample_aspect_ratio.den, settings.video);
        if (g.width != par->width || g.height != par->height || g.IsPadded())
            return Fail(reason, "another picture size");
        const Core::Ratio& rate = settings.video.frameRate;
        if (rate.num > 0 && rate.den > 0 &&
            av_cmp_q(AVRational{int(rate.num), int(rate.den)}, st->avg_frame_rate) != 0)
            return Fail(reason, "another frame rate");
        if (!settings.video.pixelFormat.empty() &&
            av_get_pix_fmt(settings.video.pixelFormat.c_str()) != AVPixelFormat(par->format))
            return Fail(reason, "another pixel format");
        if (!Accepts(format, par->codec_id))
            return Fail(reason, "the container does not take the video codec");
        ++copied;
    }

    if (!choice.audioStreams.empty() && !settings.audio.enabled)
        return Fail(reason, "the output has no sound");
    const size_t tracks = std::min<size_t>(choice.audioStreams.size(), size_t(std::max(settings.audio.maxTracks, 0)));
    for (size_t i = 0; i < tracks; ++i) {
        const AVStream* st = StreamOfType(input, choice.audioStreams[i], AVMEDIA_TYPE_AUDIO);
        if (!st)
            return Fail(reason, "no such audio stream");
        const AVCodecParameters* par = st->codecpar;
        if (EncoderCodec(settings.audio.encoder) != par->codec_id)
            return Fail(reason, "another audio codec");
        if (settings.audio.sampleRate > 0 && settings.audio.sampleRate != par->sample_rate)
            return Fail(reason, "another sample rate");
        if (settings.audio.channels > 0 && settings.audio.channels != par->ch_layout.nb_channels)
            return Fail(reason, "another channel count");
        if (!Accepts(format, par->codec_id))
            return Fail(reason, "the container does not take the audio codec");
        ++copied;
    }

    if (choice.subtitleStream >= 0 && settings.subtitles) {
        const AVStream* st = StreamOfType(input, choice.subtitleStream, AVMEDIA_TYPE_SUBTITLE);
        if (!st)
            return Fail(reason, "no such subtitle stream");
        if (EncoderCodec(settings.subtitleEncoder) != st->codecpar->codec_id || !Accepts(format, st->codecpar->codec_id))
            return Fail(reason, "the subtitles need converting");
    }
    if (copied == 0)
        return Fail(reason, "nothing to copy");
    return true;
}

bool ConversionRemuxDecision::StreamsFit(const ConversionInput& choice, const OutputSettings& settings,
                                         std::string* reason)
{
    std::string error;
    const InputFormatPtr input = OpenSafeInput(choice.path, error);
    if (!input)
        return Fail(reason, "cannot open the input: " + error);
    return StreamsFit(input.get(), choice, settings, reason);
}

} // namespace Media
} // namespace Brenic
