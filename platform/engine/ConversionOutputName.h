// Free output names: a conversion never writes over an input or over a file that exists.
#pragma once

#include "core/ioPath.h"

#include <filesystem>
#include <string>

namespace Brenic {

// The wanted path when it is free, else the first free "name(1).ext", "name(2).ext", ... beside it
// ("name" without an extension becomes "name(1)"; "name(1)" goes on as "name(2)"). A name longer
// than the folder takes is shortened at the end of its stem. A path is taken when anything exists there
// (a dangling link too) or when it is one of the inputs.
ioPath MakeFreeOutputPath(const ioPath& wanted, const PathList& inputs = {});

// Whether the path names something that exists or one of the inputs.
bool IsOutputPathTaken(const ioPath& path, const PathList& inputs = {});

// Whether an output may be renamed over what is at the path: nothing, or a file (or a link to one, or
// a dangling link) that is none of the inputs, by its name or through links and hard links (the same
// device and inode). A folder or a device is never replaced.
bool MayReplaceWithOutput(const ioPath& path, const PathList& inputs);

// The output's name when the user lets outputs replace existing files: the wanted path (shortened
// like MakeFreeOutputPath's) when it may be replaced and is none of the taken paths (the inputs and
// the outputs already planned in the run), else MakeFreeOutputPath's free name. *replaces tells
// which: true when the name is the wanted one and may replace a file there.
ioPath MakeReplacingOutputPath(const ioPath& wanted, const PathList& taken, bool* replaces);

// The longest file name the folder takes, in bytes (a folder not made yet: the usual 255).
size_t NameLimit(const std::filesystem::path& folder);

// The start of text that is at most limit bytes long, cut before a UTF-8 continuation byte.
std::string CutUtf8(const std::string& text, size_t limit);

} // namespace Brenic
