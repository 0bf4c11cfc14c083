// One connection over a local (Unix domain) stream socket, driven by the event loop of the thread
// that owns it: what arrives is read into a buffer as it comes, and a write never waits (what the
// kernel does not take at once is kept and written, in order, as the peer drains the socket).
// Writes carry MSG_NOSIGNAL: a peer that has gone shows as a lost connection, never as SIGPIPE.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

class QSocketNotifier;
class QTimer;
struct sockaddr_un;

namespace Brenic {
namespace Core {

class LocalServer;

namespace Detail {
// The address of the socket file at the path; false when the path does not fit an address.
bool LocalAddress(const QByteArray& path, sockaddr_un& address);
} // namespace Detail

class LocalSocket : public QObject {
    Q_OBJECT
public:
    enum class State { Unconnected, Connecting, Connected };

    explicit LocalSocket(QObject* parent = nullptr);
    // Ends the connection as Abort does.
    ~LocalSocket() override;

    // Connects to the socket file at the path. The outcome may come before this returns: Connected,
    // or ErrorOccurred with the state back at Unconnected. While the server's queue of connections is
    // full the socket stays Connecting and tries again every few milliseconds, until it connects,
    // fails otherwise or is aborted (the caller bounds how long it waits).
    void ConnectToPath(const QString& path);
    // Waits at most msecs for a connection that is being made; true when connected.
    bool WaitForConnected(int msecs);
    // Waits at most msecs until every byte written has gone to the kernel; true when none is left.
    bool WaitForBytesWritten(int msecs);

    State GetState() const { return m_state; }
    bool IsConnected() const { return m_state == State::Connected; }
    // The connection's descriptor (for the peer's credentials), -1 when not connected.
    int Descriptor() const { return m_state == State::Connected ? m_fd : -1; }

    // What has been read and not yet taken. It stays readable after the connection ended.
    qint64 BytesAvailable() const { return qint64(m_readEnd - m_readPos); }
    qint64 Read(char* data, qint64 maxSize);
    QByteArray ReadAll();

    // Writes the bytes, or keeps what the kernel does not take at once and writes it later. False
    // when the socket is not connected. A connection found broken here ends (ErrorOccurred, then
    // Disconnected) before this returns; its bytes are lost like those a dead peer left unread.
    bool Write(const char* data, qint64 size);
    bool Write(const QByteArray& bytes) { return Write(bytes.constData(), bytes.size()); }
    // The bytes kept for writing.
    qint64 BytesToWrite() const { return qint64(m_writeBuffer.size()) - m_writePos; }

    // Ends the connection (or the attempt) at once: unwritten and unread bytes are dropped, and
    // nothing is emitted.
    void Abort();

signals:
    void Connected();
    // New bytes are there to read.
    void ReadyRead();
    // The peer closed the connection or it broke; emitted once, after the last ReadyRead.
    void Disconnected();
    // A connection could not be made, or broke (then Disconnected follows); the errno value.
    void ErrorOccurred(int error);

private:
    friend class LocalServer;
    // Takes over a connected descriptor (an accepted connection).
    void Adopt(int fd);
    void TryConnect();
    void BecomeConnected();
    void OnReadable();
    void OnWritable();
    // Sends from the data without waiting; the count sent, or -1 with errno set on a broken connection.
    qint64 SendNow(const char* data, qint64 size);
    // Ends a connection the kernel reported broken, and says so.
    void Fail(int error);
    void CloseDescriptor();

    State m_state = State::Unconnected;
    int m_fd = -1;
    QByteArray m_path;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    QTimer* m_retryTimer = nullptr;
    // The bytes read and not yet taken are those from m_readPos to m_readEnd; the storage stays, so
    // that a read does not allocate (nor clear) its room anew every time.
    std::vector<char> m_readBuffer;
    size_t m_readPos = 0;
    size_t m_readEnd = 0;
    QByteArray m_writeBuffer;
    int m_writePos = 0;
};

} // namespace Core
} // namespace Brenic
