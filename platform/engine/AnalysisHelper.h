// One long-lived analysis helper process (reelsmith-analyse): started on the first request,
// asked one file at a time over its standard input and output, restarted after it crashed or
// took too long. What it writes to its standard error (FFmpeg's messages among them) goes to our
// log at warning level. Used by one thread at a time; Abort may come from any thread.
#pragma once

#include "core/Property.h"
#include "media/DvdReader.h"
#include "media/MediaProbe.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace Brenic {

class AnalysisHelper {
public:
    AnalysisHelper(std::string program, std::chrono::milliseconds timeout);
    // Ends the helper (closing its input lets it leave by itself; it is killed when it does not).
    ~AnalysisHelper();
    AnalysisHelper(const AnalysisHelper&) = delete;
    AnalysisHelper& operator=(const AnalysisHelper&) = delete;

    // Sends the request and waits for the reply. False, with failure saying why, when the helper
    // could not start, crashed, answered nonsense or ran out of time; the next call starts a new
    // one. subject names the file in the log lines.
    bool Call(const Core::Property& request, Core::Property& reply, const std::string& subject, std::string& failure);

    // A media file's analysis (streams, thumbnail, sound level); a helper that crashed or ran out
    // of time on it makes it CANNOT_OPEN with the reason.
    Media::ProbeResult ProbeMedia(const ioPath& path, const Media::ThumbnailParams& params);
    // The subtitle streams of a subtitle file; empty with the error when there are none.
    ClientAPI::ConstStreamInfoList ProbeSubtitles(const ioPath& path, std::string& error);

    // A DVD folder (VIDEO_TS or one that holds it): its title tables and the analysis of its main
    // title's first VOB file. False with error set when the tables cannot be read, the helper
    // crashed or ran out of time on them, or its answer does not hold up.
    bool ProbeDvd(const ioPath& folder, const Media::ThumbnailParams& params, Media::DvdInfo& dvd,
                  Media::ProbeResult& mainTitle, std::string& error);

    // Makes the call in progress fail at once and every later one too (shutting down).
    void Abort();

    void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    pid_t ProcessId() const { return m_pid; }

private:
    bool Start(std::string& failure);
    // Kills and reaps the process; describes how it ended.
    std::string Stop(bool kill);
    void LogErrorOutput(bool all);
    bool WriteRequest(const std::string& frame, std::string& failure);

    std::string m_program;
    std::atomic<std::chrono::milliseconds> m_timeout;
    pid_t m_pid = -1;
    int m_in = -1;    // its standard input
    int m_out = -1;   // its standard output
    int m_err = -1;   // its standard error
    int m_wake = -1;  // eventfd that Abort signals
    std::atomic<bool> m_aborted{false};
    std::string m_outBuffer;
    std::string m_errBuffer;
    std::string m_subject;
    int m_loggedLines = 0;
    int m_droppedLines = 0;
};

} // namespace Brenic
