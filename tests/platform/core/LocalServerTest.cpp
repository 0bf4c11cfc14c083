// A local socket server: the socket file appears with access for its user only whatever the umask,
// a process of another user is refused by it, a stale socket file is removed and listened over,
// closing removes the file but keeps the connections taken, a crowd of connections (more than the
// kernel queues) is accepted whole, and the peer's credentials are those of the connecting process.
#include "core/LocalServer.h"
#include "core/LocalSocket.h"
#include "support/CoreApp.h"
#include "support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <grp.h>
#include <memory>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using Brenic::Core::LocalServer;
using Brenic::Core::LocalSocket;
using Brenic::Test::WaitUntil;

namespace {

// The address starts zeroed and strncpy copies at most one byte less than sun_path holds, so the
// path always ends in a zero. A longer path would be cut short and name another file, so callers
// must pass short ones.
sockaddr_un Address(const QString& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(), sizeof(address.sun_path) - 1);
    return address;
}

class LocalServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Brenic::Test::CoreApp();
        ASSERT_TRUE(m_folder.isValid());
        m_path = m_folder.path() + "/socket";
    }
    QTemporaryDir m_folder;
    QString m_path;
};

} // namespace

TEST_F(LocalServerTest, TheSocketFileIsTheUsersAloneWhateverTheUmask)
{
    // A plain bind gives the file mode 0777 less the umask: 0777 under mask 0 and 0755 under 022.
    // Finding 0700 under all three masks shows that the result does not come from the umask. Each
    // round's server is destroyed before the next one listens at the same path.
    for (const mode_t mask : {mode_t(0), mode_t(022), mode_t(077)}) {
        // The umask belongs to the whole process, so it is put back straight after Listen, before
        // an assertion can leave the test early.
        const mode_t old = ::umask(mask);
        LocalServer server;
        const bool listening = server.Listen(m_path);
        ::umask(old);
        ASSERT_TRUE(listening) << server.ErrorString().toStdString();
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link leading to a socket would not pass
        // for one.
        ASSERT_EQ(::lstat(QFile::encodeName(m_path).constData(), &info), 0);
        EXPECT_TRUE(S_ISSOCK(info.st_mode));
        // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a
        // stray one of those fails the check too.
        EXPECT_EQ(info.st_mode & 07777, mode_t(0700)) << "umask " << mask;
        // Nothing of the making is left beside it.
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"socket"});
    }
}

TEST_F(LocalServerTest, AProcessOfAnotherUserCannotConnect)
{
    const passwd* nobody = ::getpwnam("nobody");
    // Only root may switch to another user. A "nobody" with uid 0 would be root again, whom file
    // modes do not stop.
    if (::geteuid() != 0 || !nobody || nobody->pw_uid == 0)
        GTEST_SKIP() << "needs root to run a process as another user";
    // A folder everyone may enter: the socket file's own mode must stop the other user.
    QTemporaryDir open(QDir::tempPath() + "/local-server-XXXXXX");
    // QTemporaryDir makes its folder with mode 0700, at which the other user's connect would
    // already fail with EACCES. Widening it to 0755 leaves the socket file as the only barrier.
    ASSERT_TRUE(open.isValid());
    ::chmod(QFile::encodeName(open.path()).constData(), 0755);
    const QString path = open.path() + "/socket";
    LocalServer server;
    ASSERT_TRUE(server.Listen(path)) << server.ErrorString().toStdString();
    // The address and the ids are worked out before the fork, so that the child needs only system
    // calls.
    const sockaddr_un address = Address(path);
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    // The child's exit code: 0 connected, 1 refused for want of access, 2 refused otherwise.
    const pid_t child = ::fork();
    if (child == 0) {
        // The order matters: once setuid has given up root, changing the groups or the gid would
        // fail. The extra groups are dropped so that none of root's can grant access. Each way out
        // of the child is _exit, so it never runs the destructors of the server and folder it
        // shares with the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            ::_exit(0);
        ::_exit(errno == EACCES ? 1 : 2);
    }
    int status = 0;
    // The kernel completes or refuses a local connect without the server calling accept, so
    // blocking here with no events running does not hold the child up.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "the other user's process reached the socket";
    EXPECT_TRUE(Brenic::Test::DeliverPosted());
    EXPECT_FALSE(server.HasPendingConnections());
}

TEST_F(LocalServerTest, AStaleSocketFileIsRemovedAndListenedOver)
{
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un address = Address(m_path);
        // bind alone creates the file; without a listen, connecting to it gives ECONNREFUSED.
        ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);  // the file stays, with no one behind it
    }
    LocalSocket refused;
    QSignalSpy errors(&refused, &LocalSocket::ErrorOccurred);
    refused.ConnectToPath(m_path);
    // No event runs between the call and this check, so the error must be emitted inside
    // ConnectToPath.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toInt(), ECONNREFUSED);

    EXPECT_TRUE(LocalServer::RemoveSocketFile(m_path));
    EXPECT_FALSE(QFileInfo::exists(m_path));
    EXPECT_TRUE(LocalServer::RemoveSocketFile(m_path)) << "nothing there is what was asked for";

    LocalServer server;
    ASSERT_TRUE(server.Listen(m_path)) << server.ErrorString().toStdString();
    LocalSocket client;
    client.ConnectToPath(m_path);
    // While the queue has room the kernel finishes the connect at once, so the client needs no
    // wait. The server's end appears only when it accepts, hence the wait below.
    EXPECT_TRUE(client.IsConnected());
    EXPECT_TRUE(WaitUntil([&] { return server.HasPendingConnections(); }));
}

TEST_F(LocalServerTest, ClosingRemovesTheFileAndKeepsTheConnectionsTaken)
{
    LocalServer server;
    ASSERT_TRUE(server.Listen(m_path));
    LocalSocket client;
    client.ConnectToPath(m_path);
    ASSERT_TRUE(WaitUntil([&] { return server.HasPendingConnections(); }));
    LocalSocket* taken = server.NextPendingConnection();
    ASSERT_TRUE(taken);
    // One client connected, so a second call gives null; the crowd test below ends its loop on
    // that.
    EXPECT_EQ(server.NextPendingConnection(), nullptr);
    server.Close();
    EXPECT_FALSE(server.IsListening());
    EXPECT_FALSE(QFileInfo::exists(m_path));
    ASSERT_TRUE(client.Write(QByteArray("still here")));
    // "still here" is 10 bytes, written after the server closed, so they travel over a connection
    // that outlived it.
    EXPECT_TRUE(WaitUntil([&] { return taken->BytesAvailable() == 10; }));
    EXPECT_EQ(taken->ReadAll(), QByteArray("still here"));
    LocalSocket late;
    QSignalSpy errors(&late, &LocalSocket::ErrorOccurred);
    late.ConnectToPath(m_path);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(LocalServerTest, MoreConnectionsThanTheKernelQueuesAreAllAccepted)
{
    LocalServer server;
    ASSERT_TRUE(server.Listen(m_path));
    std::vector<std::unique_ptr<LocalSocket>> taken;
    // Taking sockets until null comes back makes it unimportant whether the signal comes once for
    // each connection or once for several.
    QObject::connect(&server, &LocalServer::NewConnection, [&] {
        while (LocalSocket* socket = server.NextPendingConnection())
            taken.emplace_back(socket);
    });
    // All connect before the server's thread accepts any: the queue overflows, and the ones told to
    // try again connect as it drains.
    constexpr int count = 200;
    std::vector<std::unique_ptr<LocalSocket>> clients;
    int waited = 0;
    for (int i = 0; i < count; ++i) {
        clients.push_back(std::make_unique<LocalSocket>());
        clients.back()->ConnectToPath(m_path);
        // The comparison adds 1 for a socket still waiting for room in the queue and 0 for one
        // already connected.
        waited += clients.back()->GetState() == LocalSocket::State::Connecting;
    }
    EXPECT_GT(waited, 0) << "the queue never filled: the test shows less than it should";
    ASSERT_TRUE(WaitUntil([&] {
        return taken.size() == size_t(count) &&
               std::all_of(clients.begin(), clients.end(), [](const auto& c) { return c->IsConnected(); });
    }));
    // Each end reaches its own peer.
    for (int i = 0; i < count; ++i)
        ASSERT_TRUE(clients[size_t(i)]->Write(QByteArray::number(i)));
    // Clients that had to retry may be accepted out of turn, so taken[i] need not belong to
    // clients[i]. The test therefore compares the set of received texts, not pairs by index.
    ASSERT_TRUE(WaitUntil([&] {
        return std::all_of(taken.begin(), taken.end(), [](const auto& s) { return s->BytesAvailable() > 0; });
    }));
    QSet<QByteArray> seen;
    for (const auto& socket : taken)
        seen.insert(socket->ReadAll());
    // The clients sent the distinct texts "0" to "199" and a set drops repeats, so 200 entries
    // mean that no two sockets received the same text.
    EXPECT_EQ(seen.size(), count);
}

TEST_F(LocalServerTest, ThePeersCredentialsAreTheConnectingProcesss)
{
    LocalServer server;
    ASSERT_TRUE(server.Listen(m_path));
    LocalSocket client;
    client.ConnectToPath(m_path);
    ASSERT_TRUE(WaitUntil([&] { return server.HasPendingConnections(); }));
    std::unique_ptr<LocalSocket> taken(server.NextPendingConnection());
    // The accepted end reports the process that connected, and the client's end the one that
    // listened. Here both are this process, so one expectation fits both.
    for (const int fd : {taken->Descriptor(), client.Descriptor()}) {
        ucred credentials{};
        socklen_t size = sizeof(credentials);
        ASSERT_EQ(::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size), 0);
        EXPECT_EQ(credentials.pid, ::getpid());
        EXPECT_EQ(credentials.uid, ::getuid());
    }
}

TEST_F(LocalServerTest, APathTooLongForAnAddressIsRefusedAndLeavesNothing)
{
    LocalServer server;
    // The 120 letters alone exceed the 108 bytes of sun_path on Linux, however short the folder's
    // path is.
    EXPECT_FALSE(server.Listen(m_folder.path() + "/" + QString(120, 'y')));
    EXPECT_FALSE(server.IsListening());
    EXPECT_FALSE(server.ErrorString().isEmpty());
    // The System filter makes QDir list sockets too, so a leftover one would show.
    EXPECT_TRUE(QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}
