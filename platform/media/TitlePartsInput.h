// Several files read in order as one input: the VOB files of a DVD title set, each at most 1 GB,
// which together hold the title. FFmpeg reads them through one seekable AVIOContext, so the
// demuxer sees one stream; only files named by the caller are opened.
#pragma once

#include "core/ioPath.h"
#include "media/FormatHandles.h"

#include <string>
#include <vector>

namespace Brenic {
namespace Media {

// Opens the parts as one input and reads the stream information. On failure returns null and
// sets error.
InputFormatPtr OpenTitlePartsInput(const std::vector<ioPath>& parts, std::string& error);

} // namespace Media
} // namespace Brenic
