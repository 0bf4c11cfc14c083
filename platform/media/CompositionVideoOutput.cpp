#include "media/CompositionVideoOutput.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace Brenic {
namespace Media {

CompositionVideoOutput::CompositionVideoOutput(std::unique_ptr<CompositionEncoder> encoder, CompositionMuxer& muxer,
                                               int streamIndex)
    : m_encoder(std::move(encoder)), m_muxer(muxer), m_stream(streamIndex), m_packet(av_packet_alloc())
{
    if (!m_packet)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
}

CompositionVideoOutput::~CompositionVideoOutput()
{
    av_packet_free(&m_packet);
}

void CompositionVideoOutput::Write(AVFrame* frame, AVRational timeBase)
{
    AVCodecContext* ctx = m_encoder->Get();
    int64_t pts = av_rescale_q_rnd(frame->pts, timeBase, ctx->time_base,
                                   AVRounding(AV_ROUND_NEAR_INF | AV_ROUND_PASS_MINMAX));
    // Encoders need strictly rising times; a rounding clash moves the frame one tick on.
    if (m_lastPts != INT64_MIN && pts <= m_lastPts)
        pts = m_lastPts + 1;
    m_lastPts = pts;
    frame->pts = pts;
    frame->pict_type = AV_PICTURE_TYPE_NONE;
    const int64_t frameTicks = std::max<int64_t>(1, av_rescale_q(1, av_inv_q(ctx->framerate), ctx->time_base));
    m_endTime = std::max(m_endTime, av_rescale_q(pts + frameTicks, ctx->time_base, AV_TIME_BASE_Q));
    const int rc = avcodec_send_frame(ctx, frame);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "The video encoder failed: " + AvErrorText(rc),
                              ctx->codec->name);
    Drain();
}

void CompositionVideoOutput::Flush()
{
    AVCodecContext* ctx = m_encoder->Get();
    const int rc = avcodec_send_frame(ctx, nullptr);
    if (rc < 0 && rc != AVERROR_EOF)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "The video encoder failed: " + AvErrorText(rc),
                              ctx->codec->name);
    Drain();
}

void CompositionVideoOutput::Drain()
{
    AVCodecContext* ctx = m_encoder->Get();
    for (;;) {
        const int rc = avcodec_receive_packet(ctx, m_packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "The video encoder failed: " + AvErrorText(rc),
                                  ctx->codec->name);
        ++m_packets;
        m_muxer.Write(m_packet, m_stream, ctx->time_base);
        av_packet_unref(m_packet);
    }
}

} // namespace Media
} // namespace Brenic
