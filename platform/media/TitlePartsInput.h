// Several files read in order as one input: the VOB files of a DVD title set, each at most 1 GB,
// which together hold the title. FFmpeg reads them through one seekable AVIOContext, so the
// demuxer sees one stream; only files named by the caller are opened.
#pragma once

#include "core/ioPath.h"

#include <string>
#include <vector>

struct AVFormatContext;

namespace Brenic {
namespace Media {

// Opens the parts as one input and reads the stream information. On failure returns nullptr
// and sets error. The caller closes it with CloseInput (an InputFormatPtr does).
AVFormatContext* OpenTitlePartsInput(const std::vector<ioPath>& parts, std::string& error);

} // namespace Media
} // namespace Brenic
