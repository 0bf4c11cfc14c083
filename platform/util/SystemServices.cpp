/*
 * Passes desktop requests on to the desktop bus backend, the sound backend or Qt, and tells of
 * failure by a false result, a log entry or silence. The backends are fetched at each call and may
 * be null, so each use checks first. Both power actions share one logind helper, and playing a
 * sound first looks for a sound server.
 */
#include "util/SystemServices.h"

#include "sound/SoundBackend.h"
#include "util/DesktopBus.h"

#include <QCoreApplication>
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
        if (DesktopBus::Backend* bus = DesktopBus::LoadedBackend()) {
            QStringList uris;
            for (const ioPath& f : files)
                uris << QUrl::fromLocalFile(f.ToQString()).toString();
            QString error;
            const DesktopBus::CallResult result = bus->ShowItems(uris, &error);
            // With no bus or no service, control falls through silently to opening the folder; a
            // refusal does so after a warning.
            if (result == DesktopBus::CallResult::Done)
                return true;
            if (result == DesktopBus::CallResult::Refused)
                LOG(WARNING) << "The file manager refused to show the files: " << error.toStdString();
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
    // A configured address counts as reachable without being tried.
    if (!server.isEmpty())
        return true;
    QStringList sockets;
    const QString runtime = QString::fromLocal8Bit(qgetenv("XDG_RUNTIME_DIR"));
    // An empty value would make the path "/pulse/native", at the root of the file system.
    if (!runtime.isEmpty())
        sockets << runtime + "/pulse/native";
    sockets << QString("/run/user/%1/pulse/native").arg(::getuid()) << "/run/pulse/native" << "/var/run/pulse/native";
    // Presence of the socket is enough; no connection is made.
    for (const QString& socket : sockets)
        if (QFileInfo::exists(socket))
            return true;
    return false;
}

void PlaySoundFromResourceFile(const QString& resourcePath)
{
    if (!SoundServerReachable()) {
        // Static, so the notice is logged once per run however many sounds are asked for.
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
    // QUrl needs a scheme for resources: ":/Sounds/a.wav" becomes "qrc:/Sounds/a.wav".
    if (url.startsWith(":/"))
        url = "qrc" + url;
    // The effect deletes itself when it has played (or failed to load).
    backend->PlayEffect(QUrl(url), QCoreApplication::instance());
}

namespace {
// Returns true only for Done; the other results are logged as errors with their cause. The text in
// method is both the name sent to logind and the wording of the log, so it must be spelled as
// logind expects.
bool CallLogind(const char* method)
{
    DesktopBus::Backend* bus = DesktopBus::LoadedBackend();
    if (!bus) {
        LOG(ERROR) << "Cannot " << method << ": the desktop bus module is not available";
        return false;
    }
    QString error;
    switch (bus->CallLogindManager(QString::fromLatin1(method), &error)) {
    case DesktopBus::CallResult::Done:
        return true;
    case DesktopBus::CallResult::NoBus:
        LOG(ERROR) << "Cannot " << method << ": the system bus is not available";
        return false;
    case DesktopBus::CallResult::NoService:
        LOG(ERROR) << "Cannot " << method << ": logind is not available";
        return false;
    case DesktopBus::CallResult::Refused:
        LOG(ERROR) << method << " was refused: " << error.toStdString();
        return false;
    }
    return false;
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
    // Opening creates the file under a unique name made from the X's, so no existing file is
    // touched, and the destructor removes it. A folder that does not exist fails here as well.
    QTemporaryFile probe(QDir(folder).filePath(".reelsmith-write-test-XXXXXX"));
    return probe.open();
}

QString GetBrenicLibraryPath(const QString& name)
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    if (videos.isEmpty())
        videos = QDir::homePath();
    QString path = QDir::cleanPath(videos + "/" + name);
    // The length check keeps a bare "/" from being cut to nothing.
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

} // namespace Util
} // namespace Brenic
