// One whole conversion as the worker runs it: opens the inputs, sets up the outputs from the
// settings (or, in the fast lossless mode, copies the packets of the streams that fit them and
// converts the others alongside), runs every input through, and finishes the file. Failures are thrown as ConversionError.
#pragma once

#include "media/ConversionJob.h"
#include "media/ConversionRemuxDecision.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Brenic {
namespace Media {

class ConversionPipeline {
public:
    using ProgressHandler = std::function<void(int64_t outputTime, int64_t expectedDuration)>;
    using WarningHandler = std::function<void(const std::string&)>;

    ConversionPipeline(ConversionJob job, ProgressHandler onProgress, WarningHandler onWarning);

    // Writes job.temporaryOutputPath. Throws ConversionError.
    void Run();

private:
    void RunRemux();
    void RunTranscode();
    // A stabilisation's detection pass over each stabilised input, then the conversion that
    // steadies them; the motions files live in the job's private folder only as long as this runs.
    void RunStabilised();

    ConversionJob m_job;
    StreamCopyPlan m_copy;  // the streams a conversion copies instead of encoding them
    ProgressHandler m_onProgress;
    WarningHandler m_onWarning;
};

} // namespace Media
} // namespace Brenic
