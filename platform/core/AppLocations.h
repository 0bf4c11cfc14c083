// Where the running program and its data live.
#pragma once

#include "core/ioPath.h"

namespace Brenic {
namespace Core {

class AppLocations {
public:
    struct Locations {
        ioPath applicationDirectory;  // folder of the executable
        ioPath dataDirectory;         // per-user application data (crash logs, watch-folder log, presets)
        ioPath cacheDirectory;        // per-user cache
        ioPath tempDirectory;         // the application's own temporary folder (mode 0700)
    };
    // Needs a QCoreApplication for the application folder and names; without one the application
    // folder is empty.
    static Locations GetLocations();
};

} // namespace Core
} // namespace Brenic
