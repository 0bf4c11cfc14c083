// The output side of a running conversion, shared by the processing of every input: the muxer,
// the encoding ends of the streams, the target picture, and where the next input starts.
#pragma once

#include "media/CompositionAudioOutput.h"
#include "media/CompositionGeometry.h"
#include "media/CompositionVideoPlan.h"
#include "media/CompositionMuxer.h"
#include "media/CompositionVideoOutput.h"
#include "media/FormatHandles.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Brenic {
namespace Media {

struct ConversionOutputs {
    std::unique_ptr<CompositionMuxer> muxer;

    std::unique_ptr<CompositionVideoOutput> video;
    CompositionVideoPlan videoPlan;        // the output picture
    bool singleImage = false;
    bool imageWritten = false;

    std::vector<std::unique_ptr<CompositionAudioOutput>> audio;  // one per output track

    std::unique_ptr<CompositionEncoder> subtitleEncoder;
    int subtitleStream = -1;
    bool copySubtitles = false;              // picture subtitles: copied as they are, no encoder
    std::deque<PacketPtr> pendingSubtitles;  // encoded ahead (external files), written as time passes

    // Streams of the (single) input whose packets are copied: input stream, output stream.
    std::vector<std::pair<int, int>> copiedStreams;
    int64_t copiedEnd = 0;  // output time after the last copied packet, in microseconds

    int64_t inputOffset = 0;  // output time at which the current input starts (joining)

    std::function<void(int64_t outputTime)> onProgress;
    std::function<void(const std::string&)> onWarning;

    ~ConversionOutputs();
    // The output time written so far, in microseconds.
    int64_t EndTime() const;
    // Writes the pending subtitles that start before the given output time (all with INT64_MAX).
    void WritePendingSubtitles(int64_t upTo);
};

} // namespace Media
} // namespace Brenic
