#include "util/DesktopBus.h"

#include "core/Module.h"


#include <atomic>
#include <mutex>

namespace Brenic {
namespace Util {
namespace DesktopBus {

namespace {

std::atomic<bool> g_loaded{false};

Backend* Load()
{
    auto entry = reinterpret_cast<Backend* (*)()>(Core::LoadModuleEntryLogged(
        QStringLiteral(REELSMITH_DESKTOP_BUS_MODULE_NAME),
        QStringLiteral(REELSMITH_DESKTOP_BUS_MODULE_BUILT),
        REELSMITH_DESKTOP_BUS_ENTRY, "the desktop bus module",
        "the file manager, shut-down and hibernation cannot be asked"));
    if (!entry)
        return nullptr;
    g_loaded = true;
    return entry();
}

} // namespace

Backend* LoadedBackend()
{
    static std::once_flag once;
    static Backend* backend = nullptr;
    std::call_once(once, [] { backend = Load(); });
    return backend;
}

bool BackendLoaded()
{
    return g_loaded;
}

} // namespace DesktopBus
} // namespace Util
} // namespace Brenic
