#include "sound/SoundBackend.h"

#include "core/Module.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace Brenic {
namespace Sound {

namespace {

std::atomic<bool> g_loaded{false};

Backend* Load()
{
    auto entry = reinterpret_cast<Backend* (*)()>(Core::LoadModuleEntryLogged(
        QStringLiteral(REELSMITH_SOUND_MODULE_NAME),
        QStringLiteral(REELSMITH_SOUND_MODULE_BUILT),
        REELSMITH_SOUND_ENTRY, "the sound module",
        "the program plays no sound"));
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

} // namespace Sound
} // namespace Brenic
