// The duration of an input. Where libavformat only guessed it from the bit rate (elementary
// streams and other files without an index), the packets are read through without decoding, within
// a time bound, and the last packet's end gives it.
#pragma once

#include "core/ioPath.h"

#include <cstdint>
#include <string>

struct AVFormatContext;
struct AVPacket;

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

// How far the reading of an input got, against the duration its container's header or index
// announces. A file cut short (a download or copy broken off) still opens and reads without an
// error up to where it stops; only the announced duration tells that the rest is missing. Only a
// duration the container states is trusted: none is announced for a guess from the bit rate, for
// one found by reading the file's last packets (which a cut file has too), for a container whose
// clock may restart (program and transport streams) or for a still picture.
class InputReadEnd {
public:
    explicit InputReadEnd(const AVFormatContext* ctx);
    // Every packet read from the input, before anything changes its times.
    void Note(const AVFormatContext* ctx, const AVPacket* packet);
    // Once the reading met the end of the file: a warning naming the input when its packets ended
    // clearly short of the announced duration; empty otherwise.
    std::string Shortfall(const ioPath& path) const;

private:
    int64_t m_start = 0;      // the input's first time, microseconds
    int64_t m_announced = 0;  // 0: nothing to compare with
    int64_t m_end = 0;        // the end of the latest packet so far, from m_start
};

} // namespace Media
} // namespace Brenic
