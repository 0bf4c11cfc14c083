// Opens an outside media file for reading with FFmpeg so that it cannot make FFmpeg read other
// files or the network: a "file:" URL, protocol_whitelist "file", no demuxer that follows
// references (playlists, concat lists, manifests), no image-sequence patterns.
#pragma once

#include "core/ioPath.h"
#include "media/FormatHandles.h"

#include <string>

namespace Brenic {
namespace Media {

// The "file:" URL of the path made absolute.
std::string MakeFileUrl(const ioPath& path);

// Opens and reads the stream information. On failure returns null and sets error.
InputFormatPtr OpenSafeInput(const ioPath& path, std::string& error, bool findStreamInfo = true);

// Reads the stream information of an opened input; on failure returns null (the input closed)
// and sets error to FFmpeg's text.
InputFormatPtr ReadStreamInfo(InputFormatPtr input, std::string& error);

// The demuxer that reads the file as one picture (a single-picture reader where there is one, never
// a numbered sequence), for a reader that takes the demuxer by name; empty when the file does not
// open safely or is no picture.
std::string SafePictureFormat(const ioPath& path);

// FFmpeg's error text for an AVERROR code.
std::string AvErrorText(int code);

} // namespace Media
} // namespace Brenic
