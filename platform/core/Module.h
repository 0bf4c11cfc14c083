// Loading one of the program's own modules (a shared library kept beside the helper programs)
// at its first use, so that what it links is not loaded with the program.
#pragma once

#include <QString>

#include <atomic>
#include <mutex>
#include <string>

namespace Brenic {
namespace Core {

// Opens the module fileName, installed beside the helper programs (or beside the program), else
// the one the build made at builtPath, and returns the address of its entry point; nullptr when
// no candidate can be loaded, with the reasons in *failures. The names are fixed when building,
// never taken from the environment. *loadedPath names the file loaded.
void* LoadModuleEntry(const QString& fileName, const QString& builtPath, const char* entry, std::string* failures,
                      QString* loadedPath);

// The same, with the outcome in the log: "Loaded <what> <path>", or "Cannot load <what> <fileName>
// (reasons): <withoutIt>" (what the program then does without it).
void* LoadModuleEntryLogged(const QString& fileName, const QString& builtPath, const char* entry, const char* what,
                            const char* withoutIt);

// A module's backend, loaded by its entry point (which returns it) at the first Get() from any
// thread, once; nullptr when the module cannot be loaded. The texts are LoadModuleEntryLogged's.
template <typename Backend>
class ModuleBackend {
public:
    ModuleBackend(QString fileName, QString builtPath, const char* entry, const char* what, const char* withoutIt)
        : m_fileName(std::move(fileName)), m_builtPath(std::move(builtPath)), m_entry(entry), m_what(what),
          m_withoutIt(withoutIt)
    {
    }

    Backend* Get()
    {
        std::call_once(m_once, [this] {
            auto make = reinterpret_cast<Backend* (*)()>(
                LoadModuleEntryLogged(m_fileName, m_builtPath, m_entry, m_what, m_withoutIt));
            if (!make)
                return;
            m_backend = make();
            m_loaded = true;
        });
        return m_backend;
    }

    // Whether the module has been loaded, without loading it.
    bool Loaded() const { return m_loaded; }

private:
    const QString m_fileName;
    const QString m_builtPath;
    const char* const m_entry;
    const char* const m_what;
    const char* const m_withoutIt;
    std::once_flag m_once;
    Backend* m_backend = nullptr;
    std::atomic<bool> m_loaded{false};
};

} // namespace Core
} // namespace Brenic
