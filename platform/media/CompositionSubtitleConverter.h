// Text subtitles of one input turned into the output container's kind: each decoded event is
// moved onto the output time line (cuts, joining offset) and encoded with the output's encoder.
#pragma once

#include "media/CompositionCutList.h"
#include "media/CompositionDecoder.h"
#include "media/CompositionEncoder.h"

#include <deque>

namespace Brenic {
namespace Media {

class CompositionSubtitleConverter {
public:
    // startTime is the input's first time (microseconds), offset its place in the output.
    CompositionSubtitleConverter(CompositionDecoder& decoder, CompositionEncoder& encoder, CompositionCutList cuts,
                                 int64_t startTime, int64_t offset);

    // Adds the encoded packets (pts in microseconds) to the queue, kept in time order.
    // Events outside the kept parts are left out; undecodable packets are skipped.
    void Convert(const AVPacket* packet, std::deque<AVPacket*>& queue);

private:
    CompositionDecoder& m_decoder;
    CompositionEncoder& m_encoder;
    CompositionCutList m_cuts;
    int64_t m_start;
    int64_t m_offset;
};

} // namespace Media
} // namespace Brenic
