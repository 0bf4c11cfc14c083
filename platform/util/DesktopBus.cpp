#include "util/DesktopBus.h"

#include "core/Module.h"

#include <glog/logging.h>

#include <atomic>
#include <mutex>
#include <string>

namespace Brenic {
namespace Util {
namespace DesktopBus {

namespace {

std::atomic<bool> g_loaded{false};

Backend* Load()
{
    std::string failures;
    QString path;
    auto entry = reinterpret_cast<Backend* (*)()>(Core::LoadModuleEntry(
        QStringLiteral(REELSMITH_DESKTOP_BUS_MODULE_NAME), QStringLiteral(REELSMITH_DESKTOP_BUS_MODULE_BUILT),
        REELSMITH_DESKTOP_BUS_ENTRY, &failures, &path));
    if (!entry) {
        LOG(ERROR) << "Cannot load the desktop bus module " << REELSMITH_DESKTOP_BUS_MODULE_NAME << failures
                   << ": the file manager, shut-down and hibernation cannot be asked";
        return nullptr;
    }
    LOG(INFO) << "Loaded the desktop bus module " << path.toStdString();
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
