/*
 * Opens an FFmpeg decoder for one stream inside the constructor, so an object that exists has an
 * open context; the failures checked here leave as a ConversionError. The stream is kept as a
 * plain pointer, so it must live as long as Stream() is used.
 */
#include "media/CompositionDecoder.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"

namespace Brenic {
namespace Media {

CompositionDecoder::CompositionDecoder(const AVStream* stream, int threads) : m_stream(stream)
{
    const AVCodecID id = stream->codecpar->codec_id;
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec)
        throw ConversionError(Proc::TE_ALL_DECODERS_DISABLED,
                              std::string("No decoder for the codec ") + avcodec_get_name(id), avcodec_get_name(id));
    m_ctx.reset(avcodec_alloc_context3(codec));
    if (!m_ctx)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot allocate a decoder");
    int rc = avcodec_parameters_to_context(m_ctx.get(), stream->codecpar);
    if (rc >= 0) {
        // Tells the decoder the unit of the packet time stamps; like the thread settings, it has
        // to be set before the open.
        m_ctx->pkt_timebase = stream->time_base;
        if (codec->type == AVMEDIA_TYPE_VIDEO || codec->type == AVMEDIA_TYPE_AUDIO) {
            m_ctx->thread_count = threads;
            m_ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        }
        rc = avcodec_open2(m_ctx.get(), codec, nullptr);
    }
    // Reached by a failed parameter copy as well as by a failed open.
    if (rc < 0)
        throw ConversionError(Proc::TE_ALL_DECODERS_DISABLED,
                              std::string("The decoder ") + codec->name + " cannot be opened: " + AvErrorText(rc),
                              avcodec_get_name(id));
}

} // namespace Media
} // namespace Brenic
