// Keys of a preset's format description and the ids of the input format groups.
#pragma once

#include <string>

namespace Brenic {
namespace Conf {

class IFormatFile {
public:
    // The container id of a preset ("mp4", "mkv", "mp3", "jpg").
    inline static const std::string TAG_CONTAINER = "container";
    // Stream limits of a container (format data of CreateDataHelper(IPreset::KEY_FORMAT, id)).
    inline static const std::string TAG_LIMITS = "limits";
    inline static const std::string TAG_LIMITS_AUDIO = "audio";      // int64: most audio streams
    inline static const std::string TAG_LIMITS_VIDEO = "video";      // int64: most video streams
    inline static const std::string TAG_LIMITS_SUBTITLE = "subtitle";  // int64: most subtitle streams
    inline static const std::string TAG_TITLE = "title";
    inline static const std::string FORMAT_GIF = "gif";

    // Input format groups (display names come from the "core" translator).
    inline static const std::string GROUP_ALL_VIDEO = "All Video";
    inline static const std::string GROUP_ALL_AUDIO = "All Audio";
    inline static const std::string GROUP_ALL_IMAGES = "All Images";
    inline static const std::string GROUP_DVD = "DVD";
};

} // namespace Conf
} // namespace Brenic
