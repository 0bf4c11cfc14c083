/*
 * Moves bytes between a non-blocking Unix stream socket and two buffers as notifiers report it
 * ready. A connection starts in ConnectToPath, which tries through TryConnect, or in Adopt for an
 * accepted descriptor; both reach BecomeConnected, which creates the notifiers. OnReadable fills
 * m_readBuffer for Read and ReadAll, while Write sends directly if nothing is queued and otherwise
 * leaves bytes in m_writeBuffer for OnWritable. Endings go through CloseDescriptor, which keeps
 * the bytes already read; Abort drops those too.
 */
#include "core/LocalSocket.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace Brenic {
namespace Core {

namespace {
// How often a connection is tried again while the server's queue is full.
constexpr int kRetryMs = 5;
// What one read takes; a pass of the event loop reads at most kReadsPerPass of them, so that a peer
// that writes without pause cannot hold the thread.
constexpr size_t kReadChunk = 64 * 1024;
// With 64 KiB a read, one pass takes at most 1 MiB.
constexpr int kReadsPerPass = 16;
} // namespace

bool Detail::LocalAddress(const QByteArray& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    // One byte stays free for the terminating zero left by memset: a 108-byte sun_path takes 107
    // bytes of path. An empty path is refused because Linux reads a leading zero byte as an
    // abstract name, not a file.
    if (path.isEmpty() || size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

LocalSocket::LocalSocket(QObject* parent) : QObject(parent) {}

LocalSocket::~LocalSocket()
{
    Abort();
}

void LocalSocket::ConnectToPath(const QString& path)
{
    Abort();
    m_path = QFile::encodeName(path);
    sockaddr_un address;
    if (!Detail::LocalAddress(m_path, address)) {
        emit ErrorOccurred(ENAMETOOLONG);
        return;
    }
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_fd < 0) {
        emit ErrorOccurred(errno);
        return;
    }
    // Set before the call, since TryConnect does nothing in another state.
    m_state = State::Connecting;
    TryConnect();
}

// Called by ConnectToPath, the retry timer and WaitForConnected. On a full queue the descriptor
// stays open for the next try; on another error it is closed before the signal.
void LocalSocket::TryConnect()
{
    if (m_state != State::Connecting)
        return;
    sockaddr_un address;
    // The result needs no check: ConnectToPath has already refused a path that does not fit.
    Detail::LocalAddress(m_path, address);
    int result;
    do
        result = ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
    while (result != 0 && errno == EINTR);
    if (result == 0) {
        BecomeConnected();
        return;
    }
    const int error = errno;
    if (error == EAGAIN) {
        // The server's queue of connections is full; a local socket says so instead of waiting.
        if (!m_retryTimer) {
            m_retryTimer = new QTimer(this);
            m_retryTimer->setSingleShot(true);
            connect(m_retryTimer, &QTimer::timeout, this, &LocalSocket::TryConnect);
        }
        m_retryTimer->start(kRetryMs);
        return;
    }
    CloseDescriptor();
    emit ErrorOccurred(error);
}

// Ownership of the descriptor passes to the socket, which closes it in CloseDescriptor.
void LocalSocket::Adopt(int fd)
{
    Abort();
    m_fd = fd;
    BecomeConnected();
}

void LocalSocket::BecomeConnected()
{
    // WaitForConnected can succeed while a retry is still scheduled.
    if (m_retryTimer)
        m_retryTimer->stop();
    m_state = State::Connected;
    m_readNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &LocalSocket::OnReadable);
    m_writeNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Write, this);
    // A socket with room in its send buffer is writable all the time, so this notifier is on only
    // while bytes are queued; otherwise it would keep waking the event loop.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &LocalSocket::OnWritable);
    emit Connected();
}

bool LocalSocket::WaitForConnected(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    // The retry timer needs the event loop, which does not run here, so this loop sleeps and tries
    // itself. With msecs 12 the sleeps are about 5, 5 and 2 ms.
    while (m_state == State::Connecting && !deadline.hasExpired()) {
        const qint64 left = deadline.remainingTime();  // -1: no limit
        ::poll(nullptr, 0, int(left < 0 ? kRetryMs : qMin<qint64>(kRetryMs, left)));
        TryConnect();
    }
    return m_state == State::Connected;
}

bool LocalSocket::WaitForBytesWritten(int msecs)
{
    const QDeadlineTimer deadline(msecs);
    while (m_state == State::Connected && BytesToWrite() > 0 && !deadline.hasExpired()) {
        pollfd entry{m_fd, POLLOUT, 0};
        // poll also returns above zero for a broken connection; the send in OnWritable then fails,
        // the state changes and the loop ends.
        if (::poll(&entry, 1, int(deadline.remainingTime())) > 0)
            OnWritable();
    }
    return m_state == State::Connected && BytesToWrite() == 0;
}

qint64 LocalSocket::Read(char* data, qint64 maxSize)
{
    const qint64 count = qMin(maxSize, BytesAvailable());
    if (count <= 0)
        return 0;
    std::memcpy(data, m_readBuffer.data() + m_readPos, size_t(count));
    m_readPos += size_t(count);
    // An emptied buffer starts again at the front, which spares OnReadable the move.
    if (m_readPos == m_readEnd)
        m_readPos = m_readEnd = 0;
    return count;
}

QByteArray LocalSocket::ReadAll()
{
    QByteArray bytes(m_readBuffer.data() + m_readPos, int(m_readEnd - m_readPos));
    m_readPos = m_readEnd = 0;
    return bytes;
}

void LocalSocket::OnReadable()
{
    if (m_state != State::Connected)
        return;
    // Unread bytes move to the front to free the room behind them: positions 100 and 300 become 0
    // and 200. The ranges may overlap, hence memmove.
    if (m_readPos > 0) {
        std::memmove(m_readBuffer.data(), m_readBuffer.data() + m_readPos, m_readEnd - m_readPos);
        m_readEnd -= m_readPos;
        m_readPos = 0;
    }
    bool got = false;
    bool ended = false;
    int error = 0;
    for (int pass = 0; pass < kReadsPerPass; ++pass) {
        if (m_readBuffer.size() < m_readEnd + kReadChunk)
            m_readBuffer.resize(m_readEnd + kReadChunk);
        const ssize_t n = ::read(m_fd, m_readBuffer.data() + m_readEnd, kReadChunk);
        if (n > 0) {
            m_readEnd += size_t(n);
            got = true;
            if (size_t(n) < kReadChunk)
                break;  // drained for now
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // A read of 0 means the peer closed, which leaves error at 0 and leads to Disconnected
        // alone; a real error goes through Fail.
        ended = true;
        error = n < 0 ? errno : 0;
        break;
    }
    // Bytes that came before the end are announced first. The receiver may delete or abort the
    // socket, so both are checked before going on.
    const QPointer<LocalSocket> self(this);
    if (got)
        emit ReadyRead();
    if (!self || !ended || m_state != State::Connected)
        return;
    if (error != 0) {
        Fail(error);
        return;
    }
    CloseDescriptor();
    emit Disconnected();
}

// May stop early with a smaller count when the kernel's buffer is full. Callers read errno
// directly after a -1, so nothing may come between.
qint64 LocalSocket::SendNow(const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::send(m_fd, data + done, size_t(size - done), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            done += n;
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            return -1;
    }
    return done;
}

bool LocalSocket::Write(const char* data, qint64 size)
{
    if (m_state != State::Connected)
        return false;
    if (size <= 0)
        return true;
    qint64 done = 0;
    // Sending directly while older bytes are queued would put the new ones ahead of them. If the
    // kernel takes 60 of 100 bytes, the last 40 are queued.
    if (BytesToWrite() == 0) {
        done = SendNow(data, size);
        if (done < 0) {
            Fail(errno);
            // No member is touched after Fail, whose receivers may delete the socket.
            return true;
        }
        if (done == size)
            return true;
        m_writeBuffer.clear();
        m_writePos = 0;
    }
    m_writeBuffer.append(data + done, int(size - done));
    m_writeNotifier->setEnabled(true);
    return true;
}

void LocalSocket::OnWritable()
{
    if (m_state != State::Connected)
        return;
    const qint64 done = SendNow(m_writeBuffer.constData() + m_writePos, BytesToWrite());
    if (done < 0) {
        Fail(errno);
        return;
    }
    m_writePos += int(done);
    if (BytesToWrite() == 0) {
        m_writeBuffer.clear();
        m_writePos = 0;
        m_writeNotifier->setEnabled(false);
    } else if (m_writePos >= m_writeBuffer.size() / 2) {
        // The sent part is cut off only once it is at least half the buffer, so bytes are not
        // shifted after every small send. Of 1000 bytes, 400 sent stay in place; at 600 the other
        // 400 move to the front.
        m_writeBuffer.remove(0, m_writePos);
        m_writePos = 0;
    }
}

void LocalSocket::Fail(int error)
{
    // Closing comes before the signals, so an ErrorOccurred receiver finds the socket Unconnected.
    CloseDescriptor();
    const QPointer<LocalSocket> self(this);
    emit ErrorOccurred(error);
    if (self)
        emit Disconnected();
}

void LocalSocket::Abort()
{
    CloseDescriptor();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<char>().swap(m_readBuffer);
    m_readPos = m_readEnd = 0;
}

void LocalSocket::CloseDescriptor()
{
    if (m_retryTimer)
        m_retryTimer->stop();
    // The notifiers may be the ones whose signal is running: they go later, switched off at once.
    for (QSocketNotifier** notifier : {&m_readNotifier, &m_writeNotifier}) {
        if (*notifier) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
            *notifier = nullptr;
        }
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_state = State::Unconnected;
    // What was not written can no longer reach anyone.
    m_writeBuffer.clear();
    m_writePos = 0;
}

} // namespace Core
} // namespace Brenic
