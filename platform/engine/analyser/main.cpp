// reelsmith-analyse [--parent-pid <pid>]: the analysis helper. Reads requests from its standard
// input, one file at a time (media analysis with thumbnail and sound level, the subtitle streams
// of a subtitle file, or a DVD's title tables with its main title's analysis), and answers each on its standard output; ends at the end of its
// input or when its parent goes. Messages, FFmpeg's and libdvdread's among them, go to its standard
// error, which the application writes into its log; its standard output carries the replies alone.

#include "core/DescriptorIO.h"
#include "core/ParentWatch.h"
#include "engine/AnalysisWire.h"
#include "media/DvdReader.h"
#include "media/MediaProbe.h"

#include <glog/logging.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <unistd.h>

using namespace Brenic;

namespace {

// FFmpeg's warnings and errors, one line each, to our log (the application logs them at warning level).
void FfmpegToLog(void* avcl, int level, const char* fmt, va_list args)
{
    if (level > AV_LOG_WARNING)
        return;
    char line[1024];
    static int printPrefix = 1;
    av_log_format_line2(avcl, level, fmt, args, line, sizeof line, &printPrefix);
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    if (!text.empty())
        LOG(WARNING) << "ffmpeg: " << text;
}

// A DVD: its title tables (libdvdread on its IFO files) and its main title's first VOB file.
Core::Property AnalyseDvd(const AnalysisWire::Request& request)
{
    Media::DvdInfo dvd;
    std::string error;
    if (!Media::ReadDvd(request.path, dvd, error))
        return AnalysisWire::MakeDvdReply(nullptr, error, Media::ProbeResult());
    Media::ProbeResult mainTitle;
    if (dvd.vobFiles.empty())
        return AnalysisWire::MakeDvdReply(nullptr, "The main title has no VOB file", mainTitle);
    mainTitle = Media::ProbeMediaFile(dvd.vobFiles.front(), request.params);
    return AnalysisWire::MakeDvdReply(&dvd, std::string(), mainTitle);
}

// The answer to a request whose true answer would not fit in a frame: the file cannot be read.
Core::Property TooLarge(const AnalysisWire::Request& request)
{
    const std::string reason = "The file's description is too large to be read";
    if (request.kind == AnalysisWire::RequestKind::Media) {
        Media::ProbeResult result;
        result.outcome = Media::ProbeOutcome::CANNOT_OPEN;
        result.reason = reason;
        return AnalysisWire::MakeMediaReply(result);
    }
    if (request.kind == AnalysisWire::RequestKind::Dvd)
        return AnalysisWire::MakeDvdReply(nullptr, reason, Media::ProbeResult());
    return AnalysisWire::MakeSubtitlesReply({}, reason);
}

#ifdef REELSMITH_ANALYSIS_TEST_HOOKS
// Only in the tests' copy of the helper: files named so make it crash or hang, as a decoder fault would.
void TestHook(const ioPath& path)
{
    const std::string name = path.filename().utf8string();
    if (name.find("crash-the-analysis") != std::string::npos)
        std::raise(SIGSEGV);
    if (name.find("hang-the-analysis") != std::string::npos)
        for (;;)
            ::pause();
}

// And files named "flood-the-analysis..." get their true answer swollen by a hundred thousand
// tiny values, as a helper taken over by a fault could send.
void FloodHook(const ioPath& path, Core::Property& reply)
{
    if (path.filename().utf8string().find("flood-the-analysis") == std::string::npos)
        return;
    Core::Property flood("flood");
    for (int i = 0; i < 100000; ++i)
        flood.Add(Core::Property(""));
    reply.SetChild(flood);
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // Nothing but the replies is written there: what libraries print goes to the log.
    const int replies = Core::TakeStandardOutputForReplies();
    if (replies < 0)
        return 2;
    std::signal(SIGPIPE, SIG_IGN);
    FLAGS_logtostderr = true;
    FLAGS_log_prefix = false;
    google::InitGoogleLogging(argv[0]);
    const pid_t parent = Core::TakeParentPidArgument(argc, argv);
    if (argc != 1 || parent < 0) {
        LOG(ERROR) << "usage: reelsmith-analyse [--parent-pid <pid>]";
        return 2;
    }
    if (parent > 0 && !Core::EndWithParent(parent)) {
        LOG(ERROR) << "The program that started the analysis is gone";
        return 2;
    }
    av_log_set_callback(&FfmpegToLog);

    std::string header, body;
    while (Core::ReadExactly(STDIN_FILENO, header, 4)) {
        uint32_t length = 0;
        for (int i = 0; i < 4; ++i)
            length |= uint32_t(uint8_t(header[size_t(i)])) << (8 * i);
        if (length > AnalysisWire::MAX_FRAME_BYTES || !Core::ReadExactly(STDIN_FILENO, body, length))
            return 2;
        Core::Property property;
        AnalysisWire::Request request;
        if (!AnalysisWire::Decode(body, property) || !AnalysisWire::ReadRequest(property, request))
            return 2;
#ifdef REELSMITH_ANALYSIS_TEST_HOOKS
        TestHook(request.path);
#endif
        Core::Property reply;
        if (request.kind == AnalysisWire::RequestKind::Media) {
            reply = AnalysisWire::MakeMediaReply(Media::ProbeMediaFile(request.path, request.params));
        } else if (request.kind == AnalysisWire::RequestKind::Dvd) {
            reply = AnalyseDvd(request);
        } else {
            std::string error;
            const ClientAPI::ConstStreamInfoList streams = Media::ProbeSubtitleFile(request.path, error);
            reply = AnalysisWire::MakeSubtitlesReply(streams, error);
        }
        // Refused by the application past these limits; said as a failure of this file instead.
        if (!AnalysisWire::FitsInFrame(reply)) {
            LOG(WARNING) << "The description of " << request.path.utf8string() << " is too large to be sent";
            reply = TooLarge(request);
        }
#ifdef REELSMITH_ANALYSIS_TEST_HOOKS
        FloodHook(request.path, reply);
#endif
        if (!Core::WriteAll(replies, AnalysisWire::Frame(reply)))
            return 2;
    }
    return 0;
}
