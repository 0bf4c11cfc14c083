#include "WatchFolder/WatchFolderInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QPointer>
#include <glog/logging.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Brenic {
namespace WatchFolder {

namespace {
constexpr qint64 MAX_REQUEST = 1 << 20;
constexpr int CONNECT_MS = 2000;
constexpr int WRITE_MS = 2000;
const char* const SHOW = "show";

// $XDG_RUNTIME_DIR when it is this user's own folder, else the lock's folder (the user's data folder).
QString SocketFolder(const QString& lockFile)
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (!runtime.isEmpty() && ::lstat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
        (st.st_mode & 077) == 0)
        return QString::fromLocal8Bit(runtime);
    return QFileInfo(lockFile).absolutePath();
}
} // namespace

WatchFolderInstance::WatchFolderInstance(QObject* parent) : QObject(parent)
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &WatchFolderInstance::OnConnection);
}

WatchFolderInstance::~WatchFolderInstance()
{
    Close();
}

QString WatchFolderInstance::SocketPath(const QString& lockFile)
{
    const QByteArray key = QCryptographicHash::hash(QFileInfo(lockFile).absoluteFilePath().toUtf8(), QCryptographicHash::Sha1);
    return SocketFolder(lockFile) + "/reelsmith-watchfolder-" + QString::fromLatin1(key.toHex().left(16)) + ".sock";
}

bool WatchFolderInstance::Listen(const QString& lockFile)
{
    Close();
    const QString path = SocketPath(lockFile);
    // Whoever holds the lock owns the door: a socket file left by a process that died is removed.
    QLocalServer::removeServer(path);
    if (!m_server.listen(path)) {
        LOG(WARNING) << "The watch folder's door could not be opened at " << path.toStdString() << ": "
                     << m_server.errorString().toStdString();
        return false;
    }
    return true;
}

void WatchFolderInstance::Close()
{
    if (m_server.isListening())
        m_server.close();
}

void WatchFolderInstance::OnConnection()
{
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        QPointer<QLocalSocket> guard(socket);
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [socket, buffer] {
            *buffer += socket->readAll();
            if (buffer->size() > MAX_REQUEST)
                socket->abort();
        });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            socket->deleteLater();
            if (buffer->size() > MAX_REQUEST)
                return;
            const QJsonObject request = QJsonDocument::fromJson(*buffer).object();
            if (request.value("request").toString() != QLatin1String(SHOW))
                return;
            QStringList files;
            for (const QJsonValue& file : request.value("files").toArray())
                if (!file.toString().isEmpty())
                    files << file.toString();
            emit ShowRequested(files);
        });
    }
}

bool WatchFolderInstance::AskToShow(const QString& lockFile, const QStringList& files)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(lockFile));
    if (!socket.waitForConnected(CONNECT_MS))
        return false;
    const QJsonObject request{{"request", SHOW}, {"files", QJsonArray::fromStringList(files)}};
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    const bool written = socket.waitForBytesWritten(WRITE_MS) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(WRITE_MS);
    return written;
}

} // namespace WatchFolder
} // namespace Brenic
