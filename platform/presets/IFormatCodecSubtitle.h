// Keys of subtitle settings in a preset.
#pragma once

#include <string>

namespace Brenic {
namespace Conf {

class IFormatCodecSubtitle {
public:
    inline static const std::string TAG_SUBTITLE_AUTHOR = "subtitleAuthor";
    // The subtitles page's "Auto" encoding.
    inline static const std::string SUBTITLE_ENCODING_DEFAULT = "";
};

} // namespace Conf
} // namespace Brenic
