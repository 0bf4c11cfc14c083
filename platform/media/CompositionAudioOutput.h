// The encoding end of one output audio track: converted samples are queued, gaps in the output
// time line are filled with silence, and the encoder gets frames of the size it needs.
#pragma once

#include "media/CompositionEncoder.h"
#include "media/CompositionMuxer.h"
#include "media/FormatHandles.h"

#include <cstdint>
#include <memory>

struct AVAudioFifo;

namespace Brenic {
namespace Media {

class CompositionAudioOutput {
public:
    CompositionAudioOutput(std::unique_ptr<CompositionEncoder> encoder, CompositionMuxer& muxer, int streamIndex);

    // Samples in the encoder's format; outputTime (microseconds) is where they belong.
    void Write(const AVFrame* frame, int64_t outputTime);
    // Silence up to that output time (the end of a joined input).
    void PadTo(int64_t outputTime);
    void Flush();
    int64_t EndTime() const;
    const CompositionEncoder& Encoder() const { return *m_encoder; }

private:
    void Encode(bool all);

    std::unique_ptr<CompositionEncoder> m_encoder;
    CompositionMuxer& m_muxer;
    int m_stream;
    AudioFifoPtr m_fifo;
    FramePtr m_frame;
    PacketPtr m_packet;
    int64_t m_queued = 0;  // samples queued since the start (the next sample's time)
    int64_t m_sent = 0;    // samples handed to the encoder
};

} // namespace Media
} // namespace Brenic
