// A local socket's connection: bytes in order through partial reads and writes that the kernel
// only partly takes, the end of a connection after its last bytes, a peer that vanishes while
// bytes still wait to be written (whatever SIGPIPE's disposition), connections that cannot be
// made (no file, a stale file, a path too long), and a server whose queue is full (with the event
// loop running, and in a wait without it).
#include "core/LocalServer.h"
#include "core/LocalSocket.h"
#include "support/CoreApp.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using Brenic::Core::LocalServer;
using Brenic::Core::LocalSocket;
using Brenic::Test::WaitUntil;

namespace {

// Bytes that tell their own position, so that a reordered or lost piece shows.
QByteArray Pattern(int size, int seed = 0)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed + i / 251) & 0xFF);
    return bytes;
}

// More than a local socket's kernel buffers hold, so that writes are only partly taken.
constexpr int kLarge = 8 * 1024 * 1024;

class LocalSocketTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brenic::Test::CoreApp();
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.path() + "/socket";
        ASSERT_TRUE(m_server.Listen(m_path)) << m_server.ErrorString().toStdString();
    }
    // A connected pair: the client, and the server's end of it.
    void Connect()
    {
        m_client = std::make_unique<LocalSocket>();
        m_client->ConnectToPath(m_path);
        ASSERT_TRUE(m_client->IsConnected());
        ASSERT_TRUE(WaitUntil([&] { return m_server.HasPendingConnections(); }));
        m_peer.reset(m_server.NextPendingConnection());
        ASSERT_TRUE(m_peer && m_peer->IsConnected());
    }

    // A server at "full" that has not taken the connections it queued yet, with the shortest queue:
    // sockets connect until one finds the queue full and waits (m_waiting); the others are queued.
    void FillQueue()
    {
        const QString path = m_folder.path() + "/full";
        m_listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(::listen(m_listener, 0), 0);
        for (int i = 0; i < 16 && !m_waiting; ++i) {
            auto socket = std::make_unique<LocalSocket>();
            socket->ConnectToPath(path);
            if (socket->GetState() == LocalSocket::State::Connecting)
                m_waiting = std::move(socket);
            else
                m_queued.push_back(std::move(socket));
        }
        ASSERT_TRUE(m_waiting) << "the queue never filled";
    }
    void TearDown() override
    {
        m_waiting.reset();
        m_queued.clear();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    QTemporaryDir m_folder;
    QString m_path;
    LocalServer m_server;
    std::unique_ptr<LocalSocket> m_client;
    std::unique_ptr<LocalSocket> m_peer;
    int m_listener = -1;
    std::vector<std::unique_ptr<LocalSocket>> m_queued;
    std::unique_ptr<LocalSocket> m_waiting;
};

} // namespace

TEST_F(LocalSocketTest, BytesArriveWholeAndInOrderThroughPartialWritesAndSmallReads)
{
    Connect();
    // Three writes while the kernel is full: the first is partly taken, the rest wait behind it.
    const QByteArray first = Pattern(kLarge, 1), second = Pattern(1000, 2), third = Pattern(kLarge / 2, 3);
    ASSERT_TRUE(m_client->Write(first));
    EXPECT_GT(m_client->BytesToWrite(), 0) << "the kernel took more than it can hold: the test shows nothing";
    ASSERT_TRUE(m_client->Write(second));
    ASSERT_TRUE(m_client->Write(third));
    const QByteArray expected = first + second + third;

    QByteArray received;
    QObject::connect(m_peer.get(), &LocalSocket::ReadyRead, [&] {
        char chunk[777];
        // Takes only a little each time: the rest stays buffered, announced again with new bytes.
        const qint64 n = m_peer->Read(chunk, sizeof(chunk));
        received.append(chunk, int(n));
    });
    ASSERT_TRUE(WaitUntil([&] {
        char chunk[4096];
        while (received.size() >= 4096 && m_peer->BytesAvailable() > 0)
            received.append(chunk, int(m_peer->Read(chunk, sizeof(chunk))));
        return received.size() >= expected.size();
    }));
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(m_client->BytesToWrite(), 0);
}

TEST_F(LocalSocketTest, WaitingForBytesWrittenHandsEverythingToAReaderThatDrainsSlowly)
{
    Connect();
    const int fd = m_peer->Descriptor();
    QByteArray received;
    std::thread reader([&] {
        char chunk[3000];
        while (received.size() < kLarge) {
            const ssize_t n = ::read(fd, chunk, sizeof(chunk));
            if (n > 0)
                received.append(chunk, int(n));
            else if (!(n < 0 && (errno == EAGAIN || errno == EINTR)))
                break;
            else
                ::usleep(100);
        }
    });
    const QByteArray payload = Pattern(kLarge, 5);
    ASSERT_TRUE(m_client->Write(payload));
    EXPECT_TRUE(m_client->WaitForBytesWritten(60000));
    EXPECT_EQ(m_client->BytesToWrite(), 0);
    reader.join();
    EXPECT_TRUE(received == payload);
}

TEST_F(LocalSocketTest, TheLastBytesComeBeforeTheEndAndStayReadableAfterIt)
{
    Connect();
    QSignalSpy ended(m_client.get(), &LocalSocket::Disconnected);
    QSignalSpy errors(m_client.get(), &LocalSocket::ErrorOccurred);
    QByteArray readWhenEnded;
    bool readyBeforeEnd = false;
    QObject::connect(m_client.get(), &LocalSocket::ReadyRead, [&] { readyBeforeEnd = ended.isEmpty(); });
    QObject::connect(m_client.get(), &LocalSocket::Disconnected, [&] { readWhenEnded = m_client->ReadAll(); });
    ASSERT_TRUE(m_peer->Write(QByteArray("last words")));
    m_peer->Abort();
    ASSERT_TRUE(WaitUntil([&] { return !ended.isEmpty(); }));
    EXPECT_TRUE(readyBeforeEnd);
    EXPECT_EQ(readWhenEnded, QByteArray("last words"));
    EXPECT_EQ(m_client->GetState(), LocalSocket::State::Unconnected);
    EXPECT_TRUE(errors.isEmpty()) << "a peer that closed is an end, not an error";
    EXPECT_TRUE(Brenic::Test::DeliverPosted());
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(m_client->Write(QByteArray("late")));
}

// The program ignores SIGPIPE, but the socket must not depend on it: the case runs under both.
class LocalSocketVanishingPeer : public LocalSocketTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        struct sigaction wanted {};
        wanted.sa_handler = GetParam() ? SIG_IGN : SIG_DFL;
        ::sigaction(SIGPIPE, &wanted, &m_savedPipe);
        LocalSocketTest::SetUp();
    }
    void TearDown() override
    {
        LocalSocketTest::TearDown();
        ::sigaction(SIGPIPE, &m_savedPipe, nullptr);
    }

    struct sigaction m_savedPipe {};
};

TEST_P(LocalSocketVanishingPeer, APeerThatVanishesWhileBytesWaitEndsTheConnectionOnce)
{
    Connect();
    QSignalSpy ended(m_client.get(), &LocalSocket::Disconnected);
    QSignalSpy errors(m_client.get(), &LocalSocket::ErrorOccurred);
    ASSERT_TRUE(m_client->Write(Pattern(kLarge)));
    ASSERT_GT(m_client->BytesToWrite(), 0);
    // The peer reads a little, then goes with the rest unread.
    char chunk[1000];
    ASSERT_TRUE(WaitUntil([&] { return m_peer->Read(chunk, sizeof(chunk)) > 0; }));
    m_peer->Abort();
    ASSERT_TRUE(WaitUntil([&] { return !ended.isEmpty(); }));
    // Seen by the reading side first it is an end; by the writing side, a broken connection.
    EXPECT_LE(errors.size(), 1);
    if (!errors.isEmpty()) {
        const int error = errors.first().first().toInt();
        EXPECT_TRUE(error == EPIPE || error == ECONNRESET) << std::strerror(error);
    }
    EXPECT_EQ(m_client->BytesToWrite(), 0) << "bytes for a peer that is gone are kept";
    EXPECT_FALSE(m_client->IsConnected());
    EXPECT_TRUE(Brenic::Test::DeliverPosted());
    EXPECT_EQ(ended.size(), 1);
}

TEST_P(LocalSocketVanishingPeer, AWriteThatFindsThePeerGoneEndsTheConnectionBeforeItReturns)
{
    Connect();
    QSignalSpy ended(m_client.get(), &LocalSocket::Disconnected);
    m_peer->Abort();
    // No event has run since the peer went: the write itself finds out.
    EXPECT_TRUE(m_client->Write(QByteArray("into the void")));
    EXPECT_EQ(ended.size(), 1);
    EXPECT_FALSE(m_client->IsConnected());
    EXPECT_FALSE(m_client->Write(QByteArray("again")));
    EXPECT_TRUE(Brenic::Test::DeliverPosted());
    EXPECT_EQ(ended.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(SigPipe, LocalSocketVanishingPeer, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Ignored" : "Default";
                         });

TEST_F(LocalSocketTest, ConnectionsThatCannotBeMadeSayWhyAndLeaveTheSocketUnconnected)
{
    // A socket file whose server ended without removing it.
    const QString stale = m_folder.path() + "/stale";
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(stale).constData(), sizeof(address.sun_path) - 1);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    const struct {
        QString path;
        int error;
    } cases[] = {
        {m_folder.path() + "/missing", ENOENT},
        {stale, ECONNREFUSED},
        {m_folder.path() + "/" + QString(120, 'x'), ENAMETOOLONG},
    };
    for (const auto& c : cases) {
        LocalSocket socket;
        QSignalSpy errors(&socket, &LocalSocket::ErrorOccurred);
        QSignalSpy connected(&socket, &LocalSocket::Connected);
        socket.ConnectToPath(c.path);
        ASSERT_EQ(errors.size(), 1) << c.path.toStdString();
        EXPECT_EQ(errors.first().first().toInt(), c.error) << c.path.toStdString();
        EXPECT_TRUE(connected.isEmpty());
        EXPECT_EQ(socket.GetState(), LocalSocket::State::Unconnected);
        EXPECT_FALSE(socket.WaitForConnected(0));
        EXPECT_FALSE(socket.Write(QByteArray("x")));
    }
}

TEST_F(LocalSocketTest, AConnectionToAFullQueueWaitsAndIsMadeOnceTheServerTakesOne)
{
    FillQueue();
    if (HasFatalFailure())
        return;
    const int listener = m_listener;
    std::unique_ptr<LocalSocket>& waiting = m_waiting;
    QSignalSpy connected(waiting.get(), &LocalSocket::Connected);
    QSignalSpy errors(waiting.get(), &LocalSocket::ErrorOccurred);
    EXPECT_TRUE(Brenic::Test::DeliverPosted());
    EXPECT_EQ(waiting->GetState(), LocalSocket::State::Connecting) << "it went on while the queue was full";
    const int taken = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(taken, 0);
    ASSERT_TRUE(WaitUntil([&] { return !connected.isEmpty() || !errors.isEmpty(); }));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(waiting->IsConnected());
    ::close(taken);
}

TEST_F(LocalSocketTest, WaitingForAConnectionToAFullQueueReturnsOnceAnotherThreadTakesOne)
{
    FillQueue();
    if (HasFatalFailure())
        return;
    const int listener = m_listener;
    std::unique_ptr<LocalSocket>& waiting = m_waiting;
    const std::vector<std::unique_ptr<LocalSocket>>& queued = m_queued;
    // The server drains its queue on a thread of its own while this one waits without an event loop.
    std::vector<int> taken;
    std::thread server([&] {
        for (size_t i = 0; i < queued.size() + 1; ++i) {
            const int fd = ::accept(listener, nullptr, nullptr);
            if (fd < 0)
                break;
            taken.push_back(fd);
        }
    });
    EXPECT_TRUE(waiting->WaitForConnected(60000));
    ::shutdown(listener, SHUT_RDWR);  // a server thread still in accept returns
    server.join();
    for (const int fd : taken)
        ::close(fd);
}
