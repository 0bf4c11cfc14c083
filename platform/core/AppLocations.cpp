/*
 * Finds the folders the running program uses and the helper programs it starts. GetLocations asks
 * Qt for the per-user folders and creates them on the way, so calling it changes the disk;
 * HelperProgram only looks at the disk and returns a path.
 */
#include "core/AppLocations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace Brenic {
namespace Core {

AppLocations::Locations AppLocations::GetLocations()
{
    Locations l;
    if (QCoreApplication::instance())
        l.applicationDirectory = ioPath::FromQString(QCoreApplication::applicationDirPath());
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    QDir().mkpath(data);
    QDir().mkpath(cache);
    l.dataDirectory = ioPath::FromQString(data);
    l.cacheDirectory = ioPath::FromQString(cache);
    // The temporary folder lies inside the user's cache so that nobody else can enter it.
    const QString temp = cache + "/tmp";
    QDir().mkpath(temp);
    ::chmod(QFile::encodeName(temp).constData(), 0700);
    l.tempDirectory = ioPath::FromQString(temp);
    return l;
}

QString AppLocations::HelperProgram(const QString& applicationDirectory, const QString& name)
{
    const QDir dir(applicationDirectory);
    // The helpers' folder is relative to the bin folder; cleanPath resolves any ".." as text, so
    // the result reads as a plain path.
    const QString installed = QDir::cleanPath(dir.filePath(QStringLiteral(REELSMITH_HELPERS_FROM_BINDIR "/") + name));
    const QFileInfo info(installed);
    if (info.isFile() && info.isExecutable())
        return installed;
    // This fallback is returned unchecked, so a missing helper shows only when it is started.
    return dir.filePath(name);
}

} // namespace Core
} // namespace Brenic
