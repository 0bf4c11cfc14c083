#include "sound/SoundBackend.h"

#include "core/Module.h"

#include <QString>
#include <glog/logging.h>

#include <atomic>
#include <mutex>
#include <string>

namespace Brenic {
namespace Sound {

namespace {

std::atomic<bool> g_loaded{false};

Backend* Load()
{
    std::string failures;
    QString path;
    auto entry = reinterpret_cast<Backend* (*)()>(
        Core::LoadModuleEntry(QStringLiteral(REELSMITH_SOUND_MODULE_NAME), QStringLiteral(REELSMITH_SOUND_MODULE_BUILT),
                              REELSMITH_SOUND_ENTRY, &failures, &path));
    if (!entry) {
        LOG(ERROR) << "Cannot load the sound module " << REELSMITH_SOUND_MODULE_NAME << failures
                   << ": the program plays no sound";
        return nullptr;
    }
    LOG(INFO) << "Loaded the sound module " << path.toStdString();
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

} // namespace Sound
} // namespace Brenic
