// The encoding end of the output video stream: frames with their output times go into the
// encoder, its packets into the muxer.
#pragma once

#include "media/CompositionEncoder.h"
#include "media/CompositionMuxer.h"
#include "media/FormatHandles.h"

#include <cstdint>
#include <memory>

namespace Brenic {
namespace Media {

class CompositionVideoOutput {
public:
    // Throws ConversionError (internal error) when memory is short.
    CompositionVideoOutput(std::unique_ptr<CompositionEncoder> encoder, CompositionMuxer& muxer, int streamIndex);

    // A frame whose pts is in timeBase (output time line).
    void Write(AVFrame* frame, AVRational timeBase);
    void Flush();
    // Microseconds of output written so far (end of the last frame).
    int64_t EndTime() const { return m_endTime; }
    int64_t PacketCount() const { return m_packets; }
    const CompositionEncoder& Encoder() const { return *m_encoder; }

private:
    std::unique_ptr<CompositionEncoder> m_encoder;
    CompositionMuxer& m_muxer;
    int m_stream;
    PacketPtr m_packet;
    int64_t m_lastPts = INT64_MIN;
    int64_t m_endTime = 0;
    int64_t m_packets = 0;
};

} // namespace Media
} // namespace Brenic
