// Child names of the stream and source descriptions (Core::Property) that the probe fills.
#pragma once

namespace Brenic {
namespace ClientAPI {
namespace Keys {

inline constexpr const char* CODEC_ID = "codec_id";        // FFmpeg codec short name ("h264")
inline constexpr const char* CODEC_NAME = "codec_name";    // long name
inline constexpr const char* MEDIA_TYPE = "media_type";    // MediaType as int
inline constexpr const char* INDEX = "index";              // stream index in its file
inline constexpr const char* STREAM_ID = "stream_id";      // the container's id of the stream (a program
                                                           // stream's: 0x80 a DVD's first AC-3 sound,
                                                           // 0x20 its first subpictures)
inline constexpr const char* BITRATE = "bitrate";          // bit/s, 0 when unknown
inline constexpr const char* DURATION = "duration";        // microseconds, 0 when unknown
inline constexpr const char* MAIN_STREAM = "main_stream";  // default disposition
inline constexpr const char* WIDTH = "width";
inline constexpr const char* HEIGHT = "height";
inline constexpr const char* SAMPLE_ASPECT = "sample_aspect";    // ratio
inline constexpr const char* DISPLAY_ASPECT = "display_aspect";  // ratio
inline constexpr const char* ASPECTX = "aspectx";
inline constexpr const char* ASPECTY = "aspecty";
inline constexpr const char* FPS = "fps";                  // ratio
inline constexpr const char* PIXEL_FORMAT = "pixel_format";
inline constexpr const char* BIT_DEPTH = "bit_depth";
inline constexpr const char* ATTACHED_PICTURE = "attached_picture";
inline constexpr const char* SAMPLE_RATE = "sample_rate";
inline constexpr const char* CHANNELS = "channels";
inline constexpr const char* LAYOUT = "layout";
inline constexpr const char* SAMPLE_FORMAT = "sample_format";
inline constexpr const char* TEXT_SUBTITLE = "text_subtitle";  // bool: text, not pictures
inline constexpr const char* METADATA = "metadata";
inline constexpr const char* LANGUAGE = "language";
inline constexpr const char* TITLE = "title";
inline constexpr const char* AUTHOR = "author";
inline constexpr const char* ROTATE = "rotate";           // under METADATA: clockwise degrees as text

} // namespace Keys
} // namespace ClientAPI
} // namespace Brenic
