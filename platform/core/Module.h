// Loading one of the program's own modules (a shared library kept beside the helper programs)
// at its first use, so that what it links is not loaded with the program.
#pragma once

#include <QString>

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

} // namespace Core
} // namespace Brenic
