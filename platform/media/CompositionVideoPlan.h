// The output picture of a conversion: what every decoded picture becomes before it is encoded (or
// shown by the preview), and the encoder that takes it.
#pragma once

#include "media/CompositionGeometry.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
}

namespace Brenic {
namespace Media {

struct CompositionVideoPlan {
    const AVCodec* codec = nullptr;       // the preset's encoder
    CompositionGeometry geometry;         // the output frame
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{0, 1};           // a forced rate (the preset's, or the joined output's); 0/1 keeps timing
    AVRational encoderRate{25, 1};        // the rate the encoder is told
    AVRational sampleAspect{1, 1};        // the output's pixel aspect
    bool fitEveryInput = false;           // joining: every input is fitted into the frame
};

} // namespace Media
} // namespace Brenic
