// The sound volume of the output view (a percentage, 100 as it is), kept by the player controller
// so that an edit updates it in place while the engine pulls.
#pragma once

#include <atomic>

struct AVFrame;

namespace Brenic {
namespace Player {

class AudioVolumeFilter {
public:
    explicit AudioVolumeFilter(int percent = 100) : m_percent(percent) {}
    void Initialize(int percent) { m_percent = percent; }
    int GetSettings() const { return m_percent; }
    // Scales the samples (signed 16-bit, interleaved) in place.
    void Process(AVFrame* frame) const;

private:
    std::atomic<int> m_percent;
};

} // namespace Player
} // namespace Brenic
