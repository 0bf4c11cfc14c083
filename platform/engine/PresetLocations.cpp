#include "engine/PresetLocations.h"

#include "presets/PresetFolders.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace Brenic {
namespace Settings {

ioPath StandardPresetsPath()
{
    return Conf::GetStandardPresetsFolder();
}

ioPath UserPresetsPath()
{
    return Conf::GetUserPresetsFolder();
}

ioPath PresetsOrderFilePath()
{
    // Beside the user's presets folder, not in it: the store reads every file of that folder as presets.
    return ioPath().innerFrom(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/presetsOrder.json");
}

} // namespace Settings

namespace Strings {

QString MissingPresetsFile()
{
    return QCoreApplication::translate("Strings", "The preset files could not be read.") + "\n" +
           QCoreApplication::translate("Strings", "Please reinstall the application.");
}

} // namespace Strings
} // namespace Brenic
