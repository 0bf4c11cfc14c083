/*
 * Carries out an analysis as one framed exchange with a child process. The Probe methods build a
 * request and give it to Call, which starts the child when there is none, writes the frame and
 * then polls the child's output, its error stream and the wake eventfd until a reply, the
 * deadline, an abort or the end of the output. A child that fails during an exchange is ended by
 * Stop, which reaps it and sets m_pid to -1, the sign for the next Call to start a new one. The
 * calling thread owns the process state; Abort reaches it through m_aborted and m_wake.
 */
#include "engine/AnalysisHelper.h"

#include "engine/AnalysisWire.h"

#include "core/DescriptorIO.h"

#include <glog/logging.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace Brenic {

namespace {

// Lines of one file's analysis that reach the log; a damaged file can make FFmpeg say thousands.
constexpr int kLoggedLinesPerFile = 20;

// Reads what is there without blocking; false at the end of the stream.
bool ReadAvailable(int fd, std::string& buffer)
{
    // Loops until the pipe is drained, so fd must be non-blocking, as Start makes both pipes it
    // reads; on a blocking one the last read would hang.
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n > 0) {
            buffer.append(chunk, size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return true;
        return false;  // end, or an error that ends the stream as well
    }
}

// Turns a waitpid status into the end of a sentence that Call begins with "The analysis of this
// file": an exit with 3 gives "ended with exit code 3", a kill gives "crashed (Killed, signal 9)".
std::string DescribeEnd(int status)
{
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const char* name = ::strsignal(sig);
        return "crashed (" + std::string(name ? name : "signal") + ", signal " + std::to_string(sig) + ")";
    }
    if (WIFEXITED(status))
        return "ended with exit code " + std::to_string(WEXITSTATUS(status));
    return "ended";
}

} // namespace

AnalysisHelper::AnalysisHelper(std::string program, std::chrono::milliseconds timeout)
    : m_program(std::move(program)), m_timeout(timeout)
{
    // Non-blocking, so that Abort cannot stall in its write. If the eventfd could not be made,
    // poll ignores the negative descriptor and an abort is noticed at the start of the next Call.
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

AnalysisHelper::~AnalysisHelper()
{
    if (m_pid > 0)
        Stop(true);
    Core::CloseDescriptor(m_wake);
}

void AnalysisHelper::Abort()
{
    // The flag refuses later calls and the eventfd wakes the poll of the current one. Nothing
    // reads the eventfd back, so it stays readable for good; EAGAIN means its counter is full and
    // it is readable already.
    m_aborted = true;
    const uint64_t one = 1;
    if (m_wake >= 0 && ::write(m_wake, &one, sizeof(one)) < 0 && errno != EAGAIN)
        LOG(WARNING) << "Cannot interrupt an analysis helper: " << std::strerror(errno);
}

// Connects three pipes to the child's standard descriptors and keeps the opposite ends. On failure
// the pipes are closed and m_pid stays -1.
bool AnalysisHelper::Start(std::string& failure)
{
    // The -1 marks a pipe that was not made, so one cleanup loop serves whichever pipe2 call
    // failed.
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    // Close-on-exec: no other child (a conversion worker, another helper) may hold our pipe ends,
    // or the end of this helper would go unnoticed.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        failure = std::string("Cannot start the analysis helper: ") + std::strerror(errno);
        for (int* p : {in, out, err}) {
            Core::CloseDescriptor(p[0]);
            Core::CloseDescriptor(p[1]);
        }
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies that dup2 makes do not carry close-on-exec, so they stay open in the new program
    // as 0, 1 and 2 while the originals close.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Must be a named string: argv points into it until posix_spawn returns.
    const std::string parent = std::to_string(::getpid());
    std::vector<char*> argv{const_cast<char*>(m_program.c_str()), const_cast<char*>("--parent-pid"),
                            const_cast<char*>(parent.c_str()), nullptr};
    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, m_program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Our copies of the child's ends have to go: with out[1] still open here, the child's exit
    // would not show as the end of m_out.
    Core::CloseDescriptor(in[0]);
    Core::CloseDescriptor(out[1]);
    Core::CloseDescriptor(err[1]);
    // posix_spawn returns the error number instead of setting errno.
    if (rc != 0) {
        failure = "Cannot start the analysis helper " + m_program + ": " + std::strerror(rc);
        Core::CloseDescriptor(in[1]);
        Core::CloseDescriptor(out[0]);
        Core::CloseDescriptor(err[0]);
        return false;
    }
    m_pid = pid;
    m_in = in[1];
    m_out = out[0];
    m_err = err[0];
    ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_err, F_SETFL, ::fcntl(m_err, F_GETFL) | O_NONBLOCK);
    // Bytes left by an earlier process must not be taken for the start of this one's reply.
    m_outBuffer.clear();
    m_errBuffer.clear();
    return true;
}

// Needs a live m_pid: kill with -1 would signal every process we have the right to signal. With
// kill false it waits for as long as the child takes to leave after its input closes.
std::string AnalysisHelper::Stop(bool kill)
{
    Core::CloseDescriptor(m_in);
    if (kill)
        ::kill(m_pid, SIGKILL);
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(m_pid, &status, 0);
    while (done < 0 && errno == EINTR);
    // Comes after the wait, when the child's last words are in the pipe, and before the pipe is
    // closed.
    LogErrorOutput(true);
    Core::CloseDescriptor(m_out);
    Core::CloseDescriptor(m_err);
    m_pid = -1;
    m_outBuffer.clear();
    return done < 0 ? std::string("ended") : DescribeEnd(status);
}

// Logs the complete lines and keeps an unfinished one for the next read: "a\nb" logs "a" and keeps
// "b". With all set, "b" is logged too, as no more text will follow.
void AnalysisHelper::LogErrorOutput(bool all)
{
    if (m_err >= 0)
        ReadAvailable(m_err, m_errBuffer);
    size_t newline;
    while ((newline = m_errBuffer.find('\n')) != std::string::npos || (all && !m_errBuffer.empty())) {
        const std::string line = m_errBuffer.substr(0, newline);
        m_errBuffer.erase(0, newline == std::string::npos ? std::string::npos : newline + 1);
        if (line.empty())
            continue;
        // With 25 lines for one file, 20 are logged and 5 counted as dropped; Call reports that
        // number beside the reply.
        if (m_loggedLines++ < kLoggedLinesPerFile)
            LOG(WARNING) << "Analysis of " << m_subject << ": " << line;
        else
            ++m_droppedLines;
    }
}

// Writes the whole frame, going on after partial writes and interrupts.
bool AnalysisHelper::WriteRequest(const std::string& frame, std::string& failure)
{
    // A helper that is gone makes the write fail with EPIPE; the signal that comes with it is
    // kept from the process (blocked here, then taken off this thread).
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The mask belongs to this thread alone, so other threads keep their handling of SIGPIPE.
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    size_t done = 0;
    int err = 0;
    while (done < frame.size()) {
        const ssize_t n = ::write(m_in, frame.data() + done, frame.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = errno;
            break;
        }
        done += size_t(n);
    }
    if (err == EPIPE) {
        const timespec zero{0, 0};
        // Takes the pending signal off before the old mask comes back; otherwise unblocking would
        // deliver it, and its default action ends the process.
        while (sigtimedwait(&pipeSignal, nullptr, &zero) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (done < frame.size()) {
        failure = std::string("Cannot write to the analysis helper: ") + std::strerror(err);
        return false;
    }
    return true;
}

Media::ProbeResult AnalysisHelper::ProbeMedia(const ioPath& path, const Media::ThumbnailParams& params)
{
    AnalysisWire::Request request;
    request.kind = AnalysisWire::RequestKind::Media;
    request.path = path;
    request.params = params;
    Core::Property reply;
    Media::ProbeResult result;
    // Call writes its failure straight into result.reason, so the result returned here already
    // says why.
    if (!Call(AnalysisWire::MakeRequest(request), reply, path.utf8string(), result.reason))
        return result;
    return AnalysisWire::ReadMediaReply(reply, path);
}

ClientAPI::ConstStreamInfoList AnalysisHelper::ProbeSubtitles(const ioPath& path, std::string& error)
{
    AnalysisWire::Request request;
    request.kind = AnalysisWire::RequestKind::Subtitles;
    request.path = path;
    Core::Property reply;
    if (!Call(AnalysisWire::MakeRequest(request), reply, path.utf8string(), error))
        return {};
    return AnalysisWire::ReadSubtitlesReply(reply, path, error);
}

bool AnalysisHelper::ProbeDvd(const ioPath& folder, const Media::ThumbnailParams& params, Media::DvdInfo& dvd,
                              Media::ProbeResult& mainTitle, std::string& error)
{
    // Finding the folder only looks at names; the tables are read in the helper.
    const ioPath videoTs = Media::FindVideoTsFolder(folder);
    // Answered without a request, so no helper is started for a folder that is no DVD.
    if (videoTs.empty()) {
        error = "No VIDEO_TS folder";
        return false;
    }
    AnalysisWire::Request request;
    request.kind = AnalysisWire::RequestKind::Dvd;
    request.path = folder;
    request.params = params;
    Core::Property reply;
    if (!Call(AnalysisWire::MakeRequest(request), reply, folder.utf8string(), error))
        return false;
    // The folder found here goes along so that a reply about another folder is refused.
    return AnalysisWire::ReadDvdReply(reply, videoTs, dvd, mainTitle, error);
}

// One deadline covers the whole reply, however many pieces it comes in. A helper whose reply did
// not arrive is stopped rather than kept, because its late answer would be read as the reply to
// the next request.
bool AnalysisHelper::Call(const Core::Property& request, Core::Property& reply, const std::string& subject,
                          std::string& failure)
{
    m_subject = subject;
    m_loggedLines = 0;
    m_droppedLines = 0;
    if (m_aborted) {
        failure = "The analysis was stopped";
        return false;
    }
    const std::string frame = AnalysisWire::Frame(request);
    // A helper that ended while idle (killed from outside, say) is no fault of this file: one
    // new helper gets the request.
    bool written = false;
    // The second round runs just when the first write failed and Stop cleared m_pid, so it writes
    // to a new process. A failing Start ends the call at once.
    for (int attempt = 0; attempt < 2 && !written; ++attempt) {
        if (m_pid < 0 && !Start(failure))
            return false;
        written = WriteRequest(frame, failure);
        if (!written)
            Stop(true);
    }
    if (!written)
        return false;

    // Read once, so that the deadline and the message agree even if SetTimeout changes the value
    // meanwhile.
    const auto timeout = m_timeout.load();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            Stop(true);
            failure = "The analysis took longer than " + std::to_string(timeout.count() / 1000) + " s and was given up";
            LOG(WARNING) << "Analysis of " << subject << ": " << failure;
            return false;
        }
        pollfd fds[3] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}, {m_wake, POLLIN, 0}};
        // The cap of 1 << 30 ms, about 12 days, keeps the value inside an int; a longer wait goes
        // round the loop again.
        const int rc = ::poll(fds, 3, int(std::min<long long>(left.count(), 1 << 30)));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc < 0) {
            // The message is made before Stop, whose system calls may change errno.
            failure = std::string("Cannot wait for the analysis helper: ") + std::strerror(errno);
            Stop(true);
            return false;
        }
        // Looked at before the output, so an abort wins over a reply that arrives together with
        // it.
        if (fds[2].revents) {
            Stop(true);
            failure = "The analysis was stopped";
            return false;
        }
        if (fds[1].revents)
            LogErrorOutput(false);
        // poll also reports a hang-up here without being asked, which is how the end of the output
        // is noticed.
        if (fds[0].revents) {
            const bool open = ReadAvailable(m_out, m_outBuffer);
            // Positive is the length of a whole frame with its 4-byte prefix, 0 means more bytes
            // are needed, and negative means an impossible length. A body of 100 bytes gives 104,
            // and the 100 after the prefix are decoded.
            const long long size = AnalysisWire::FrameSize(m_outBuffer);
            if (size > 0) {
                Core::Property decoded;
                const bool ok = AnalysisWire::Decode(m_outBuffer.substr(4, size_t(size) - 4), decoded);
                m_outBuffer.erase(0, size_t(size));
                // Picks up messages written before the reply, so that they are logged under this
                // file's name and not the next one's.
                LogErrorOutput(false);
                if (m_droppedLines > 0)
                    LOG(WARNING) << "Analysis of " << subject << ": " << m_droppedLines << " more lines left out";
                // One request has one reply; bytes behind it mean the two sides are out of step,
                // and the helper is given up below.
                if (ok && m_outBuffer.empty()) {
                    reply = std::move(decoded);
                    return true;
                }
            }
            if (size != 0 || !open) {
                // Nonsense, or the end of its output: the helper crashed on this file.
                const std::string end = Stop(true);
                failure = size != 0 ? "The analysis gave no readable answer" : "The analysis of this file " + end;
                LOG(WARNING) << "Analysis of " << subject << ": " << failure;
                return false;
            }
        }
    }
}

} // namespace Brenic
