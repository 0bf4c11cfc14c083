/*
 * Works out the size of the output frame and of the picture inside it from the source's size, its
 * pixel aspect and the chosen size mode. Apart from Original, which keeps the stored size and
 * pixel shape, and Custom, which takes the given numbers, the modes start from the displayed
 * width, so the result is meant for square pixels. Content smaller than the frame arises only in
 * FitInto; the other modes fill the frame.
 */
#include "media/CompositionGeometry.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>

namespace Brenic {
namespace Media {

namespace {

// Rounds down, 1081 to 1080, but never to nothing: 1 would become 0 and is raised to 2.
int Even(int v, bool even)
{
    if (even)
        v &= ~1;
    return std::max(v, even ? 2 : 1);
}

// The displayed width of the source: its stored width times the pixel aspect.
double DisplayWidth(int width, int sarNum, int sarDen)
{
    // An unknown aspect counts as square pixels. Otherwise 720 stored pixels at 16:15 are shown
    // 768 wide.
    if (sarNum <= 0 || sarDen <= 0)
        return width;
    return double(width) * sarNum / sarDen;
}

// The largest size of the source's display aspect inside boxW x boxH.
void FitSize(double displayW, int sourceH, int boxW, int boxH, int& outW, int& outH)
{
    // The tighter side decides: 1920x1080 in a box of 1280x1280 gives scales of 0.667 and 1.185,
    // hence 1280x720. The source's sides must be above 0, as both are divisors.
    const double scale = std::min(boxW / displayW, double(boxH) / sourceH);
    outW = int(std::lround(displayW * scale));
    outH = int(std::lround(sourceH * scale));
    outW = std::min(outW, boxW);
    outH = std::min(outH, boxH);
}

} // namespace

bool CompositionGeometry::NeedsEvenSize(AVPixelFormat format)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
    // Subsampled chroma, as in 4:2:0, needs even sides; 4:4:4 and RGB do not. An unknown format is
    // treated as needing them.
    return !desc || desc->log2_chroma_w > 0 || desc->log2_chroma_h > 0;
}

CompositionGeometry CompositionGeometry::Compute(int sourceWidth, int sourceHeight, int sarNum, int sarDen,
                                                 const VideoOutputSettings& settings)
{
    CompositionGeometry g;
    const bool even = settings.evenSize;
    const double displayW = DisplayWidth(sourceWidth, sarNum, sarDen);
    const bool sizeGiven = settings.width > 0 && settings.height > 0;
    switch (settings.sizeMode) {
    case FrameSizeMode::Original:
        g.width = Even(sourceWidth, even);
        g.height = Even(sourceHeight, even);
        g.contentWidth = g.width;
        g.contentHeight = g.height;
        g.squarePixels = false;
        return g;
    case FrameSizeMode::Half:
    case FrameSizeMode::Quarter: {
        const int div = settings.sizeMode == FrameSizeMode::Half ? 2 : 4;
        // Halving starts from the displayed width: 720x576 at 16:15 becomes 384x288.
        g.width = Even(int(std::lround(displayW / div)), even);
        g.height = Even(sourceHeight / div, even);
        break;
    }
    case FrameSizeMode::Custom:
        // Without both sides the default settings decide, so their mode must not itself be one
        // that lacks its size, or the call would never end.
        if (!sizeGiven)
            return Compute(sourceWidth, sourceHeight, sarNum, sarDen, VideoOutputSettings{});
        g.width = Even(settings.width, even);
        g.height = Even(settings.height, even);
        break;
    case FrameSizeMode::Fit:
        if (!sizeGiven)
            return Compute(sourceWidth, sourceHeight, sarNum, sarDen, VideoOutputSettings{});
        return FitInto(sourceWidth, sourceHeight, sarNum, sarDen, settings.width, settings.height, even);
    case FrameSizeMode::UpTo: {
        if (!sizeGiven)
            return Compute(sourceWidth, sourceHeight, sarNum, sarDen, VideoOutputSettings{});
        int w = int(std::lround(displayW));
        int h = sourceHeight;
        // Only shrinks: 640x480 stays as it is under a limit of 1280x720, while Fit would enlarge
        // it.
        if (w > settings.width || h > settings.height)
            FitSize(displayW, sourceHeight, settings.width, settings.height, w, h);
        g.width = Even(w, even);
        g.height = Even(h, even);
        break;
    }
    }
    g.contentWidth = g.width;
    g.contentHeight = g.height;
    return g;
}

// The frame keeps the requested size and the rest is left for padding. For 1920x800 in 1280x720
// the content is 1280x533, made even as 532, which leaves 94 rows above and below.
CompositionGeometry CompositionGeometry::FitInto(int sourceWidth, int sourceHeight, int sarNum, int sarDen,
                                                 int frameWidth, int frameHeight, bool evenSize)
{
    CompositionGeometry g;
    g.width = Even(frameWidth, evenSize);
    g.height = Even(frameHeight, evenSize);
    int w = 0;
    int h = 0;
    FitSize(DisplayWidth(sourceWidth, sarNum, sarDen), sourceHeight, g.width, g.height, w, h);
    // Even content keeps the padding symmetric for 4:2:0 pictures.
    g.contentWidth = std::min(Even(w, evenSize), g.width);
    g.contentHeight = std::min(Even(h, evenSize), g.height);
    return g;
}

} // namespace Media
} // namespace Brenic
