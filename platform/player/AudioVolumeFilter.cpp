#include "player/AudioVolumeFilter.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstdint>

namespace Brenic {
namespace Player {

void AudioVolumeFilter::Process(AVFrame* frame) const
{
    const int percent = m_percent;
    if (percent == 100 || !frame || frame->format != AV_SAMPLE_FMT_S16 || av_frame_make_writable(frame) < 0)
        return;
    int16_t* samples = reinterpret_cast<int16_t*>(frame->data[0]);
    const int count = frame->nb_samples * frame->ch_layout.nb_channels;
    for (int i = 0; i < count; ++i)
        samples[i] = int16_t(std::clamp(samples[i] * percent / 100, -32768, 32767));
}

} // namespace Player
} // namespace Brenic
