#include "sound/SoundBackend.h"

#include "core/AppLocations.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <glog/logging.h>

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

namespace Brenic {
namespace Sound {

namespace {

std::atomic<bool> g_loaded{false};

// The installed module beside the helper programs (or beside the program), else the one this
// build made. The names are fixed when building, never taken from the environment.
QStringList Candidates()
{
    QStringList paths;
    if (QCoreApplication::instance())
        paths << Core::AppLocations::HelperProgram(QCoreApplication::applicationDirPath(),
                                                   QStringLiteral(REELSMITH_SOUND_MODULE_NAME));
    paths << QStringLiteral(REELSMITH_SOUND_MODULE_BUILT);
    return paths;
}

Backend* Load()
{
    std::string failures;
    for (const QString& path : Candidates()) {
        if (!QFileInfo(path).isFile())
            continue;
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        const char* error = handle ? nullptr : dlerror();
        auto entry = handle ? reinterpret_cast<Backend* (*)()>(dlsym(handle, REELSMITH_SOUND_ENTRY)) : nullptr;
        if (!entry) {
            failures += " (" + path.toStdString() + ": " + (error ? error : "no entry point") + ")";
            continue;
        }
        LOG(INFO) << "Loaded the sound module " << path.toStdString();
        g_loaded = true;
        return entry();
    }
    LOG(ERROR) << "Cannot load the sound module " << REELSMITH_SOUND_MODULE_NAME
               << (failures.empty() ? std::string(" (not found)") : failures) << ": the program plays no sound";
    return nullptr;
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
