/*
 * Chooses the path a conversion writes to by testing candidate names against the disk and against
 * a list of paths that must stay untouched. The wanted name is first cut to the folder's byte
 * limit, then either accepted for replacement or followed by numbered variants until one is free.
 * The replacing choice falls back on the numbering one when the file there may not be replaced.
 * Nothing is created on disk, so outputs planned in the same run are kept apart only if the caller
 * puts them in the list.
 */
#include "engine/ConversionOutputName.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Brenic {

namespace {

// Resolves the part of the path that exists and tidies the rest by its text, so an output not made
// yet can still be compared with an input.
std::filesystem::path Normal(const ioPath& p)
{
    std::error_code ec;
    std::filesystem::path abs = std::filesystem::absolute(p.native(), ec);
    if (ec)
        abs = p.native();
    // Through links too, so that another spelling of an input is seen as that input.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(abs, ec);
    return ec ? abs.lexically_normal() : canonical;
}


// stem + suffix + extension in the folder, the stem shortened where the name would be longer than
// the folder takes: such a file could never be made.
ioPath Fitted(const std::filesystem::path& folder, const std::string& stem, const std::string& suffix,
              const std::string& extension, size_t limit)
{
    const size_t fixed = suffix.size() + extension.size();
    // With a limit of 255, the suffix "(1)" and the extension ".mp4" take 7 bytes and leave 248
    // for the stem. The test against fixed keeps the unsigned subtraction from wrapping round.
    const std::string kept = stem.size() + fixed <= limit ? stem : CutUtf8(stem, limit > fixed ? limit - fixed : 0);
    return folder / (kept + suffix + extension);
}

// The wanted path with its stem shortened where the name is longer than the folder takes.
ioPath FittedWanted(const ioPath& wanted)
{
    const std::filesystem::path& p = wanted.native();
    const size_t limit = NameLimit(p.parent_path());
    if (p.filename().string().size() <= limit)
        return wanted;
    return Fitted(p.parent_path(), p.stem().string(), "", p.extension().string(), limit);
}

bool IsOneOf(const ioPath& path, const PathList& paths)
{
    const std::filesystem::path normal = Normal(path);
    struct stat own {};
    // stat follows links, so this is the identity of the target. A missing file or dangling link
    // has none and is compared by name only.
    const bool exists = ::stat(path.native().c_str(), &own) == 0;
    for (const ioPath& other : paths) {
        if (Normal(other) == normal)
            return true;
        struct stat theirs {};
        // Hard links have different canonical paths, so only the inode shows that they are one
        // file. Inode numbers repeat across file systems, hence the device is compared too.
        if (exists && ::stat(other.native().c_str(), &theirs) == 0 && theirs.st_dev == own.st_dev &&
            theirs.st_ino == own.st_ino)
            return true;
    }
    return false;
}

} // namespace

bool MayReplaceWithOutput(const ioPath& path, const PathList& inputs)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // Looks at the entry itself without following a link, so a dangling link does not pass for an
    // empty place.
    const fs::file_type entry = fs::symlink_status(path.native(), ec).type();
    // A missing path can set ec as well, so not_found goes on to the next test; any other error
    // refuses the replacement.
    if (ec && entry != fs::file_type::not_found)
        return false;
    if (entry == fs::file_type::not_found)
        return !IsOneOf(path, inputs);
    if (entry != fs::file_type::regular && entry != fs::file_type::symlink)
        return false;
    // Now the link is followed: one that leads to a folder or a device is refused, while a
    // dangling one gives not_found and passes.
    const fs::file_type target = fs::status(path.native(), ec).type();
    if (target != fs::file_type::regular && target != fs::file_type::not_found)
        return false;
    return !IsOneOf(path, inputs);
}

ioPath MakeReplacingOutputPath(const ioPath& wanted, const PathList& taken, bool* replaces)
{
    const ioPath fitted = FittedWanted(wanted);
    const bool replacing = MayReplaceWithOutput(fitted, taken);
    if (replaces)
        *replaces = replacing;
    return replacing ? fitted : MakeFreeOutputPath(wanted, taken);
}

bool IsOutputPathTaken(const ioPath& path, const PathList& inputs)
{
    std::error_code ec;
    if (std::filesystem::symlink_status(path.native(), ec).type() != std::filesystem::file_type::not_found &&
        !ec)
        return true;
    const std::filesystem::path normal = Normal(path);
    for (const ioPath& input : inputs) {
        if (Normal(input) == normal)
            return true;
    }
    return false;
}

ioPath MakeFreeOutputPath(const ioPath& wanted, const PathList& inputs)
{
    const std::filesystem::path& p = wanted.native();
    const size_t limit = NameLimit(p.parent_path());
    std::string stem = p.stem().string();
    const std::string ext = p.extension().string();
    const ioPath fitted = p.filename().string().size() <= limit ? wanted : Fitted(p.parent_path(), stem, "", ext, limit);
    if (!IsOutputPathTaken(fitted, inputs))
        return fitted;
    // A name that already carries a number from an earlier run ("clip(1)", the row's name after
    // it was converted once) goes on counting ("clip(2)") instead of stacking ("clip(1)(1)").
    int first = 1;
    const std::string::size_type open = stem.rfind('(');
    // The brackets need something before them and one to nine digits inside: 3 characters is
    // "(1)", and 11 is nine digits with both brackets. Nine digits also keep std::stoi and the
    // added 1 within a 32-bit int.
    if (open != std::string::npos && open > 0 && stem.size() - open >= 3 && stem.back() == ')' &&
        stem.size() - open <= 11) {
        const std::string digits = stem.substr(open + 1, stem.size() - open - 2);
        // A leading zero marks the brackets as part of the name, so a taken "clip(01)" becomes
        // "clip(01)(1)".
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits[0] != '0') {
            // For "clip(7)" counting starts at 8 and the stem becomes "clip".
            first = std::stoi(digits) + 1;
            stem.erase(open);
        }
    }
    for (int n = first;; ++n) {
        // The stem is fitted anew for each number, because "(10)" needs one byte more than "(9)".
        const ioPath candidate = Fitted(p.parent_path(), stem, "(" + std::to_string(n) + ")", ext, limit);
        if (!IsOutputPathTaken(candidate, inputs))
            return candidate;
    }
}

size_t NameLimit(const std::filesystem::path& folder)
{
    // An empty folder means the current one. pathconf gives -1 on failure or when there is no
    // fixed limit, and both end in 255.
    const long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? size_t(limit) : 255;
}

std::string CutUtf8(const std::string& text, size_t limit)
{
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // text[end] is the first byte dropped. While it is a continuation byte the cut lies inside a
    // character and moves back to that character's lead byte: the bytes 61 C3 A9 with limit 2 give
    // only 61.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

} // namespace Brenic
