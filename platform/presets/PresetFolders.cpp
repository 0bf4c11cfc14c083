#include "presets/PresetFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace Brenic {
namespace Conf {

ioPath GetStandardPresetsFolder()
{
    if (QCoreApplication::instance()) {
        const QString installed = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../share/reelsmith/presets");
        if (QDir(installed).exists())
            return ioPath().innerFrom(QDir::cleanPath(installed));
    }
    return ioPath(std::string(REELSMITH_SOURCE_DIR) + "/resources/presets");
}

ioPath GetUserPresetsFolder()
{
    return ioPath().innerFrom(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/presets");
}

} // namespace Conf
} // namespace Brenic
