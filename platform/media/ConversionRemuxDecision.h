// Whether an input's chosen streams already fit the output settings, so that a conversion may copy
// their packets instead of decoding and encoding them (the fast lossless mode).
#pragma once

#include "media/ConversionJob.h"

#include <string>

struct AVFormatContext;

namespace Brenic {
namespace Media {

class ConversionRemuxDecision {
public:
    // The input must be open with its stream information read. reason (optional) tells why not.
    static bool StreamsFit(const AVFormatContext* input, const ConversionInput& choice, const OutputSettings& settings,
                           std::string* reason = nullptr);
    // Opens the input (file protocol only) to decide; false when it cannot be opened.
    static bool StreamsFit(const ConversionInput& choice, const OutputSettings& settings,
                           std::string* reason = nullptr);
};

} // namespace Media
} // namespace Brenic
