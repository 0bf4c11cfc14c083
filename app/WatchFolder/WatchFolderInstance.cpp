/*
 * Lets one process hold a local socket on which other starts of the program can leave a request.
 * Listen() and AskToShow() both derive the socket's path from the lock file, so they meet only
 * when they use the same lock and see the same environment. A request is one JSON object with no
 * length header: the sender writes it and disconnects, and OnConnection() collects the bytes and
 * parses them at the disconnect. A request it accepts comes out as ShowRequested. Nothing is sent
 * back.
 */
#include "WatchFolder/WatchFolderInstance.h"
#include "core/LocalSocket.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <glog/logging.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brenic {
namespace WatchFolder {

namespace {
// Counted in bytes, 1048576 in all: a request of exactly that size is still accepted, one byte
// more is dropped.
constexpr qint64 MAX_REQUEST = 1 << 20;
constexpr int CONNECT_MS = 2000;
constexpr int WRITE_MS = 2000;
const char* const SHOW = "show";

// $XDG_RUNTIME_DIR when it is this user's own folder, else the lock's folder (the user's data folder).
QString SocketFolder(const QString& lockFile)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the S_ISDIR test. The mask 077
    // rejects a folder with any group or other permission: 0700 passes, 0750 leaves 050 and falls
    // back to the lock's folder.
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0)
        return QString::fromLocal8Bit(runtime);
    return QFileInfo(lockFile).absolutePath();
}
} // namespace

WatchFolderInstance::WatchFolderInstance(QObject* parent) : QObject(parent)
{
    // The socket file is the user's alone (mode 0700).
    connect(&m_server, &Core::LocalServer::NewConnection, this, &WatchFolderInstance::OnConnection);
}

WatchFolderInstance::~WatchFolderInstance()
{
    Close();
}

QString WatchFolderInstance::SocketPath(const QString& lockFile)
{
    // The path is made absolute first, so a relative and an absolute spelling of one lock file
    // give the same name. Sixteen of the 40 hex digits keep the path short, as a Unix socket path
    // has a small fixed limit.
    const QByteArray key = QCryptographicHash::hash(QFileInfo(lockFile).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    return SocketFolder(lockFile) + "/reelsmith-watchfolder-" + QString::fromLatin1(key.toHex().left(16)) + ".sock";
}

bool WatchFolderInstance::Listen(const QString& lockFile)
{
    Close();
    const QString path = SocketPath(lockFile);
    // Whoever holds the lock owns the door: a socket file left by a process that died is removed.
    Core::LocalServer::RemoveSocketFile(path);
    if (!m_server.Listen(path)) {
        LOG(WARNING) << "The watch folder's door could not be opened at " << path.toStdString() << ": "
                     << m_server.ErrorString().toStdString();
        return false;
    }
    return true;
}

void WatchFolderInstance::Close()
{
    if (m_server.IsListening())
        m_server.Close();
}

void WatchFolderInstance::OnConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    while (Core::LocalSocket* socket = m_server.NextPendingConnection()) {
        // One buffer per connection, shared by the two handlers below and freed with the last of
        // them.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &Core::LocalSocket::ReadyRead, this, [socket, buffer] {
            *buffer += socket->ReadAll();
            if (buffer->size() > MAX_REQUEST) {
                socket->Abort();
                socket->deleteLater();
            }
        });
        connect(socket, &Core::LocalSocket::Disconnected, this, [this, socket, buffer] {
            *buffer += socket->ReadAll();
            socket->deleteLater();
            if (buffer->size() > MAX_REQUEST)
                return;
            // Input that is not a JSON object gives an empty object here, which then fails the
            // "show" test and is ignored.
            const QJsonObject request = QJsonDocument::fromJson(*buffer).object();
            if (request.value("request").toString() != QLatin1String(SHOW))
                return;
            QStringList files;
            for (const QJsonValue& file : request.value("files").toArray())
                if (!file.toString().isEmpty())
                    files << file.toString();
            // The list may be empty, which asks only to come forward. Entries that are empty or
            // not strings were left out above.
            emit ShowRequested(files);
        });
    }
}

// Blocks the caller for up to about two seconds to connect and two more to write. No reply is
// read, so true does not mean that the other process has acted on the request.
bool WatchFolderInstance::AskToShow(const QString& lockFile, const QStringList& files)
{
    Core::LocalSocket socket;
    socket.ConnectToPath(SocketPath(lockFile));
    if (!socket.WaitForConnected(CONNECT_MS))
        return false;
    const QJsonObject request{{"request", SHOW}, {"files", QJsonArray::fromStringList(files)}};
    socket.Write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    const bool written = socket.WaitForBytesWritten(WRITE_MS) || socket.BytesToWrite() == 0;
    // The request is whole in the kernel: the other end reads it, then the end of the connection.
    socket.Abort();
    return written;
}

} // namespace WatchFolder
} // namespace Brenic
