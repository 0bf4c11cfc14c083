// Where the application keeps its presets, and the text shown when the standard ones are missing.
#pragma once

#include "core/ioPath.h"

#include <QString>

namespace Brenic {
namespace Settings {

// The standard (read-only) presets shipped with the program.
ioPath StandardPresetsPath();
// The user's own presets (may not exist yet).
ioPath UserPresetsPath();
// The file that arranges the presets and their groups (may not exist; then nothing is arranged).
ioPath PresetsOrderFilePath();

} // namespace Settings

namespace Strings {

// The error shown when the standard presets cannot be read.
QString MissingPresetsFile();

} // namespace Strings
} // namespace Brenic
