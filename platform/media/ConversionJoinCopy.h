// A join whose inputs' chosen streams already fit the output and each other (same codecs, picture,
// sound and codec headers): their packets are copied one input after the other into the one
// output, each part's time stamps continued from where the previous part ended.
#pragma once

#include "media/ConversionJob.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AVFormatContext;

namespace Brenic {
namespace Media {

class ConversionJoinCopy {
public:
    // Whether the inputs (open, stream information read) can be joined by copying their packets;
    // reason (optional) tells why not.
    static bool PartsFit(const std::vector<AVFormatContext*>& inputs, const std::vector<ConversionInput>& choices,
                         const OutputSettings& settings, std::string* reason = nullptr);
    // Opens the inputs (file protocol only) to decide; false when one cannot be opened.
    static bool PartsFit(const std::vector<ConversionInput>& choices, const OutputSettings& settings,
                         std::string* reason = nullptr);

    // Writes the job's inputs into its temporary output; the inputs must fit (PartsFit). Progress
    // is output time and expected output time in microseconds. Throws ConversionError.
    static void Run(const ConversionJob& job, const std::function<void(int64_t, int64_t)>& onProgress);
};

} // namespace Media
} // namespace Brenic
