#include "media/CompositionVideoOutput.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace Brenic {
namespace Media {

CompositionVideoOutput::CompositionVideoOutput(std::unique_ptr<CompositionEncoder> encoder, CompositionMuxer& muxer,
                                               int streamIndex)
    : m_encoder(std::move(encoder)), m_muxer(muxer), m_stream(streamIndex), m_packet(MakePacket())
{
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
    m_packets += m_encoder->EncodeInto(frame, m_muxer, m_stream, m_packet.get());
}

void CompositionVideoOutput::Flush()
{
    m_packets += m_encoder->EncodeInto(nullptr, m_muxer, m_stream, m_packet.get());
}

} // namespace Media
} // namespace Brenic
