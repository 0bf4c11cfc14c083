#include "util/SystemServices.h"

#include "sound/SoundBackend.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>
#include <glog/logging.h>

#include <unistd.h>

namespace Brenic {
namespace Util {

bool ExploreFile(const ioPath& folder, const PathList& files)
{
    if (!files.empty()) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.isConnected()) {
            QDBusInterface manager("org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                                   "org.freedesktop.FileManager1", bus);
            if (manager.isValid()) {
                QStringList uris;
                for (const ioPath& f : files)
                    uris << QUrl::fromLocalFile(f.ToQString()).toString();
                const QDBusMessage reply = manager.call("ShowItems", uris, QString());
                if (reply.type() != QDBusMessage::ErrorMessage)
                    return true;
                LOG(WARNING) << "The file manager refused to show the files: " << reply.errorMessage().toStdString();
            }
        }
    }
    const QString dir = folder.ToQString();
    if (dir.isEmpty() || !QDir(dir).exists())
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(dir));
}

bool SoundServerReachable()
{
    // Qt's sound effects go to the PulseAudio protocol (PulseAudio or PipeWire's stand-in for it),
    // which complains on the terminal at every sound when no server listens.
    const QByteArray server = qgetenv("PULSE_SERVER");
    if (!server.isEmpty())
        return true;
    QStringList sockets;
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.isEmpty())
        sockets << runtime + "/pulse/native";
    sockets << QString("/run/user/%1/pulse/native").arg(::getuid()) << "/run/pulse/native" << "/var/run/pulse/native";
    for (const QString& socket : sockets)
        if (QFileInfo::exists(socket))
            return true;
    return false;
}

void PlaySoundFromResourceFile(const QString& resourcePath)
{
    if (!SoundServerReachable()) {
        static bool told = false;
        if (!told)
            LOG(INFO) << "No sound server is running: the program plays no sounds";
        told = true;
        return;
    }
    Sound::Backend* backend = Sound::LoadedBackend();
    if (!backend)
        return;
    QString url = resourcePath;
    if (url.startsWith(":/"))
        url = "qrc" + url;
    // The effect deletes itself when it has played (or failed to load).
    backend->PlayEffect(QUrl(url), QCoreApplication::instance());
}

namespace {
bool CallLogind(const char* method)
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        LOG(ERROR) << "Cannot " << method << ": the system bus is not available";
        return false;
    }
    QDBusInterface logind("org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", bus);
    if (!logind.isValid()) {
        LOG(ERROR) << "Cannot " << method << ": logind is not available";
        return false;
    }
    // true: let logind ask for authorisation where the policy wants it.
    const QDBusMessage reply = logind.call(method, true);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        LOG(ERROR) << method << " was refused: " << reply.errorMessage().toStdString();
        return false;
    }
    return true;
}
}

bool TurnOffSystem()
{
    return CallLogind("PowerOff");
}

bool HibernateSystem()
{
    return CallLogind("Hibernate");
}

bool CanCreateFileIn(const QString& folder)
{
    if (folder.isEmpty())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(".reelsmith-write-test-XXXXXX"));
    return probe.open();
}

QString GetBrenicLibraryPath(const QString& name)
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath();
    QString path = QDir::cleanPath(videos + "/" + name);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace Util
} // namespace Brenic
