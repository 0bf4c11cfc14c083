// The picture processing of one video stream, frame by frame: a libavfilter graph from the decoded
// frames to the encoder's size, pixel format and rate (buffer -> fps -> scale -> pad -> format ->
// buffersink). Where nothing would change, no graph is built and frames pass as they are.
#pragma once

#include <cstdint>

#include "media/CompositionEffects.h"
#include "media/CompositionFilterGraph.h"
#include "media/CompositionGeometry.h"
#include "media/FormatHandles.h"

#include <memory>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace Brenic {
namespace Media {

struct CompositionVideoSource {
    int width = 0;
    int height = 0;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational sampleAspect{0, 1};
    AVRational timeBase{1, 1000000};  // of the pts pushed in
    AVRational frameRate{0, 1};       // 0/1 unknown
};

struct CompositionVideoTarget {
    CompositionGeometry geometry;
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{0, 1};  // 0/1 keeps the source's timing
    CompositionVideoEffects effects;  // applied first; the geometry is that of the picture after them
};

class CompositionVideoChain {
public:
    // Throws ConversionError when the graph cannot be built.
    CompositionVideoChain(const CompositionVideoSource& source, const CompositionVideoTarget& target);

    // Whether any filter is needed between the source and the target.
    static bool IsNeeded(const CompositionVideoSource& source, const CompositionVideoTarget& target);

    // Takes a reference to the frame (the caller keeps its own); nullptr ends the stream.
    // A null frame ends the stream; with a graph it ends at the end of the last frame pushed, so
    // that a rate change fills the last frame's whole duration.
    int Push(AVFrame* frame);
    // Where the frame last pushed ends (its pts plus its duration, in the source time base).
    void SetLastFrameEnd(int64_t end) { m_lastFrameEnd = end; }
    // 0 with a frame, AVERROR(EAGAIN) when more input is needed, AVERROR_EOF at the end.
    int Pull(AVFrame* frame);
    // The time base of the pulled frames.
    AVRational OutputTimeBase() const;

private:
    std::unique_ptr<CompositionFilterGraph> m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    FramePtr m_pending;  // pass-through: the one frame waiting to be pulled
    bool m_ended = false;
    int64_t m_lastFrameEnd = INT64_MIN;  // unknown
    int64_t m_outputFrameTime = 0;       // one frame of a forced rate, in the source time base; 0 without
    int64_t m_firstPts = INT64_MIN;
    int m_pushed = 0;
    AVRational m_timeBase{1, 1000000};
};

} // namespace Media
} // namespace Brenic
