/*
 * Blanks a sound frame in place, keeping its length and time; a null or empty frame is left as it
 * is.
 */
#include "player/PlaybackStream.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

namespace Brenic {
namespace Player {

void IStreamAudio::Silence(AVFrame* frame)
{
    if (frame && frame->nb_samples > 0)
        av_samples_set_silence(frame->extended_data, 0, frame->nb_samples, frame->ch_layout.nb_channels,
                               AVSampleFormat(frame->format));
}

} // namespace Player
} // namespace Brenic
