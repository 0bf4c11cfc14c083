/*
 * Keeps one module loader for the whole process, built on first use, and sends both queries to it,
 * so asking whether the module is loaded goes through a separate call from fetching the backend.
 */
#include "sound/SoundBackend.h"

#include "core/Module.h"

namespace Brenic {
namespace Sound {

namespace {

Core::ModuleBackend<Backend>& Module()
{
    static Core::ModuleBackend<Backend> module(
        QStringLiteral(REELSMITH_SOUND_MODULE_NAME),
        QStringLiteral(REELSMITH_SOUND_MODULE_BUILT),
        REELSMITH_SOUND_ENTRY,
        "the sound module", "the program plays no sound");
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

} // namespace Sound
} // namespace Brenic
