/*
 * Gives access to the desktop bus module through one loader shared by both functions. It is a
 * function-local static, so C++ constructs it once, at first use, even when several threads arrive
 * together.
 */
#include "util/DesktopBus.h"

#include "core/Module.h"

namespace Brenic {
namespace Util {
namespace DesktopBus {

namespace {

Core::ModuleBackend<Backend>& Module()
{
    static Core::ModuleBackend<Backend> module(
        QStringLiteral(REELSMITH_DESKTOP_BUS_MODULE_NAME),
        QStringLiteral(REELSMITH_DESKTOP_BUS_MODULE_BUILT),
        REELSMITH_DESKTOP_BUS_ENTRY,
        "the desktop bus module", "the file manager, shut-down and hibernation cannot be asked");
    return module;
}

} // namespace

Backend* LoadedBackend()
{
    return Module().Get();
}

bool BackendLoaded()
{
    return Module().Loaded();
}

} // namespace DesktopBus
} // namespace Util
} // namespace Brenic
