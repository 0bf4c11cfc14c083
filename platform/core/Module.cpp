/*
 * Looks for a shared library at up to two paths, opens it and returns the address of a named
 * symbol. LoadModuleEntry searches and collects a reason for each file that fails;
 * LoadModuleEntryLogged turns the outcome into one log line.
 */
#include "core/Module.h"

#include "core/AppLocations.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <dlfcn.h>
#include <glog/logging.h>

namespace Brenic {
namespace Core {

void* LoadModuleEntry(const QString& fileName, const QString& builtPath, const char* entry, std::string* failures,
                      QString* loadedPath)
{
    QStringList paths;
    // applicationDirPath needs an application object; without one only builtPath is tried.
    if (QCoreApplication::instance())
        paths << AppLocations::HelperProgram(QCoreApplication::applicationDirPath(), fileName);
    paths << builtPath;
    failures->clear();
    for (const QString& path : paths) {
        // Absent files add no reason, so "(not found)" means that no candidate was a file.
        if (!QFileInfo(path).isFile())
            continue;
        // RTLD_NOW makes an unresolved function fail here, not at its first call.
        void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        const char* error = handle ? nullptr : dlerror();
        void* address = handle ? dlsym(handle, entry) : nullptr;
        if (!address) {
            *failures += " (" + path.toStdString() + ": " + (error ? error : "no entry point") + ")";
            continue;
        }
        *loadedPath = path;
        // The library stays open, since the address is valid only while it is loaded.
        return address;
    }
    if (failures->empty())
        *failures = " (not found)";
    return nullptr;
}

void* LoadModuleEntryLogged(const QString& fileName, const QString& builtPath, const char* entry, const char* what,
                            const char* withoutIt)
{
    std::string failures;
    QString path;
    void* const address = LoadModuleEntry(fileName, builtPath, entry, &failures, &path);
    if (!address) {
        LOG(ERROR) << "Cannot load " << what << " " << fileName.toStdString() << failures << ": " << withoutIt;
        return nullptr;
    }
    LOG(INFO) << "Loaded " << what << " " << path.toStdString();
    return address;
}

} // namespace Core
} // namespace Brenic
