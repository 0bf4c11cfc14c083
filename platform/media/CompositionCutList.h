// The kept parts of an input and how source times map onto the output time line: the kept
// intervals follow one another without gaps.
#pragma once

#include "media/ConversionJob.h"

#include <cstdint>
#include <vector>

namespace Brenic {
namespace Media {

class CompositionCutList {
public:
    // Intervals in microseconds; they are sorted and merged. Empty keeps everything.
    explicit CompositionCutList(std::vector<KeptInterval> kept = {});

    bool KeepsAll() const { return m_kept.empty(); }
    // The output duration of a source of that duration.
    int64_t OutputDuration(int64_t sourceDuration) const;

    // Maps [start, end) of the source onto the output: returns false when nothing of it is kept;
    // otherwise keptStart/keptEnd is the kept part in source time (the first kept interval it
    // touches) and outputStart its output time.
    bool Map(int64_t start, int64_t end, int64_t& keptStart, int64_t& keptEnd, int64_t& outputStart) const;
    // The output time of a source time: the kept time before it (a time in a cut-away part maps
    // to where the next kept part starts).
    int64_t OutputTime(int64_t time) const;
    // Whether a source time lies past the last kept interval (reading can stop).
    bool IsPastEnd(int64_t time) const;

    const std::vector<KeptInterval>& Intervals() const { return m_kept; }

private:
    std::vector<KeptInterval> m_kept;
    std::vector<int64_t> m_offsets;  // output time at which each interval starts
};

} // namespace Media
} // namespace Brenic
