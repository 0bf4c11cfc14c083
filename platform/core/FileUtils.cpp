/*
 * Answers simple questions about paths and processes, and adds or removes a folder name at a
 * path's end. The suffix functions work on the path text alone and do not touch the disk.
 */
#include "core/FileUtils.h"

#include <cerrno>
#include <csignal>
#include <system_error>

namespace Brenic {
namespace Core {

bool FileExists(const ioPath& path)
{
    // With an error code, a failed lookup gives false instead of throwing.
    std::error_code ec;
    return std::filesystem::exists(path.native(), ec);
}

bool DirectoryExists(const ioPath& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path.native(), ec);
}

namespace {
// "/a/VIDEO_TS/" has an empty filename(), so the suffix comparisons need the slash removed first.
// A lone "/" is kept.
std::filesystem::path WithoutTrailingSeparators(const std::filesystem::path& p)
{
    std::string s = p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}
}

ioPath AddDirectorySuffixIfRequired(const ioPath& folder, const std::string& suffix)
{
    const std::filesystem::path p = WithoutTrailingSeparators(folder.native());
    if (p.filename() == suffix)
        return p;
    return p / suffix;
}

ioPath RemoveDirectorySuffixIfRequired(const ioPath& folder, const std::string& suffix)
{
    const std::filesystem::path p = WithoutTrailingSeparators(folder.native());
    if (p.filename() == suffix)
        return p.parent_path();
    return p;
}

std::map<ioPath, PathList> MakeDirectoryToFileListMap(const PathList& files)
{
    std::map<ioPath, PathList> result;
    for (const ioPath& f : files)
        result[f.parent_path()].push_back(f);
    return result;
}

bool IsProcessRunning(long long pid)
{
    // To kill, zero and negative ids mean process groups, not one process.
    if (pid <= 0)
        return false;
    // Signal 0 only tests for existence; EPERM means the process exists but belongs to someone
    // else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace Core
} // namespace Brenic
