// Loudness check of a source's opening seconds: the peak level of its main audio stream.
#pragma once

#include <cstdint>

struct AVFormatContext;

namespace Brenic {
namespace Media {

// A source whose peak over the opening seconds stays below this is marked LOW_VOLUME.
constexpr double LOW_VOLUME_PEAK_DB = -30.0;
constexpr int64_t LEVEL_WINDOW_US = 5000000;

// Decodes up to windowUs of the stream from the start and returns its peak in dBFS
// (-infinity for silence). False when nothing could be decoded.
bool MeasurePeakDb(AVFormatContext* ctx, int streamIndex, int64_t windowUs, double& peakDb);

} // namespace Media
} // namespace Brenic
