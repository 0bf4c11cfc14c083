// The picture effects of the output view (crop, turns and flips, colours, denoise: the
// conversion's own filters), kept by the player controller so that an edit updates them in place:
// Initialize swaps the settings under the filter's lock while the engine thread pulls, and the
// next frame (or a redraw of the last one) goes through the new ones.
#pragma once

#include "media/CompositionEffects.h"
#include "media/CompositionFilterGraph.h"
#include "media/FormatHandles.h"

#include <memory>
#include <mutex>

namespace Brenic {
namespace Player {

struct VideoEffects : Media::CompositionVideoEffects {
    VideoEffects() = default;
    VideoEffects(const Media::CompositionVideoEffects& effects) : Media::CompositionVideoEffects(effects) {}
    // From clockwise degrees (any value, "-90" included): the nearest quarter turn.
    static int QuarterTurns(int degrees);
};

class VideoEffectsFilter {
public:
    explicit VideoEffectsFilter(VideoEffects effects = {});

    // Any thread.
    void Initialize(const VideoEffects& effects);
    VideoEffects GetSettings() const;

    // Engine thread: the frame with the effects applied (a new reference; the input is kept).
    // Throws ConversionError when the filter cannot be built.
    Media::FramePtr Process(const AVFrame* frame);

private:
    void Build(const AVFrame* frame, const VideoEffects& effects);

    mutable std::mutex m_mutex;
    VideoEffects m_effects;
    // The graph as built for these effects and this input.
    std::unique_ptr<Media::CompositionFilterGraph> m_graph;
    VideoEffects m_built;
    int m_width = 0, m_height = 0, m_format = -1;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
};

} // namespace Player
} // namespace Brenic
