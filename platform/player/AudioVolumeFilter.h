// The sound effects of the output view (noise gate, volume, normalisation: the conversion's own
// filters), kept by the player controller so that an edit updates them in place while the engine
// pulls: Initialize swaps the settings under the filter's lock, and the next frame goes through
// the new ones. Frames go in and come out in the player's sound format (48 kHz, signed 16-bit);
// the normalisation looks ahead, so a frame may come out some frames after it went in.
#pragma once

#include "media/CompositionEffects.h"
#include "media/CompositionFilterGraph.h"
#include "media/FormatHandles.h"

#include <deque>
#include <memory>
#include <mutex>

namespace Brenic {
namespace Player {

class AudioVolumeFilter {
public:
    explicit AudioVolumeFilter(Media::CompositionAudioEffects effects = {});

    // Any thread.
    void Initialize(const Media::CompositionAudioEffects& effects);
    Media::CompositionAudioEffects GetSettings() const;

    // Engine thread. Push takes a frame (its pts on the output time line, microseconds); null
    // ends the sound, so that what the filters still hold comes out. Pull gives the next frame
    // that is ready, or null. Throws ConversionError when the filters cannot be built.
    void Push(Media::FramePtr frame);
    Media::FramePtr Pull();
    // Forgets what is inside (a seek).
    void Reset();

private:
    void Build(const AVFrame* frame, const Media::CompositionAudioEffects& effects);
    void Drain();

    mutable std::mutex m_mutex;
    Media::CompositionAudioEffects m_effects;
    // The graph as built for these effects and this input.
    std::unique_ptr<Media::CompositionFilterGraph> m_graph;
    Media::CompositionAudioEffects m_built;
    int m_channels = 0;
    AVFilterContext* m_source = nullptr;
    AVFilterContext* m_sink = nullptr;
    std::deque<Media::FramePtr> m_ready;
};

} // namespace Player
} // namespace Brenic
