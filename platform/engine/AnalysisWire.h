// What the application and its analysis helpers say to each other over the helper's standard
// input and output: frames of one length-prefixed, binary-encoded Core::Property each (strings
// travel byte for byte: file names, tags and thumbnails need not be UTF-8). A reply comes from a
// process that has just read an untrusted file, so reading checks every length and the depth.
#pragma once

#include "core/Property.h"
#include "core/ioPath.h"
#include "media/MediaProbe.h"

#include <string>

namespace Brenic {
namespace AnalysisWire {

// A frame holds at most this many bytes (a thumbnail is far smaller).
constexpr size_t MAX_FRAME_BYTES = 64u << 20;

std::string Encode(const Core::Property& property);
// False on malformed bytes (then the property is left unchanged).
bool Decode(const std::string& bytes, Core::Property& property);

// A frame: 4 bytes of length (little-endian), then the encoded property.
std::string Frame(const Core::Property& property);
// How many bytes the frame at the start of buffer takes: 0 while it is incomplete, -1 when its
// length is over the limit.
long long FrameSize(const std::string& buffer);

// The requests.
enum class RequestKind { Media, Subtitles };
struct Request {
    RequestKind kind = RequestKind::Media;
    ioPath path;
    Media::ThumbnailParams params;
};
Core::Property MakeRequest(const Request& request);
bool ReadRequest(const Core::Property& property, Request& request);

// A media analysis result; the file's path is the request's and does not travel.
Core::Property MakeMediaReply(const Media::ProbeResult& result);
Media::ProbeResult ReadMediaReply(const Core::Property& property, const ioPath& path);

// The subtitle streams of a subtitle file, or why there are none.
Core::Property MakeSubtitlesReply(const ClientAPI::ConstStreamInfoList& streams, const std::string& error);
ClientAPI::ConstStreamInfoList ReadSubtitlesReply(const Core::Property& property, const ioPath& path,
                                                  std::string& error);

} // namespace AnalysisWire
} // namespace Brenic
