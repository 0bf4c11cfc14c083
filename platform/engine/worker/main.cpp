// reelsmith-convert [--parent-pid <pid>] <job file>: runs one conversion job and reports in lines
// on stdout (and nothing else there: what libraries print goes to stderr). Exit code 0 ok, 1 ok with warnings, 2 failed. With a parent pid the worker ends when
// that parent goes.

#include "ConversionWorkerReporter.h"
#include "core/DescriptorIO.h"
#include "core/ParentWatch.h"

#include "core/Exception.h"
#include "media/ConversionError.h"
#include "media/ConversionJob.h"
#include "media/ConversionPipeline.h"

#include <glog/logging.h>

extern "C" {
#include <libavutil/log.h>
}

#include <csignal>
#include <cstdio>
#include <exception>

using namespace Brenic;

int main(int argc, char** argv)
{
    // Nothing but the report lines is written there: what libraries print goes to the log.
    const int lines = Core::TakeStandardOutputForReplies();
    std::FILE* const out = lines >= 0 ? ::fdopen(lines, "w") : nullptr;
    if (!out)
        return 2;
    // A full disk or a file size limit must fail the write (EFBIG), not kill the worker.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    FLAGS_logtostderr = true;
    google::InitGoogleLogging(argv[0]);
    av_log_set_level(AV_LOG_WARNING);  // FFmpeg's own messages go to stderr

    ConversionWorkerReporter reporter(out);
    const pid_t parent = Core::TakeParentPidArgument(argc, argv);
    if (argc != 2 || parent < 0) {
        reporter.Error(Proc::TE_INTERNAL_ERROR, "-", "usage: reelsmith-convert [--parent-pid <pid>] <job file>");
        return 2;
    }
    if (parent > 0 && !Core::EndWithParent(parent)) {
        reporter.Error(Proc::TE_OPERATION_ABORTED, "-", "The program that started the conversion is gone");
        return 2;
    }
    try {
        Media::ConversionJob job = Media::ConversionJob::LoadFromFile(ioPath(argv[1]));
        Media::ConversionPipeline pipeline(
            std::move(job),
            [&](int64_t time, int64_t expected) { reporter.Progress(time, expected); },
            [&](const std::string& text) {
                LOG(WARNING) << text;
                reporter.Warning(text);
            });
        pipeline.Run();
    } catch (const Media::ConversionError& e) {
        LOG(ERROR) << e.what();
        reporter.Error(e.GetCode(), e.GetCodecId(), e.what());
        return 2;
    } catch (const std::exception& e) {
        LOG(ERROR) << e.what();
        reporter.Error(Proc::TE_INTERNAL_ERROR, "-", e.what());
        return 2;
    }
    reporter.Done();
    return reporter.HadWarnings() ? 1 : 0;
}
