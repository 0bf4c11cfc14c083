#include "media/CompositionSubtitleConverter.h"

#include "media/ConversionError.h"
#include "media/FormatHandles.h"

#include <algorithm>

namespace Brenic {
namespace Media {

namespace {

const int kMaxSubtitleBytes = 1 << 20;

} // namespace

CompositionSubtitleConverter::CompositionSubtitleConverter(CompositionDecoder& decoder, CompositionEncoder& encoder,
                                                           CompositionCutList cuts, int64_t startTime, int64_t offset)
    : m_decoder(decoder), m_encoder(encoder), m_cuts(std::move(cuts)), m_start(startTime), m_offset(offset)
{
}

void CompositionSubtitleConverter::Convert(const AVPacket* packet, std::deque<PacketPtr>& queue)
{
    DecodedSubtitle decoded;
    AVSubtitle& sub = decoded.Get();
    int got = 0;
    // The decoder takes a packet it may change; this copy shares the data.
    PacketPtr copy(av_packet_clone(packet));
    if (!copy)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    const int rc = avcodec_decode_subtitle2(m_decoder.Get(), &sub, &got, copy.get());
    copy.reset();
    if (rc < 0) {
        ++m_lost;
        return;
    }
    if (!got)
        return;
    const AVRational tb = m_decoder.Stream()->time_base;
    int64_t start = sub.pts != AV_NOPTS_VALUE ? sub.pts : av_rescale_q(packet->pts, tb, AV_TIME_BASE_Q);
    start += int64_t(sub.start_display_time) * 1000 - m_start;
    int64_t duration = int64_t(sub.end_display_time - sub.start_display_time) * 1000;
    if (sub.end_display_time == 0 || sub.end_display_time == UINT32_MAX)
        duration = packet->duration > 0 ? av_rescale_q(packet->duration, tb, AV_TIME_BASE_Q) : 3000000;
    int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
    if (sub.num_rects == 0 || !m_cuts.Map(start, start + duration, keptStart, keptEnd, outputStart))
        return;
    sub.pts = m_offset + outputStart;
    sub.start_display_time = 0;
    sub.end_display_time = uint32_t((keptEnd - keptStart) / 1000);

    if (m_buffer.empty())
        m_buffer.resize(kMaxSubtitleBytes);
    const int size = avcodec_encode_subtitle(m_encoder.Get(), m_buffer.data(), int(m_buffer.size()), &sub);
    if (size <= 0) {
        ++m_lost;
        return;
    }
    PacketPtr out = MakePacket();
    if (av_new_packet(out.get(), size) < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    std::copy(m_buffer.begin(), m_buffer.begin() + size, out->data);
    out->pts = m_offset + outputStart;
    out->dts = out->pts;
    out->duration = keptEnd - keptStart;
    auto pos = std::upper_bound(queue.begin(), queue.end(), out->pts,
                                [](int64_t pts, const PacketPtr& p) { return pts < p->pts; });
    queue.insert(pos, std::move(out));
}

} // namespace Media
} // namespace Brenic
