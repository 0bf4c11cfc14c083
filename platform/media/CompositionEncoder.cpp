/*
 * Turns the output settings into a running encoder and feeds its packets to the muxer. An encoder
 * is looked up by name, its picture or sound format is picked from the lists it publishes, and one
 * of the three open functions fills a fresh context. The context has to be complete before the
 * shared Open runs, because libavcodec reads size, format, time base and flags at that moment.
 * After that, EncodeInto is called once per frame and finally with null. Failures are thrown as
 * ConversionError with the codec's or encoder's name, and the half-built encoder is released by
 * its unique_ptr.
 */
#include "media/CompositionEncoder.h"

#include "media/CompositionMuxer.h"
#include "media/ConversionError.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Brenic {
namespace Media {

namespace {

void ApplyOptions(Dictionary& dict, const std::map<std::string, std::string>& options)
{
    for (const auto& [key, value] : options)
        dict.Set(key.c_str(), value.c_str());
}

// Can be asked before the encoder is opened, since avcodec_alloc_context3 already creates the
// private options when it is given a codec.
bool HasPrivateOption(const AVCodecContext* ctx, const char* name)
{
    return ctx->priv_data && av_opt_find(ctx->priv_data, name, nullptr, 0, 0);
}

} // namespace

// The codec must not be null: its name goes into the error. Allocating for this very codec also
// sets up the private options that OpenVideo searches for "crf" and "preset".
CompositionEncoder::CompositionEncoder(const AVCodec* codec) : m_ctx(avcodec_alloc_context3(codec))
{
    if (!m_ctx)
        throw ConversionError(Proc::TE_ENCODER_OUT_OF_MEMORY, "Cannot allocate the encoder", codec->name);
}

const AVCodec* CompositionEncoder::Find(const std::string& name, AVMediaType type)
{
    const AVCodec* codec = name.empty() ? nullptr : avcodec_find_encoder_by_name(name.c_str());
    // The lookup by name ignores the media type, so a sound encoder named in the picture settings
    // is refused here. The error prefers the codec descriptor's name; a library name such as
    // libx264 has no descriptor and is reported as it stands.
    if (!codec || codec->type != type) {
        const AVCodecDescriptor* desc = avcodec_descriptor_get_by_name(name.c_str());
        throw ConversionError(Proc::TE_ALL_ENCODERS_DISABLED, "The encoder '" + name + "' is not available",
                              desc ? desc->name : name);
    }
    return codec;
}

AVPixelFormat CompositionEncoder::ChoosePixelFormat(const AVCodec* codec, const std::string& wanted,
                                                    AVPixelFormat source)
{
    // Without a published list there is nothing to check against: the source's format is kept, or
    // the wanted name is taken as is, and an unknown name gives AV_PIX_FMT_NONE.
    if (!codec->pix_fmts)
        return wanted.empty() ? source : av_get_pix_fmt(wanted.c_str());
    // An empty or unknown name becomes AV_PIX_FMT_NONE, which also ends the list, so it can never
    // match and the first listed format is returned. The source's format plays no part here.
    const AVPixelFormat want = wanted.empty() ? AV_PIX_FMT_NONE : av_get_pix_fmt(wanted.c_str());
    for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) {
        if (*p == want)
            return want;
    }
    return codec->pix_fmts[0];
}

// The source and out must be different objects, as out's layout is released before the source's is
// read for the last time.
void CompositionEncoder::ChooseAudioFormat(const AVCodec* codec, const AudioOutputSettings& settings,
                                           const CompositionAudioFormat& source, CompositionAudioFormat& out)
{
    int rate = settings.sampleRate > 0 ? settings.sampleRate : source.sampleRate;
    if (codec->supported_samplerates) {
        // Nearest listed rate; the list ends with 0. For 44100 against 48000 and 24000 the
        // distances are 3900 and 20100, so 48000 is taken.
        int best = codec->supported_samplerates[0];
        for (const int* r = codec->supported_samplerates; *r; ++r) {
            if (std::abs(*r - rate) < std::abs(best - rate))
                best = *r;
        }
        rate = best;
    }
    // The fallback matters only for an encoder without a rate list, when neither the settings nor
    // the source name a rate.
    out.sampleRate = rate > 0 ? rate : 48000;

    // The source's sample format wins if it is listed, which spares a conversion; otherwise the
    // first listed one stays.
    out.sampleFormat = codec->sample_fmts ? codec->sample_fmts[0] : source.sampleFormat;
    if (codec->sample_fmts) {
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == source.sampleFormat)
                out.sampleFormat = *f;
        }
    }

    int channels = settings.channels > 0 ? settings.channels : source.layout.nb_channels;
    if (channels <= 0)
        channels = 2;
    av_channel_layout_uninit(&out.layout);
    if (codec->ch_layouts) {
        // The supported layout with the nearest channel count, the fewer on a tie.
        const AVChannelLayout* best = nullptr;
        for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l) {
            // The strict comparison keeps the earlier entry on a tie: for 2 channels in a list of
            // 1 and 3, in that order, the single channel stays.
            if (!best || std::abs(l->nb_channels - channels) < std::abs(best->nb_channels - channels))
                best = l;
        }
        // Several layouts can share a channel count, such as 5.1 with back or with side speakers.
        // When the count is the source's own, a second pass looks for exactly its layout, so that
        // channels are not moved to other speakers. An unspecified order names no speakers and
        // cannot be matched.
        if (best && best->nb_channels == channels && source.layout.nb_channels == channels &&
            source.layout.order != AV_CHANNEL_ORDER_UNSPEC) {
            for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l) {
                if (!av_channel_layout_compare(l, &source.layout))
                    best = l;
            }
        }
        av_channel_layout_copy(&out.layout, best);
        return;
    }
    // Without a list the source's layout is kept if the count is unchanged; otherwise the count's
    // default is used, stereo for 2.
    if (source.layout.nb_channels == channels && source.layout.order != AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_copy(&out.layout, &source.layout);
    else
        av_channel_layout_default(&out.layout, channels);
}

Proc::TranscodingErrors CompositionEncoder::CodeForOpenError(const AVCodec* codec, const AVCodecContext* ctx,
                                                             int averror)
{
    // Checked first, since a lack of memory says nothing about the preset or the size.
    if (averror == AVERROR(ENOMEM))
        return Proc::TE_ENCODER_OUT_OF_MEMORY;
    if (codec->type == AVMEDIA_TYPE_VIDEO) {
        // An encoder with a fixed list of frame rates refuses any other: the preset is wrong, not the size.
        if (codec->supported_framerates && ctx->framerate.num > 0) {
            // Rates are compared as fractions: 50/2 equals a listed 25/1, but 24000/1001 does not
            // equal 24/1. The list ends at a zero numerator.
            bool listed = false;
            for (const AVRational* r = codec->supported_framerates; r->num; ++r)
                listed = listed || av_cmp_q(*r, ctx->framerate) == 0;
            if (!listed)
                return Proc::TE_INVALID_PRESET;
        }
        // MPEG-1 and MPEG-2 have a text of their own for pictures above their largest size.
        if ((codec->id == AV_CODEC_ID_MPEG1VIDEO || codec->id == AV_CODEC_ID_MPEG2VIDEO) &&
            (ctx->width > 3840 || ctx->height > 2160))
            return Proc::TE_ENCODER_NOT_FOUND;
        return Proc::TE_RESOLUTION_NOT_SUPPORTED;
    }
    // The AC3 encoder has its own text (code 8 with its id); any other sound or subtitle encoder
    // that refuses the preset's rate, channels or format is a preset the encoder cannot serve.
    if (codec->id == AV_CODEC_ID_AC3)
        return Proc::TE_ENCODER_NOT_FOUND;
    return Proc::TE_INVALID_PRESET;
}

void CompositionEncoder::Open(const AVCodec* codec, Dictionary& options)
{
    AVCodecContext* ctx = m_ctx.get();
    // avcodec_open2 takes the options it knows out of the dictionary and leaves the rest there.
    // The leftovers are not examined, so an option unknown to the encoder does not by itself raise
    // an error.
    const int rc = avcodec_open2(ctx, codec, options.Address());
    if (rc < 0) {
        const AVCodecDescriptor* desc = avcodec_descriptor_get(codec->id);
        throw ConversionError(CodeForOpenError(codec, ctx, rc),
                              std::string("The encoder ") + codec->name + " cannot be opened: " + AvErrorText(rc),
                              desc ? desc->name : codec->name);
    }
}

std::unique_ptr<CompositionEncoder> CompositionEncoder::OpenVideo(const AVCodec* codec,
                                                                  const VideoOutputSettings& settings,
                                                                  const CompositionVideoEncoderParams& params)
{
    std::unique_ptr<CompositionEncoder> encoder(new CompositionEncoder(codec));
    AVCodecContext* ctx = encoder->Get();
    ctx->width = params.width;
    ctx->height = params.height;
    ctx->sample_aspect_ratio = params.sampleAspect;
    ctx->pix_fmt = params.pixelFormat;
    ctx->time_base = params.timeBase;
    ctx->framerate = params.frameRate;
    // Zero lets libavcodec choose the number of threads from the processor.
    ctx->thread_count = 0;
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    // Containers such as MP4 store the codec headers once, outside the packets; the flag has to be
    // set before opening for the encoder to put them into its extradata.
    if (params.globalHeader)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Only the description of the colours is copied, not any pixels; without it a player would
    // have to guess the range and matrix.
    if (const AVCodecContext* src = params.colourSource) {
        ctx->color_range = src->color_range;
        ctx->color_primaries = src->color_primaries;
        ctx->color_trc = src->color_trc;
        ctx->colorspace = src->colorspace;
        ctx->chroma_sample_location = src->chroma_sample_location;
    }
    Dictionary options;
    // A bit rate takes precedence over a quality. With neither (bit rate 0, quality negative) the
    // encoder's own default rate control applies.
    if (settings.bitrate > 0) {
        ctx->bit_rate = settings.bitrate;
        // libvpx treats a bare bit rate as a loose target and overshoots it by a tenth or more; a
        // bit rate the user chose (a size promised by the size popup) is kept as a constant one.
        if (codec->id == AV_CODEC_ID_VP8 || codec->id == AV_CODEC_ID_VP9) {
            ctx->rc_min_rate = settings.bitrate;
            ctx->rc_max_rate = settings.bitrate;
            // The buffer counts bits, so a value equal to the bit rate holds one second: 2000000
            // for 2 Mbit/s. The field is an int, hence the cap at INT_MAX.
            ctx->rc_buffer_size = int(std::min<int64_t>(settings.bitrate, INT_MAX));
        }
    } else if (settings.quality >= 0) {
        if (HasPrivateOption(ctx, "crf")) {
            av_dict_set_int(options.Address(), "crf", settings.quality, 0);
            // With a bit rate above zero libvpx would treat crf as constrained quality, limited by
            // that rate.
            if (codec->id == AV_CODEC_ID_VP8 || codec->id == AV_CODEC_ID_VP9)
                ctx->bit_rate = 0;  // constant quality for libvpx
        } else {
            // Encoders without crf take a fixed quantiser in lambda units: FF_QP2LAMBDA is 118, so
            // quality 5 becomes 590.
            ctx->flags |= AV_CODEC_FLAG_QSCALE;
            ctx->global_quality = FF_QP2LAMBDA * settings.quality;
        }
    }
    if (!settings.encoderPreset.empty() && HasPrivateOption(ctx, "preset"))
        options.Set("preset", settings.encoderPreset.c_str());
    ApplyOptions(options, settings.options);
    encoder->Open(codec, options);
    return encoder;
}

// Nothing is fitted here: the format has to be one the encoder accepts already, as
// ChooseAudioFormat gives it, with a rate above 0.
std::unique_ptr<CompositionEncoder> CompositionEncoder::OpenAudio(const AVCodec* codec,
                                                                  const AudioOutputSettings& settings,
                                                                  const CompositionAudioFormat& format,
                                                                  bool globalHeader)
{
    std::unique_ptr<CompositionEncoder> encoder(new CompositionEncoder(codec));
    AVCodecContext* ctx = encoder->Get();
    ctx->sample_rate = format.sampleRate;
    ctx->sample_fmt = format.sampleFormat;
    av_channel_layout_copy(&ctx->ch_layout, &format.layout);
    // Timestamps count samples: at 48000 Hz a frame of 1024 samples moves the clock on by 1024
    // ticks, about 21 ms.
    ctx->time_base = AVRational{1, format.sampleRate};
    ctx->thread_count = 0;
    if (settings.bitrate > 0)
        ctx->bit_rate = settings.bitrate;
    if (globalHeader)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Dictionary options;
    ApplyOptions(options, settings.options);
    encoder->Open(codec, options);
    return encoder;
}

std::unique_ptr<CompositionEncoder> CompositionEncoder::OpenSubtitle(const AVCodec* codec,
                                                                     const AVCodecContext* decoder, bool globalHeader)
{
    std::unique_ptr<CompositionEncoder> encoder(new CompositionEncoder(codec));
    AVCodecContext* ctx = encoder->Get();
    ctx->time_base = AVRational{1, 1000};
    if (decoder && decoder->subtitle_header && decoder->subtitle_header_size > 0) {
        // The context frees this header itself, so it needs its own copy from the av_malloc family
        // and not the decoder's pointer. The extra zeroed byte keeps the text terminated.
        ctx->subtitle_header = static_cast<uint8_t*>(av_mallocz(decoder->subtitle_header_size + 1));
        if (!ctx->subtitle_header)
            throw ConversionError(Proc::TE_ENCODER_OUT_OF_MEMORY, "Out of memory", codec->name);
        std::memcpy(ctx->subtitle_header, decoder->subtitle_header, decoder->subtitle_header_size);
        ctx->subtitle_header_size = decoder->subtitle_header_size;
    }
    if (globalHeader)
        ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Dictionary options;
    encoder->Open(codec, options);
    return encoder;
}

// Meaningful only after opening, when the encoder sets frame_size. AAC usually asks for 1024
// samples; PCM takes any count.
int CompositionEncoder::FixedFrameSize() const
{
    if (m_ctx->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE)
        return 0;
    return m_ctx->frame_size > 0 ? m_ctx->frame_size : 0;
}

// For sound and pictures only, as subtitle encoders do not take an AVFrame. After the null frame
// the encoder accepts no more frames.
int64_t CompositionEncoder::EncodeInto(AVFrame* frame, CompositionMuxer& muxer, int stream, AVPacket* packet)
{
    const std::string what = m_ctx->codec_type == AVMEDIA_TYPE_AUDIO ? "The audio encoder failed: "
                                                                     : "The video encoder failed: ";
    int rc = avcodec_send_frame(m_ctx.get(), frame);
    // A second null frame yields AVERROR_EOF and is tolerated, so ending a stream twice does no
    // harm.
    if (rc < 0 && !(frame == nullptr && rc == AVERROR_EOF))
        throw ConversionError(Proc::TE_INTERNAL_ERROR, what + AvErrorText(rc), m_ctx->codec->name);
    int64_t written = 0;
    for (;;) {
        rc = avcodec_receive_packet(m_ctx.get(), packet);
        // EAGAIN means the encoder wants another frame, EOF that it is drained. Draining fully
        // each time leaves room for the next frame. A return of 0 is normal while the encoder
        // holds frames back for reordering.
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return written;
        if (rc < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, what + AvErrorText(rc), m_ctx->codec->name);
        ++written;
        muxer.Write(packet, stream, m_ctx->time_base);
        av_packet_unref(packet);
    }
}

} // namespace Media
} // namespace Brenic
