/*
 * Starts one program at a time with posix_spawn and follows its two output pipes and its end
 * through Qt notifiers. Output is drained into buffers that the caller empties. Reap is where
 * every run's end is collected, whether it is noticed by the event loop, by WaitForFinished or by
 * the destructor. It reads the remaining output, closes the descriptors and then emits Finished.
 * Without an event loop running, only WaitForFinished moves things on.
 */
#include "core/ChildProcess.h"
#include "core/DescriptorIO.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Brenic {
namespace Core {

namespace {

// Without a process descriptor (an old kernel) the end is looked for this often.
constexpr int kExitPollMs = 20;

// The descriptor becomes readable when the process ends, so a notifier or poll can wait for it. On
// -1 the callers fall back to checking at intervals.
int OpenProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0) {
        ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
        return int(fd);
    }
#else
    (void)pid;
#endif
    return -1;
}

} // namespace

ChildProcess::ChildProcess(QObject* parent) : QObject(parent) {}

ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        // Blocking is acceptable here because SIGKILL cannot be caught or ignored. Reap still
        // emits Finished during this destruction.
        Reap(true);
    }
    CloseAll();
}

bool ChildProcess::Start(const QString& program, const QStringList& arguments, QString* error)
{
    if (m_pid > 0) {
        if (error)
            *error = QStringLiteral("A program is already running");
        return false;
    }
    // The buffers are cleared here and not at the end of a run, so output stays readable after
    // Finished until the next Start.
    CloseAll();
    m_outBuffer.clear();
    m_errBuffer.clear();

    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // Close-on-exec: no other child may hold these ends, or this child's end would go unseen.
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        // When only the second pipe failed, the first is open and must be closed; CloseDescriptor
        // skips entries that are still -1. The error text is taken before this, as close may
        // change errno.
        for (int* p : {out, err}) {
            CloseDescriptor(p[0]);
            CloseDescriptor(p[1]);
        }
        return false;
    }

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> args{path};
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a));
    // These pointers lead into the byte arrays of args, so args must be complete before this loop
    // and outlive the spawn.
    std::vector<char*> argv;
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // dup2 leaves descriptors 1 and 2 without close-on-exec, so they survive into the program
    // while the original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The program starts with no signal blocked and a broken pipe ending it, whatever this
    // process or the starting thread chose for themselves.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = -1;
    const int rc = ::posix_spawn(&pid, path.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop its write ends at once: while it held them, reading would never report
    // the end of the stream.
    CloseDescriptor(out[1]);
    CloseDescriptor(err[1]);
    // posix_spawn returns the error number itself, so rc is used and not errno.
    if (rc != 0) {
        CloseDescriptor(out[0]);
        CloseDescriptor(err[0]);
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(rc));
        return false;
    }

    m_pid = pid;
    m_out = out[0];
    m_err = err[0];
    ::fcntl(m_out, F_SETFL, ::fcntl(m_out, F_GETFL) | O_NONBLOCK);
    ::fcntl(m_err, F_SETFL, ::fcntl(m_err, F_GETFL) | O_NONBLOCK);
    m_outNotifier = new QSocketNotifier(m_out, QSocketNotifier::Read, this);
    connect(m_outNotifier, &QSocketNotifier::activated, this, &ChildProcess::OnOutput);
    m_errNotifier = new QSocketNotifier(m_err, QSocketNotifier::Read, this);
    connect(m_errNotifier, &QSocketNotifier::activated, this, &ChildProcess::OnError);
    // A child that has already ended still keeps its process id until it is reaped, so this cannot
    // pick up another process.
    m_pidfd = OpenProcessDescriptor(pid);
    if (m_pidfd >= 0) {
        m_exitNotifier = new QSocketNotifier(m_pidfd, QSocketNotifier::Read, this);
        connect(m_exitNotifier, &QSocketNotifier::activated, this, &ChildProcess::CheckExit);
    } else {
        m_exitPoll = new QTimer(this);
        connect(m_exitPoll, &QTimer::timeout, this, &ChildProcess::CheckExit);
        m_exitPoll->start(kExitPollMs);
    }
    return true;
}

void ChildProcess::Terminate()
{
    // Without this check, kill with a pid of -1 would signal every process this user may signal.
    // The end itself is reported later, through Reap.
    if (m_pid > 0)
        ::kill(m_pid, SIGTERM);
}

void ChildProcess::Kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
}

// Reads until the pipe is empty, its end is reached or an error occurs. The descriptor must be
// non-blocking, or the last read would stall the thread. At the end of the stream it stays open;
// CloseAll closes it.
void ChildProcess::Drain(int fd, QByteArray& into)
{
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof(buffer));
        if (n > 0) {
            into.append(buffer, int(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0) {
            // The end of the stream: stop watching, or the notifier would fire for ever.
            if (fd == m_out && m_outNotifier)
                m_outNotifier->setEnabled(false);
            if (fd == m_err && m_errNotifier)
                m_errNotifier->setEnabled(false);
        }
        return;
    }
}

void ChildProcess::OnOutput()
{
    if (m_out < 0)
        return;
    // Comparing sizes keeps the signal from being emitted when only the end of the stream was
    // seen.
    const int before = m_outBuffer.size();
    Drain(m_out, m_outBuffer);
    if (m_outBuffer.size() != before)
        emit ReadyReadStandardOutput();
}

void ChildProcess::OnError()
{
    if (m_err < 0)
        return;
    const int before = m_errBuffer.size();
    Drain(m_err, m_errBuffer);
    if (m_errBuffer.size() != before)
        emit ReadyReadStandardError();
}

QByteArray ChildProcess::ReadAllStandardOutput()
{
    QByteArray data;
    // Swapping with an empty array hands each byte out once.
    data.swap(m_outBuffer);
    return data;
}

QByteArray ChildProcess::ReadAllStandardError()
{
    QByteArray data;
    data.swap(m_errBuffer);
    return data;
}

// Returns false only while the child still runs. An exit with code 3 gives Finished(3, false), a
// death by SIGKILL gives Finished(9, true), and a failed waitpid gives Finished(0, true).
bool ChildProcess::Reap(bool block)
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    pid_t done;
    do
        done = ::waitpid(m_pid, &status, block ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done == 0)
        return false;
    int exitCode = 0;
    bool crashed = true;
    if (done == m_pid && WIFEXITED(status)) {
        exitCode = WEXITSTATUS(status);
        crashed = false;
    } else if (done == m_pid && WIFSIGNALED(status)) {
        exitCode = WTERMSIG(status);
    }
    // Cleared before any signal goes out: the id may be reused once reaped, and a nested Reap then
    // returns at its first check, so Finished comes once per run.
    m_pid = -1;
    // What it wrote before it ended is read before the end is told.
    OnOutput();
    OnError();
    // Closing comes before Finished so that a connected slot can call Start again.
    CloseAll();
    emit Finished(exitCode, crashed);
    return true;
}

void ChildProcess::CheckExit()
{
    Reap(false);
}

// Works without the event loop by polling the same descriptors. With 0 it checks once; with -1 it
// waits without limit. It also returns true when nothing was running.
bool ChildProcess::WaitForFinished(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (m_pid > 0) {
        if (Reap(false))
            return true;
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        std::vector<pollfd> fds;
        if (m_pidfd >= 0)
            fds.push_back({m_pidfd, POLLIN, 0});
        // A stream at its end has its notifier disabled and is left out, as poll would report its
        // hang-up immediately and this loop would spin.
        if (m_out >= 0 && m_outNotifier && m_outNotifier->isEnabled())
            fds.push_back({m_out, POLLIN, 0});
        if (m_err >= 0 && m_errNotifier && m_errNotifier->isEnabled())
            fds.push_back({m_err, POLLIN, 0});
        // With 5000 ms left the wait is 1000, or 20 without a process descriptor; with 7 ms left
        // it is 7 in both cases.
        int wait = left < 0 ? -1 : int(std::min<qint64>(left, 1000));
        if (m_pidfd < 0)
            wait = wait < 0 ? kExitPollMs : std::min(wait, kExitPollMs);
        const int ready = ::poll(fds.data(), nfds_t(fds.size()), wait);
        if (ready < 0 && errno != EINTR)
            return false;
        for (const pollfd& p : fds) {
            if (!(p.revents & (POLLIN | POLLHUP)))
                continue;
            if (p.fd == m_out)
                OnOutput();
            else if (p.fd == m_err)
                OnError();
        }
    }
    return true;
}

// Safe to repeat, as everything closed is reset to null or -1. Notifiers are disabled before their
// descriptors close, since a descriptor number can be reused. The output buffers are left alone.
void ChildProcess::CloseAll()
{
    // Deleted later: this may run inside one of their own signals.
    for (QSocketNotifier** notifier : {&m_outNotifier, &m_errNotifier, &m_exitNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (m_exitPoll) {
        m_exitPoll->stop();
        m_exitPoll->deleteLater();
        m_exitPoll = nullptr;
    }
    CloseDescriptor(m_out);
    CloseDescriptor(m_err);
    CloseDescriptor(m_pidfd);
}

} // namespace Core
} // namespace Brenic
