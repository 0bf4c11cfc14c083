// The subtitles of one input on the output time line (cuts, joining offset): text subtitles are
// decoded and encoded into the output container's kind; picture subtitles are copied as they are.
#pragma once

#include "media/CompositionCutList.h"
#include "media/CompositionDecoder.h"
#include "media/CompositionEncoder.h"
#include "media/FormatHandles.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace Brenic {
namespace Media {

// How long a DVD subtitle (one whole cue) shows after its time, in microseconds, as its own
// commands say; 0 when they do not.
int64_t DvdCueLength(const uint8_t* data, int size);

class CompositionSubtitleConverter {
public:
    // startTime is the input's first time (microseconds), offset its place in the output.
    CompositionSubtitleConverter(CompositionDecoder& decoder, CompositionEncoder& encoder, CompositionCutList cuts,
                                 int64_t startTime, int64_t offset);
    // Picture subtitles copied from the source stream: each cue (a DVD subtitle first assembled
    // from the pieces the demuxer split it into) keeps its picture and moves onto the output time
    // line; a cue that starts outside the kept parts is left out, as its picture cannot be cut.
    CompositionSubtitleConverter(const AVStream* source, CompositionCutList cuts, int64_t startTime, int64_t offset);

    // Adds the encoded packets (pts in microseconds) to the queue, kept in time order.
    // Events outside the kept parts are left out; a cue that cannot be decoded or encoded is
    // skipped and counted.
    void Convert(const AVPacket* packet, std::deque<PacketPtr>& queue);
    // Cues skipped because they could not be decoded or encoded (or, copied, had no time).
    int LostCues() const { return m_lost; }

private:
    void Copy(const AVPacket* packet, std::deque<PacketPtr>& queue);
    void Place(const uint8_t* data, int size, int64_t pts, int64_t duration, std::deque<PacketPtr>& queue);

    CompositionDecoder* m_decoder = nullptr;  // both null when copying
    CompositionEncoder* m_encoder = nullptr;
    const AVStream* m_source = nullptr;
    ParserPtr m_parser;               // assembles DVD subtitles split over several packets
    CodecContextPtr m_parserContext;
    int64_t m_pieceTime = AV_NOPTS_VALUE;  // time of the piece that starts the cue being assembled
    CompositionCutList m_cuts;
    int64_t m_start;
    int64_t m_offset;
    std::vector<uint8_t> m_buffer;  // the encoder's output, allocated once
    int m_lost = 0;
};

} // namespace Media
} // namespace Brenic
