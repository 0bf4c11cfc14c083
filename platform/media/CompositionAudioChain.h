// The sound processing of one audio stream, frame by frame: a libavfilter graph from the decoded
// frames to the encoder's sample rate, sample format and channel layout
// (abuffer -> aresample -> aformat -> abuffersink).
#pragma once

#include "media/CompositionEffects.h"
#include "media/CompositionFilterGraph.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

struct AVFrame;

namespace Brenic {
namespace Media {

struct CompositionAudioFormat {
    int sampleRate = 0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    AVChannelLayout layout{};  // owned by the caller; copied where kept
};

class CompositionAudioChain {
public:
    // timeBase is that of the pushed frames' pts; the effects come before the resampling.
    // Throws ConversionError.
    CompositionAudioChain(const CompositionAudioFormat& source, AVRational timeBase,
                          const CompositionAudioFormat& target, const CompositionAudioEffects& effects = {});

    int Push(AVFrame* frame);  // keeps its own reference; nullptr ends the stream
    int Pull(AVFrame* frame);  // 0, AVERROR(EAGAIN) or AVERROR_EOF
    AVRational OutputTimeBase() const;

private:
    CompositionFilterGraph m_graph;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
};

} // namespace Media
} // namespace Brenic
