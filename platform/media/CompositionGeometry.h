// The picture size a conversion writes: the preset's size mode applied to the source size and
// its pixel aspect, with the even sizes most video encoders need.
#pragma once

#include "media/OutputSettings.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

namespace Brenic {
namespace Media {

struct CompositionGeometry {
    int width = 0;           // the output frame
    int height = 0;
    int contentWidth = 0;    // the scaled picture inside it; the rest is padding
    int contentHeight = 0;
    bool squarePixels = true;  // false: the source pixel aspect is kept (original size)

    bool IsPadded() const { return contentWidth != width || contentHeight != height; }

    // sarNum/sarDen is the source pixel aspect (0/x counts as square).
    // True for a pixel format whose colour planes are subsampled (4:2:0, 4:2:2 ...): its sizes must be even.
    static bool NeedsEvenSize(AVPixelFormat format);
    static CompositionGeometry Compute(int sourceWidth, int sourceHeight, int sarNum, int sarDen,
                                       const VideoOutputSettings& settings);
    // Fits a source into a fixed frame (joining): scaled to fit, padded to the frame.
    static CompositionGeometry FitInto(int sourceWidth, int sourceHeight, int sarNum, int sarDen, int frameWidth,
                                       int frameHeight, bool evenSize);
};

} // namespace Media
} // namespace Brenic
