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

// The longest file name the folder takes, in bytes (a folder not made yet: the usual 255).
size_t NameLimit(const std::filesystem::path& folder);

// The start of text that is at most limit bytes long, cut before a UTF-8 continuation byte.
std::string CutUtf8(const std::string& text, size_t limit);

} // namespace Brenic
