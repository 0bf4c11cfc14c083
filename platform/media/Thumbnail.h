// Decodes one picture of a video stream and scales it into the thumbnail box (RGBA8888, exact
// stride), turned upright by the stream's rotation.
#pragma once

#include <cstdint>
#include <string>

struct AVFormatContext;

namespace Brenic {
namespace Media {

struct ThumbnailParams {
    int width = 146;
    int height = 105;
    int percent = 10;         // position as a share of the duration
    int64_t limitUs = 0;      // the position is at most this (0: no limit)
};

struct Thumbnail {
    std::string rgba;  // linesize * height bytes
    int width = 0;
    int height = 0;
    int linesize = 0;
    bool IsValid() const { return width > 0 && height > 0; }
};

// Clips shorter than this use their first picture.
constexpr int64_t SHORT_CLIP_US = 2000000;

// Seconds into the source where the thumbnail is taken (microseconds).
int64_t ThumbnailPosition(int64_t durationUs, const ThumbnailParams& params);

// The thumbnail size for a picture of w x h with the sample aspect sarNum/sarDen shown turned by
// rotation degrees (clockwise): fits the box, keeps the display aspect.
void ThumbnailSize(int w, int h, int sarNum, int sarDen, int rotation, const ThumbnailParams& params,
                   int& outW, int& outH);

// Decodes the picture of stream streamIndex near the position; empty on failure.
Thumbnail MakeThumbnail(AVFormatContext* ctx, int streamIndex, int rotation, int64_t durationUs,
                        const ThumbnailParams& params);

} // namespace Media
} // namespace Brenic
