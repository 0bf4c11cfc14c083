// Text subtitles of one input turned into the output container's kind: each decoded event is
// moved onto the output time line (cuts, joining offset) and encoded with the output's encoder.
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

class CompositionSubtitleConverter {
public:
    // startTime is the input's first time (microseconds), offset its place in the output.
    CompositionSubtitleConverter(CompositionDecoder& decoder, CompositionEncoder& encoder, CompositionCutList cuts,
                                 int64_t startTime, int64_t offset);

    // Adds the encoded packets (pts in microseconds) to the queue, kept in time order.
    // Events outside the kept parts are left out; a cue that cannot be decoded or encoded is
    // skipped and counted.
    void Convert(const AVPacket* packet, std::deque<PacketPtr>& queue);
    // Cues skipped because they could not be decoded or encoded.
    int LostCues() const { return m_lost; }

private:
    CompositionDecoder& m_decoder;
    CompositionEncoder& m_encoder;
    CompositionCutList m_cuts;
    int64_t m_start;
    int64_t m_offset;
    std::vector<uint8_t> m_buffer;  // the encoder's output, allocated once
    int m_lost = 0;
};

} // namespace Media
} // namespace Brenic
