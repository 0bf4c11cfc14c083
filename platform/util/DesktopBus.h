// What the program asks of the desktop over D-Bus, behind an interface. The module
// "reelsmith-desktop-bus" (built from module/, beside the helper programs) implements it and is the
// only part linked against Qt D-Bus; it loads at the first call, so that starting the program does
// not load Qt D-Bus, libdbus and libsystemd with the libraries behind them.
#pragma once

#include <QString>
#include <QStringList>

namespace Brenic {
namespace Util {
namespace DesktopBus {

enum class CallResult {
    Done,
    NoBus,      // the bus is not available
    NoService,  // nobody answers under the service's name
    Refused,    // the service answered with an error (the error text is given)
};

class Backend {
public:
    // Asks the desktop's file manager (org.freedesktop.FileManager1 on the session bus) to show
    // the files, given as URIs, selected.
    virtual CallResult ShowItems(const QStringList& uris, QString* error) = 0;
    // Calls a method of logind's manager (org.freedesktop.login1 on the system bus) that takes the
    // "interactive" flag, with it set: logind may ask for authorisation where its policy wants it.
    virtual CallResult CallLogindManager(const QString& method, QString* error) = 0;

protected:
    ~Backend() = default;
};

// The module's backend, loaded at the first call (any thread); nullptr when the module cannot be
// loaded, which is logged once.
Backend* LoadedBackend();
// Whether the module has been loaded.
bool BackendLoaded();

} // namespace DesktopBus
} // namespace Util
} // namespace Brenic

// The module's entry point, the one symbol it exports.
#define REELSMITH_DESKTOP_BUS_ENTRY "reelsmith_desktop_bus_backend"
