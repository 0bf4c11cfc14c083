/*
 * Decides which folder the bus sockets live in and whether the process at the other end of a
 * connection may be talked to. PrivateSocketFolder picks a folder and has IsPrivateFolder check it
 * before use; PeerAllowed compares the user id the kernel gives for the peer with ExpectedPeerUid.
 * The tests' overrides sit in one atomic per checking end.
 */
#include "IPC/Bazaar/LocalAccess.h"

#include <QDir>
#include <QFile>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <glog/logging.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brenic {
namespace Bazaar {

namespace {
// Indexed by CheckingEnd; -1 means no override, which the wider signed type keeps apart from every
// user id.
std::atomic<long long> g_expectedUid[2] = {{-1}, {-1}};
} // namespace

bool IsPrivateFolder(const QString& path, uid_t uid)
{
    struct stat info {};
    // lstat looks at a link itself, so a link to a folder fails S_ISDIR. Mode 0750 fails too: 0750
    // & 077 is 050.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

QString PrivateSocketFolder()
{
    const uid_t uid = ::getuid();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) {
        const QString folder = QDir(QFile::decodeName(runtime)).absolutePath();
        if (IsPrivateFolder(folder, uid))
            return folder;
        LOG(WARNING) << "XDG_RUNTIME_DIR (" << runtime.constData()
                     << ") is not a private folder of this user; the bus uses its own folder";
    }
    const QString folder = QDir(QDir::tempPath()).absolutePath() + "/brenic-bazaar-" + QString::number(uid);
    const QByteArray native = QFile::encodeName(folder);
    // An existing folder is no error here, but in the shared temporary folder the name may belong
    // to another user, so the check below decides.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        LOG(ERROR) << "Can't make the bus folder " << folder.toStdString() << ": " << std::strerror(errno);
        return QString();
    }
    if (!IsPrivateFolder(folder, uid)) {
        LOG(ERROR) << "The bus folder " << folder.toStdString()
                   << " is not a folder of this user's that only the user can enter; the bus is not joined";
        return QString();
    }
    return folder;
}

bool PeerUid(int socketDescriptor, uid_t& uid)
{
    if (socketDescriptor < 0)
        return false;
    struct ucred credentials {};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials))
        return false;
    uid = credentials.uid;
    return true;
}

uid_t ExpectedPeerUid(CheckingEnd end)
{
    const long long forced = g_expectedUid[int(end)].load();
    return forced >= 0 ? uid_t(forced) : ::getuid();
}

void SetExpectedPeerUidForTest(CheckingEnd end, uid_t uid)
{
    g_expectedUid[int(end)] = (long long)uid;
}

void SetExpectedPeerUidForTest(uid_t uid)
{
    SetExpectedPeerUidForTest(CheckingEnd::Server, uid);
    SetExpectedPeerUidForTest(CheckingEnd::Client, uid);
}

void ResetExpectedPeerUidForTest()
{
    g_expectedUid[0] = -1;
    g_expectedUid[1] = -1;
}

bool PeerAllowed(int socketDescriptor, CheckingEnd end, uid_t* peerUid)
{
    uid_t uid = 0;
    // A peer whose user id can't be read is refused as well, and *peerUid then stays as the caller
    // set it.
    if (!PeerUid(socketDescriptor, uid))
        return false;
    if (peerUid)
        *peerUid = uid;
    return uid == ExpectedPeerUid(end);
}

} // namespace Bazaar
} // namespace Brenic
