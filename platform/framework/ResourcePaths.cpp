/*
 * Picks the first resources folder that exists, and derives the font configuration path from it.
 */
#include "framework/ResourcePaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Brenic {
namespace App {

ioPath GetPathToResources()
{
    QStringList candidates;
    // The executable's folder is known only once the application object exists; before that, just
    // the source folder is tried.
    if (QCoreApplication::instance()) {
        const QString exeDir = QCoreApplication::applicationDirPath();
        candidates << exeDir + "/../share/reelsmith/resources" << exeDir + "/resources";
    }
    candidates << QStringLiteral(REELSMITH_SOURCE_RESOURCES_DIR);
    for (const QString& c : candidates) {
        if (QFileInfo(c).isDir()) {
            ioPath p;
            return p.innerFrom(QDir::cleanPath(QFileInfo(c).absoluteFilePath()));
        }
    }
    // No candidate is a folder: the last one is returned all the same, so the path may not exist.
    ioPath p;
    return p.innerFrom(QDir::cleanPath(candidates.last()));
}

ioPath GetPathToFontConfigFile()
{
    return GetPathToResources() / "fonts" / "fonts.conf";
}

} // namespace App
} // namespace Brenic
