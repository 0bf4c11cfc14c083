// The duration of an input. Where libavformat only guessed it from the bit rate (elementary
// streams and other files without an index), the packets are read through without decoding, within
// a time bound, and the last packet's end gives it.
#pragma once

#include "core/ioPath.h"

#include <cstdint>

struct AVFormatContext;

namespace Brenic {
namespace Media {

// The longest a duration scan reads before it gives up and keeps the estimate.
inline constexpr int64_t kDurationScanLimitMs = 3000;

// The duration in microseconds (0 when unknown). ctx is the open input; its read position is left
// alone: the scan reads a second opening of path (none when path is empty).
int64_t MediaDuration(const AVFormatContext* ctx, const ioPath& path);

// True when libavformat's duration of ctx is only the file size over the bit rate.
bool IsDurationEstimated(const AVFormatContext* ctx);

// True when ctx is read by one of FFmpeg's still-picture demuxers ("image2", "<codec>_pipe").
bool IsStillPictureFormat(const AVFormatContext* ctx);

} // namespace Media
} // namespace Brenic
