// Whether an input's chosen streams already fit the output settings, so that a conversion may copy
// their packets instead of decoding and encoding them (the fast lossless mode).
#pragma once

#include "media/ConversionJob.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct AVFormatContext;

namespace Brenic {
namespace Media {

// Which of an input's chosen streams are copied as they are; the others are converted.
struct StreamCopyPlan {
    bool video = false;       // the chosen video stream
    std::vector<int> audio;   // the chosen audio streams (input indexes) that are copied
    bool subtitles = false;   // the chosen subtitle stream
    std::string reason;       // why the first stream that is converted cannot be copied

    bool Any() const { return video || !audio.empty(); }
    bool Copies(int audioStream) const { return std::find(audio.begin(), audio.end(), audioStream) != audio.end(); }
};

class ConversionRemuxDecision {
public:
    // Stream by stream: which of the chosen streams fit the output as they are (the same rules as
    // StreamsFit). A cut, a picture output or an unknown container copies nothing.
    static StreamCopyPlan PlanCopy(const AVFormatContext* input, const ConversionInput& choice,
                                   const OutputSettings& settings);
    // Opens the input (file protocol only); nothing is copied when it cannot be opened. bitrates
    // (optional) gets each copied stream's bit rate in bit/s: the file's figure, else measured over
    // the file's first packets (Matroska keeps none); 0 when not known.
    // readAheadBytes bounds the search for streams named by id that the input's opening did not
    // meet (OpenConversionInput); those not met are then not copied.
    static StreamCopyPlan PlanCopy(const ConversionInput& choice, const OutputSettings& settings,
                                   std::map<int, int64_t>* bitrates = nullptr, int64_t readAheadBytes = -1);
    // Whether the plan keeps the item's original quality as a user sees it: its picture is
    // copied, or, without a picture, every sound track.
    static bool KeepsOriginal(const ConversionInput& choice, const OutputSettings& settings, const StreamCopyPlan& plan);

    // The input must be open with its stream information read. reason (optional) tells why not.
    static bool StreamsFit(const AVFormatContext* input, const ConversionInput& choice, const OutputSettings& settings,
                           std::string* reason = nullptr);
    // Opens the input (file protocol only) to decide; false when it cannot be opened.
    static bool StreamsFit(const ConversionInput& choice, const OutputSettings& settings,
                           std::string* reason = nullptr);
};

} // namespace Media
} // namespace Brenic
