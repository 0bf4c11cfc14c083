// Members of one bus in processes of their own: the election of one server, the member lists, messages
// with their results, the re-election after the host is killed, a client written from the byte layout
// alone, and the connections the server refuses.
#include "IPC/Bazaar/LocalAccess.h"
#include "IPC/Bazaar/Wire.h"
#include "app/IPC/Bazaar/RawWire.h"
#include "app/IPC/Bazaar/PeerProcess.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using Brenic::Test::WaitUntil;

namespace {

// A client that speaks the bus from its byte layout alone.
class RawClient {
public:
    // Retrying, it tries again until a connection is made (for a server that comes and goes).
    explicit RawClient(const QString& path, bool retrying = false)
    {
        QObject::connect(&m_socket, &QLocalSocket::readyRead, [this] {
            const QByteArray bytes = m_socket.readAll();
            m_stream.append(bytes.constData(), size_t(bytes.size()));
            RawWire::Parsed packet;
            while (RawWire::TakePacket(m_stream, packet))
                m_packets.push_back(packet);
        });
        if (retrying) {
            EXPECT_TRUE(WaitUntil([&] {
                m_socket.abort();
                m_socket.connectToServer(path);
                return m_socket.waitForConnected(1000);
            }));
            return;
        }
        m_socket.connectToServer(path);
        EXPECT_TRUE(m_socket.waitForConnected(5000));
    }
    void Write(const RawWire::Bytes& bytes)
    {
        m_socket.write(bytes.data(), qint64(bytes.size()));
        m_socket.flush();
    }
    void Hello(const RawWire::Bytes& name)
    {
        Write(RawWire::Packet("raw-context", "MESSAGE", RawWire::MessageBody(0, "", name)));
    }
    bool WaitPacket(const RawWire::Bytes& command, RawWire::Parsed* found = nullptr)
    {
        return WaitUntil([&] {
            for (size_t i = 0; i < m_packets.size(); ++i)
                if (m_packets[i].command == command) {
                    if (found)
                        *found = m_packets[i];
                    m_packets.erase(m_packets.begin() + long(i));
                    return true;
                }
            return false;
        });
    }
    bool WaitClosed()
    {
        return WaitUntil([&] { return m_socket.state() == QLocalSocket::UnconnectedState; });
    }
    bool Connected() const { return m_socket.state() == QLocalSocket::ConnectedState; }
    size_t PacketCount() const { return m_packets.size(); }

private:
    QLocalSocket m_socket;
    RawWire::Bytes m_stream;
    std::vector<RawWire::Parsed> m_packets;
};

class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_runtime.isValid());
        ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        m_context = "test-bus-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }
    QString Path() const { return Brenic::Bazaar::SocketPathFor(m_context); }

    QTemporaryDir m_runtime;
    QByteArray m_savedRuntime;
    QString m_context;
};

RawWire::Bytes Str(const char* text)
{
    return RawWire::Bytes(text);
}

} // namespace

TEST_F(BusTest, ThreePeersElectOneServerTalkAndElectAnotherWhenTheHostIsKilled)
{
    auto a = std::make_unique<Peer>(m_context, "alpha");
    ASSERT_TRUE(a->WaitFor("HOSTING"));
    ASSERT_TRUE(a->WaitFor("JOINED alpha"));
    Peer b(m_context, "beta");
    Peer c(m_context, "gamma");
    for (Peer* peer : {a.get(), &b, &c})
        ASSERT_TRUE(peer->WaitMembers("alpha,beta,gamma")) << peer->Name().toStdString();
    EXPECT_FALSE(b.Saw("HOSTING"));
    EXPECT_FALSE(c.Saw("HOSTING"));
    EXPECT_TRUE(b.Saw("JOINED alpha") && b.Saw("JOINED beta"));

    // To one member: delivered with the sender's name, answered "OK".
    a->Send("say beta hello there");
    ASSERT_TRUE(b.WaitFor("MESSAGE alpha hello there"));
    ASSERT_TRUE(a->WaitFor("RESULT 1 OK"));
    EXPECT_FALSE(c.Saw("MESSAGE alpha hello there"));
    // To all: everyone, the sender included, gets it; the sender gets one result per member.
    c.Send("say * to everyone");
    for (Peer* peer : {a.get(), &b, &c})
        ASSERT_TRUE(peer->WaitFor("MESSAGE gamma to everyone"));
    ASSERT_TRUE(WaitUntil([&] { return c.Count("RESULT 1 OK") == 3; }));
    c.Send("wait-sent 5000");
    ASSERT_TRUE(c.WaitFor("SENT true"));
    // To nobody.
    b.Send("say nobody-here ping");
    ASSERT_TRUE(b.WaitFor("RESULT 1 NO RECIPIENT"));

    QElapsedTimer reelection;
    reelection.start();
    a->Kill();
    for (Peer* peer : {&b, &c})
        ASSERT_TRUE(peer->WaitMembers("beta,gamma")) << peer->Name().toStdString();
    std::cout << "re-elected in " << reelection.elapsed() << " ms" << std::endl;
    EXPECT_EQ(b.Count("HOSTING") + c.Count("HOSTING"), 1);
    EXPECT_TRUE(b.Saw("QUIT alpha"));
    EXPECT_TRUE(c.Saw("QUIT alpha"));
    b.Send("say gamma after the election");
    ASSERT_TRUE(c.WaitFor("MESSAGE beta after the election"));
    ASSERT_TRUE(b.WaitFor("RESULT 2 OK"));

    // The dead host's place can be taken again by a newcomer, which joins the new server.
    Peer d(m_context, "alpha");
    ASSERT_TRUE(d.WaitMembers("alpha,beta,gamma"));
    EXPECT_FALSE(d.Saw("HOSTING"));
}

TEST_F(BusTest, AClientWrittenFromTheByteLayoutTalksToTheServer)
{
    Peer host(m_context, "host");
    ASSERT_TRUE(host.WaitFor("HOSTING"));
    ASSERT_TRUE(host.WaitMembers("host"));

    RawClient raw(Path());
    raw.Hello("raw");
    RawWire::Parsed status;
    ASSERT_TRUE(raw.WaitPacket("STATUS", &status));
    EXPECT_EQ(status.context, Str(m_context.toUtf8().constData()));
    EXPECT_EQ(RawWire::StatusNames(status.body), (std::vector<RawWire::Bytes>{"host", "raw"}));
    ASSERT_TRUE(host.WaitFor("JOINED raw"));

    raw.Write(RawWire::Packet("raw-context", "MESSAGE", RawWire::MessageBody(5, "host", "ping")));
    ASSERT_TRUE(host.WaitFor("MESSAGE raw ping"));
    RawWire::Parsed result;
    ASSERT_TRUE(raw.WaitPacket("RESULT", &result));
    EXPECT_EQ(result.body, RawWire::Le(5, 8) + RawWire::Sized("OK") + RawWire::Le(0, 4));

    host.Send("say raw pong");
    RawWire::Parsed message;
    ASSERT_TRUE(raw.WaitPacket("MESSAGE", &message));
    EXPECT_EQ(message.body, RawWire::MessageBody(0, "host", "pong"));
    ASSERT_TRUE(host.WaitFor("RESULT 1 OK"));
}

TEST_F(BusTest, OversizedTruncatedAndBadGreetingsCloseOnlyThatConnection)
{
    Peer host(m_context, "host", {"--stall-ms", "500"});
    ASSERT_TRUE(host.WaitFor("HOSTING"));
    Peer other(m_context, "other");
    ASSERT_TRUE(other.WaitMembers("host,other"));

    {
        RawClient big(Path());
        big.Hello("big");
        ASSERT_TRUE(big.WaitPacket("STATUS"));
        // A header of 5000 bytes, then a body size of 2 MiB: each closes the connection.
        big.Write(RawWire::kSignature + RawWire::Le(5000, 4) + RawWire::Bytes(2, '\0') + RawWire::Bytes(5000, 'x'));
        EXPECT_TRUE(big.WaitClosed());
    }
    {
        RawClient big(Path());
        big.Hello("big");
        ASSERT_TRUE(big.WaitPacket("STATUS"));
        const RawWire::Bytes header = RawWire::Sized("c") + RawWire::Sized("MESSAGE") + RawWire::Le(2 << 20, 4) +
                                      RawWire::Bytes(2, '\0');
        big.Write(RawWire::kSignature + RawWire::Le(header.size(), 4) + RawWire::Le(RawWire::Crc(header), 2) + header);
        EXPECT_TRUE(big.WaitClosed());
    }
    {
        // Half a packet and then nothing.
        RawClient cut(Path());
        cut.Hello("cut");
        ASSERT_TRUE(cut.WaitPacket("STATUS"));
        const RawWire::Bytes packet = RawWire::Packet("c", "MESSAGE", RawWire::MessageBody(1, "host", "never whole"));
        cut.Write(packet.substr(0, packet.size() / 2));
        EXPECT_TRUE(cut.WaitClosed());
    }
    {
        // A greeting cut short, a greeting that is not a message, one without a name.
        RawClient silent(Path());
        silent.Write(RawWire::Packet("c", "MESSAGE", RawWire::MessageBody(0, "", "silent")).substr(0, 40));
        RawClient status(Path());
        status.Write(RawWire::Packet("c", "STATUS", RawWire::Le(1, 4) + RawWire::Sized("x")));
        RawClient nameless(Path());
        nameless.Hello("");
        EXPECT_TRUE(silent.WaitClosed());
        EXPECT_TRUE(status.WaitClosed());
        EXPECT_TRUE(nameless.WaitClosed());
        EXPECT_EQ(status.PacketCount(), 0u);
    }
    // Nothing else was disturbed: the members are as before and still talk.
    ASSERT_TRUE(other.WaitMembers("host,other"));
    other.Send("say host still here");
    ASSERT_TRUE(host.WaitFor("MESSAGE other still here"));
    ASSERT_TRUE(other.WaitFor("RESULT 1 OK"));
    EXPECT_FALSE(host.Saw("MESSAGE cut never whole"));
    EXPECT_TRUE(host.Running());
}

TEST_F(BusTest, APeerOfAnotherUserIdIsRefusedAtBothEnds)
{
    const QString otherUid = QString::number(::getuid() + 1);
    {
        // A server that expects another user id refuses this process's client before any STATUS. (It
        // refuses its own process's client too, which makes it host again and again: the raw client
        // connects to whichever of its servers listens.)
        Peer host(m_context, "host", {"--server-expects-uid", otherUid});
        ASSERT_TRUE(host.WaitFor("HOSTING"));
        RawClient raw(Path(), true);
        raw.Hello("raw");
        EXPECT_TRUE(raw.WaitClosed());
        EXPECT_EQ(raw.PacketCount(), 0u);
        EXPECT_FALSE(host.Saw("JOINED raw"));
    }
    {
        // A client that expects another user id refuses the server it reaches and never becomes a member.
        Peer host(m_context, "host");
        ASSERT_TRUE(host.WaitMembers("host"));
        Peer wary(m_context, "wary", {"--client-expects-uid", otherUid});
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 1500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(host.Saw("JOINED wary"));
        EXPECT_FALSE(wary.Saw("JOINED host"));
        EXPECT_TRUE(host.WaitMembers("host"));
    }
}

// The credentials check reads the real peer: a process of the user "nobody" connecting to a socket is
// seen as that user and refused; and it cannot even reach the bus's own socket, whose folder only the
// bus's user may enter.
TEST_F(BusTest, AProcessOfTheUserNobodyIsSeenAsSuchAndCannotReachTheBus)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody || nobody->pw_uid == 0)
        GTEST_SKIP() << "no unprivileged user \"nobody\"";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;

    // A child as "nobody" connects to the path; its exit code tells whether the connection was made.
    const auto connectAsNobody = [&](const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
                ::_exit(3);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, native.constData(), sizeof(address.sun_path) - 1);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
                ::_exit(1);
            ::sleep(2);
            ::_exit(0);
        }
        return child;
    };

    QTemporaryDir open(QDir::tempPath() + "/bus-open-XXXXXX");
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    QLocalServer server;
    server.setSocketOptions(QLocalServer::WorldAccessOption);
    ASSERT_TRUE(server.listen(open.path() + "/socket"));
    const pid_t child = connectAsNobody(open.path() + "/socket");
    ASSERT_TRUE(server.waitForNewConnection(10000));
    QLocalSocket* socket = server.nextPendingConnection();
    uid_t peer = 0;
    ASSERT_TRUE(Brenic::Bazaar::PeerUid(int(socket->socketDescriptor()), peer));
    EXPECT_EQ(peer, uid);
    EXPECT_FALSE(Brenic::Bazaar::PeerAllowed(int(socket->socketDescriptor()), Brenic::Bazaar::CheckingEnd::Server));
    int status = 0;
    ::waitpid(child, &status, 0);

    Peer host(m_context, "host");
    ASSERT_TRUE(host.WaitFor("HOSTING"));
    const pid_t outsider = connectAsNobody(Path());
    ::waitpid(outsider, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the process of another user reached the bus socket";
}
