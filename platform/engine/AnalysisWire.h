// What the application and its analysis helpers say to each other over the helper's standard
// input and output: frames of one length-prefixed, binary-encoded Core::Property each (strings
// travel byte for byte: file names, tags and thumbnails need not be UTF-8). A reply comes from a
// process that has just read an untrusted file, so reading checks every length and the depth.
#pragma once

#include "core/Property.h"
#include "core/ioPath.h"
#include "media/DvdReader.h"
#include "media/MediaProbe.h"

#include <string>

namespace Brenic {
namespace AnalysisWire {

// A frame holds at most this many bytes, and its property at most this many values (itself and
// every one below it): what an answer can need, with room to spare (a thumbnail is about 60 KB, a
// file's description a few hundred values). A helper that a decoder fault has taken over could
// otherwise send replies that take the application's memory.
constexpr size_t MAX_FRAME_BYTES = 4u << 20;
constexpr size_t MAX_FRAME_VALUES = 1u << 16;

std::string Encode(const Core::Property& property);
// False on malformed bytes or more than MAX_FRAME_VALUES values (then the property is left
// unchanged).
bool Decode(const std::string& bytes, Core::Property& property);
// True when the property makes a frame within both limits.
bool FitsInFrame(const Core::Property& property);

// A frame: 4 bytes of length (little-endian), then the encoded property.
std::string Frame(const Core::Property& property);
// How many bytes the frame at the start of buffer takes: 0 while it is incomplete, -1 when its
// length is over the limit.
long long FrameSize(const std::string& buffer);

// The requests.
enum class RequestKind { Media, Subtitles, Dvd };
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

// A DVD: its title tables and the analysis of its main title's first VOB file, or why it cannot
// be read. A DVD has at most this many titles, each at most this many sound and subtitle streams,
// and a title set at most this many VOB files.
constexpr size_t MAX_DVD_TITLES = 99;
constexpr size_t MAX_DVD_AUDIO_STREAMS = 8;
constexpr size_t MAX_DVD_SUBTITLE_STREAMS = 32;
constexpr size_t MAX_DVD_VOB_FILES = 9;
Core::Property MakeDvdReply(const Media::DvdInfo* dvd, const std::string& error, const Media::ProbeResult& mainTitle);
// False with error set when the DVD could not be read or the reply does not hold up: the folder
// is not the one asked about (videoTsFolder, as the application finds it), a count or time is out
// of bounds, the main title is not the longest of the titles, or the VOB files are not the main title
// set's own, in order, in that folder.
bool ReadDvdReply(const Core::Property& property, const ioPath& videoTsFolder, Media::DvdInfo& dvd,
                  Media::ProbeResult& mainTitle, std::string& error);

} // namespace AnalysisWire
} // namespace Brenic
