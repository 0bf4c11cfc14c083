/*
 * Moves one input's subtitle cues onto the output time line and queues them as packets in pts
 * order. Convert is the entry: with an encoder it decodes, retimes and encodes a cue, without one
 * it goes through Copy, which assembles DVD cues if needed, and Place, which retimes the data.
 * Both paths subtract m_start, map the span through the cuts and add m_offset, in microseconds.
 * Packets must come in stream order, as the decoder, the parser and m_pieceTime carry state from
 * one to the next.
 */
#include "media/CompositionSubtitleConverter.h"

#include "media/ConversionError.h"
#include "media/FormatHandles.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace Brenic {
namespace Media {

namespace {

const int kMaxSubtitleBytes = 1 << 20;

// Keeps the queue in time order; a packet goes after those of the same time.
void InsertInTimeOrder(std::deque<PacketPtr>& queue, PacketPtr packet)
{
    // Finds the first packet with a later time, which needs a queue already sorted: a 20 put into
    // 10, 20, 30 lands before the 30.
    auto pos = std::upper_bound(queue.begin(), queue.end(), packet->pts,
                                [](int64_t pts, const PacketPtr& p) { return pts < p->pts; });
    queue.insert(pos, std::move(packet));
}

} // namespace

int64_t DvdCueLength(const uint8_t* data, int size)
{
    // A DVD subtitle ends with its control sequences: each starts with its delay after the cue's
    // time (in 1024/90000 s) and the offset of the next; command 0x02 hides the picture.
    auto word = [data](int at) { return (int(data[at]) << 8) | data[at + 1]; };
    if (size < 4)
        return 0;
    // The first word is the cue's stated size, the second the offset of its first control
    // sequence. The size is capped by the bytes at hand, so a cut-off cue is not read past its
    // end.
    const int end = std::min(word(0), size);
    int sequence = word(2);
    while (sequence >= 4 && sequence + 4 <= end) {
        // A delay of 100 gives 1137777 microseconds; the product needs 64 bits.
        const int64_t delay = int64_t(word(sequence)) * 1024 * 1000000 / 90000;
        const int next = word(sequence + 2);
        for (int at = sequence + 4; at < end;) {
            const uint8_t command = data[at++];
            if (command == 0x02)
                return delay;
            // The arguments' sizes of the other commands; 0xff ends the sequence, 0x07 (rare) is
            // not followed.
            static const int argumentBytes[] = {0, 0, 0, 2, 2, 6, 4};
            if (command > 0x06)
                break;
            at += argumentBytes[command];
        }
        // The last sequence points at itself. Stopping at any offset that does not move forward
        // also keeps damaged data from looping for ever.
        if (next <= sequence)
            break;
        sequence = next;
    }
    return 0;
}

// Decoder and encoder are borrowed, so both must outlive this object.
CompositionSubtitleConverter::CompositionSubtitleConverter(CompositionDecoder& decoder, CompositionEncoder& encoder,
                                                           CompositionCutList cuts, int64_t startTime, int64_t offset)
    : m_decoder(&decoder), m_encoder(&encoder), m_source(decoder.Stream()), m_cuts(std::move(cuts)),
      m_start(startTime), m_offset(offset)
{
}

CompositionSubtitleConverter::CompositionSubtitleConverter(const AVStream* source, CompositionCutList cuts,
                                                           int64_t startTime, int64_t offset)
    : m_source(source), m_cuts(std::move(cuts)), m_start(startTime), m_offset(offset)
{
    // Other picture subtitles get no parser, and that is how Copy knows to pass their packets on
    // whole.
    if (source->codecpar->codec_id == AV_CODEC_ID_DVD_SUBTITLE) {
        m_parser.reset(av_parser_init(AV_CODEC_ID_DVD_SUBTITLE));
        m_parserContext.reset(avcodec_alloc_context3(nullptr));
        if (!m_parser || !m_parserContext)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    }
}

void CompositionSubtitleConverter::Convert(const AVPacket* packet, std::deque<PacketPtr>& queue)
{
    if (!m_encoder) {
        Copy(packet, queue);
        return;
    }
    DecodedSubtitle decoded;
    AVSubtitle& sub = decoded.Get();
    int got = 0;
    // The decoder takes a packet it may change; this copy shares the data.
    PacketPtr copy(av_packet_clone(packet));
    if (!copy)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    const int rc = avcodec_decode_subtitle2(m_decoder->Get(), &sub, &got, copy.get());
    copy.reset();
    if (rc < 0) {
        ++m_lost;
        return;
    }
    // Neither an error nor a cue: nothing was lost, so nothing is counted.
    if (!got)
        return;
    const AVRational tb = m_source->time_base;
    int64_t start = sub.pts != AV_NOPTS_VALUE ? sub.pts : av_rescale_q(packet->pts, tb, AV_TIME_BASE_Q);
    // Display times are milliseconds after pts: pts 5000000, a display start of 200 and m_start
    // 1000000 give 4200000.
    start += int64_t(sub.start_display_time) * 1000 - m_start;
    int64_t duration = int64_t(sub.end_display_time - sub.start_display_time) * 1000;
    // Either value means the cue states no end; the packet's duration stands in, or 3 seconds
    // without one.
    if (sub.end_display_time == 0 || sub.end_display_time == UINT32_MAX)
        duration = packet->duration > 0 ? av_rescale_q(packet->duration, tb, AV_TIME_BASE_Q) : 3000000;
    int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
    if (sub.num_rects == 0 || !m_cuts.Map(start, start + duration, keptStart, keptEnd, outputStart))
        return;
    sub.pts = m_offset + outputStart;
    // The display start is already part of start; left in place, it would delay the cue twice.
    sub.start_display_time = 0;
    sub.end_display_time = uint32_t((keptEnd - keptStart) / 1000);

    if (m_buffer.empty())
        m_buffer.resize(kMaxSubtitleBytes);
    const int size = avcodec_encode_subtitle(m_encoder->Get(), m_buffer.data(), int(m_buffer.size()), &sub);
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
    InsertInTimeOrder(queue, std::move(out));
}

void CompositionSubtitleConverter::Copy(const AVPacket* packet, std::deque<PacketPtr>& queue)
{
    if (!m_parser) {
        Place(packet->data, packet->size, packet->pts, packet->duration, queue);
        return;
    }
    // A piece with a time starts a cue; the pieces after it carry none.
    if (packet->pts != AV_NOPTS_VALUE)
        m_pieceTime = packet->pts;
    const uint8_t* data = packet->data;
    int size = packet->size;
    while (size > 0) {
        uint8_t* cue = nullptr;
        int cueSize = 0;
        const int used = av_parser_parse2(m_parser.get(), m_parserContext.get(), &cue, &cueSize, data, size,
                                          AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        // With no bytes taken and no cue given, another round would change nothing and the loop
        // would not end.
        if (used <= 0 && cueSize <= 0)
            break;
        data += std::max(used, 0);
        size -= std::max(used, 0);
        if (cueSize > 0) {
            // The cue's bytes belong to the parser or the packet, so Place copies them. Duration 0
            // makes it read the length from the cue's commands.
            Place(cue, cueSize, m_pieceTime, 0, queue);
            // One time serves one cue; the next needs a piece with its own time, or Place counts
            // it as lost.
            m_pieceTime = AV_NOPTS_VALUE;
        }
    }
}

void CompositionSubtitleConverter::Place(const uint8_t* data, int size, int64_t pts, int64_t duration,
                                         std::deque<PacketPtr>& queue)
{
    if (pts == AV_NOPTS_VALUE || size <= 0) {
        ++m_lost;
        return;
    }
    const AVRational tb = m_source->time_base;
    const int64_t start = av_rescale_q(pts, tb, AV_TIME_BASE_Q) - m_start;
    int64_t length = duration > 0 ? av_rescale_q(duration, tb, AV_TIME_BASE_Q) : 0;
    if (length <= 0 && m_source->codecpar->codec_id == AV_CODEC_ID_DVD_SUBTITLE)
        length = DvdCueLength(data, size);
    // An unknown length is mapped as 1 microsecond, so the cue still has a span to test against
    // the cuts.
    int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
    // A cue that starts before the kept part would show a picture from outside it.
    if (!m_cuts.Map(start, start + std::max<int64_t>(length, 1), keptStart, keptEnd, outputStart) || keptStart > start)
        return;
    PacketPtr out = MakePacket();
    if (av_new_packet(out.get(), size) < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    std::copy(data, data + size, out->data);
    out->pts = m_offset + outputStart;
    out->dts = out->pts;
    // An unknown length stays 0 instead of passing on the 1 microsecond used for mapping.
    out->duration = length > 0 ? keptEnd - keptStart : 0;
    out->flags |= AV_PKT_FLAG_KEY;
    InsertInTimeOrder(queue, std::move(out));
}

} // namespace Media
} // namespace Brenic
