/*
 * Binds a Unix stream socket under a temporary name, renames it to its final path and turns the
 * kernel's queue of connections into LocalSocket objects. Once Listen has succeeded, the event
 * loop calls OnAcceptable, which appends to m_pending and emits NewConnection; the receiver takes
 * from that list with NextPendingConnection. A non-negative m_fd means listening, and m_notifier
 * and m_path are set and cleared along with it. Close undoes this, and also runs first in Listen
 * and in the destructor.
 */
#include "core/LocalServer.h"
#include "core/LocalSocket.h"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Brenic {
namespace Core {

namespace {
// Connections the kernel queues before connecting ones are told to try again.
constexpr int kBacklog = 50;
// Connections accepted in one pass of the event loop; the rest wait for the next.
constexpr int kAcceptsPerPass = 64;
// Out of descriptors or memory: accepting pauses this long instead of spinning on the queue.
constexpr int kAcceptPauseMs = 100;
} // namespace

LocalServer::LocalServer(QObject* parent) : QObject(parent) {}

LocalServer::~LocalServer()
{
    Close();
}

bool LocalServer::RemoveSocketFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    // A missing file counts as removed. A directory at the path makes unlink fail, lstat then
    // finds it, and the result is false.
    if (::unlink(native.constData()) == 0 || errno == ENOENT)
        return true;
    return ::lstat(native.constData(), &info) != 0;
}

bool LocalServer::Fail(const QString& what, int error)
{
    m_error = what + ": " + QString::fromLocal8Bit(std::strerror(error));
    return false;
}

bool LocalServer::Listen(const QString& path)
{
    Close();
    m_error.clear();
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address;
    if (!Detail::LocalAddress(native, address))
        return Fail("The path does not fit a socket address", ENAMETOOLONG);
    // Bound inside a folder of mode 0700, the socket file can be reached by nobody else before its
    // own mode is set; the rename then shows it at the path whole.
    QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath() + "/.listen-XXXXXX");
    // mkdtemp writes the chosen name into folder's own buffer, so the socket's temporary path can
    // be built only afterwards.
    if (!::mkdtemp(folder.data()))
        return Fail("Can't make a folder beside the socket", errno);
    const QByteArray temporary = folder + "/s";
    const auto removeFolder = [&] {
        ::unlink(temporary.constData());
        ::rmdir(folder.constData());
    };
    sockaddr_un bound;
    // This path can be too long although the final one fits: 17 bytes follow the parent folder, so
    // with a 108-byte sun_path a 95-byte folder gives 112.
    if (!Detail::LocalAddress(temporary, bound)) {
        removeFolder();
        return Fail("The path does not fit a socket address", ENAMETOOLONG);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        // Saved first, because the unlink and rmdir in removeFolder can change errno.
        const int error = errno;
        removeFolder();
        return Fail("Can't make a socket", error);
    }
    // The chain stops at the first failing call, so step and errno belong together. The rename
    // comes last: whoever finds the final path finds a socket already listening.
    const char* step = nullptr;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&bound), sizeof(bound)) != 0)
        step = "Can't bind the socket";
    else if (::listen(fd, kBacklog) != 0)
        step = "Can't listen on the socket";
    else if (::chmod(temporary.constData(), S_IRWXU) != 0)
        step = "Can't set the socket's access";
    else if (::rename(temporary.constData(), native.constData()) != 0)
        step = "Can't move the socket into place";
    if (step) {
        const int error = errno;
        ::close(fd);
        removeFolder();
        return Fail(step, error);
    }
    removeFolder();
    m_fd = fd;
    m_path = path;
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalServer::OnAcceptable);
    return true;
}

void LocalServer::OnAcceptable()
{
    bool accepted = false;
    for (int i = 0; i < kAcceptsPerPass && m_fd >= 0; ++i) {
        const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd >= 0) {
            auto* socket = new LocalSocket(this);
            socket->Adopt(fd);
            m_pending.append(socket);
            accepted = true;
            continue;
        }
        const int error = errno;
        // Only this one attempt failed; others may still be queued.
        if (error == EINTR || error == ECONNABORTED)
            continue;
        if (error == EMFILE || error == ENFILE || error == ENOBUFS || error == ENOMEM) {
            m_error = QString("Can't accept a connection: ") + QString::fromLocal8Bit(std::strerror(error));
            // The waiting connections would keep the notifier firing. It is also the timer's
            // context, so its destruction cancels the restart.
            m_notifier->setEnabled(false);
            QTimer::singleShot(kAcceptPauseMs, m_notifier, [notifier = m_notifier] { notifier->setEnabled(true); });
        }
        break;  // EAGAIN: nothing more waits
    }
    // One signal covers the whole pass, so a receiver should take connections until it gets null.
    if (accepted)
        emit NewConnection();
}

LocalSocket* LocalServer::NextPendingConnection()
{
    return m_pending.isEmpty() ? nullptr : m_pending.takeFirst();
}

void LocalServer::Close()
{
    for (LocalSocket* socket : m_pending)
        delete socket;
    m_pending.clear();
    if (m_fd < 0)
        return;
    // A NewConnection receiver may call Close while the notifier's signal is still running, hence
    // the deferred deletion.
    m_notifier->setEnabled(false);
    m_notifier->deleteLater();
    m_notifier = nullptr;
    ::close(m_fd);
    m_fd = -1;
    RemoveSocketFile(m_path);
    m_path.clear();
}

} // namespace Core
} // namespace Brenic
