// Small file and folder helpers shared by the engine and the application.
#pragma once

#include "core/ioPath.h"

#include <map>

namespace Brenic {
namespace Core {

bool FileExists(const ioPath& path);
bool DirectoryExists(const ioPath& path);

// Appends the folder name ("VIDEO_TS") unless the path already ends in it.
ioPath AddDirectorySuffixIfRequired(const ioPath& folder, const std::string& suffix);
// Removes a trailing folder name ("VIDEO_TS") when present.
ioPath RemoveDirectorySuffixIfRequired(const ioPath& folder, const std::string& suffix);

// Groups files by their folder; folders and files keep sorted order.
std::map<ioPath, PathList> MakeDirectoryToFileListMap(const PathList& files);

// Whether a process with this id runs.
bool IsProcessRunning(long long pid);

} // namespace Core
} // namespace Brenic
