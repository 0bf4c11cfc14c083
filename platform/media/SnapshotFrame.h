// The picture of a source's first video stream at a time, as a snapshot writes it: the picture
// shown at that time (the last one that starts at or before it), deinterlaced when it is
// interlaced, and brought to even dimensions (an odd side grows by one).
#pragma once

#include "core/ioPath.h"
#include "media/Thumbnail.h"

#include <cstdint>
#include <string>

namespace Brenic {
namespace Media {

// An odd side grows by one, an even one stays (1 -> 2, 3 -> 4, 4 -> 4).
inline int EvenSize(int side)
{
    return ((side - 1) / 2) * 2 + 2;
}

// timeUs counts from the start of the source. Empty (and error set) when the source cannot be
// read, has no video stream or no picture could be decoded.
Thumbnail DecodeSnapshotFrame(const ioPath& source, int64_t timeUs, std::string& error);

} // namespace Media
} // namespace Brenic
