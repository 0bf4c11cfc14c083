// The DVDs the system has mounted, for the main window's DVD menu.
#pragma once

#include "core/ioPath.h"

#include <QString>

namespace Brenic {
namespace Util {

// The root folders of the mounted volumes that hold a DVD: a "VIDEO_TS" folder at the root, or a
// disc file system (UDF, ISO 9660).
PathList MountedDVD();
// The volume's label (empty when it has none).
QString DVDLabel(const ioPath& volume);

} // namespace Util
} // namespace Brenic
