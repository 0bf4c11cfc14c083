// Where the running program and its data live.
#pragma once

#include "core/ioPath.h"

#include <QString>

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

    // The path of a helper program (the conversion worker, for instance) for a program installed in
    // or run from applicationDirectory: an installed program keeps its helpers in the libexec folder
    // beside its bin folder; a program run from its build folder has them beside itself.
    static QString HelperProgram(const QString& applicationDirectory, const QString& name);
};

} // namespace Core
} // namespace Brenic
