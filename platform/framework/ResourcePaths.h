// Where the program's resource files live at run time.
#pragma once

#include "core/ioPath.h"

namespace Brenic {
namespace App {

// The resources folder: <exe dir>/../share/reelsmith/resources for an installed program,
// <exe dir>/resources beside it, otherwise the source tree's resources folder.
ioPath GetPathToResources();
// The font configuration file handed to the font set-up (it may not exist).
ioPath GetPathToFontConfigFile();

} // namespace App
} // namespace Brenic
