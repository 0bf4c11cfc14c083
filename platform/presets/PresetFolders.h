// Where the preset store finds its presets.
#pragma once

#include "core/ioPath.h"

namespace Brenic {
namespace Conf {

// The standard (read-only) preset folder: <executable folder>/../share/reelsmith/presets when it
// exists (an installed program), else the source tree's resources/presets (a build tree). Needs
// a QCoreApplication for the executable folder; without one the source tree's folder is given.
ioPath GetStandardPresetsFolder();
// The user's presets: <QStandardPaths::AppDataLocation>/presets (may not exist yet).
ioPath GetUserPresetsFolder();

} // namespace Conf
} // namespace Brenic
