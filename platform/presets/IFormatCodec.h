// Keys of a codec node in a preset's stream description (KEY_FILTER_VIDEO_CODEC / KEY_FILTER_AUDIO_CODEC).
#pragma once

#include <string>

namespace Brenic {
namespace Conf {

class IFormatCodec {
public:
    // FFmpeg codec name ("h264", "aac"): compares with a probed stream's codec id.
    inline static const std::string TAG_CODEC_ID = "codecId";
    // FFmpeg encoder name ("libx264", "aac").
    inline static const std::string TAG_ENCODER = "encoder";
    inline static const std::string TAG_BITRATE = "bitrate";                  // int64 bit/s
    // Present when the output size can be chosen; its value is one of the modes below.
    inline static const std::string TAG_BITRATE_MODE = "bitrateMode";
    inline static const std::string TAG_BITRATE_MODE_CBR = "cbr";             // TAG_BITRATE as given
    inline static const std::string TAG_BITRATE_MODE_CBR_AUTO = "cbr_auto";   // bitrate from the source
    inline static const std::string TAG_BITRATE_MODE_QUALITY = "quality";     // TAG_QUALITY (CRF, qscale)
    inline static const std::string TAG_QUALITY = "quality";                  // int64, encoder's scale
    inline static const std::string TAG_ENCODER_PRESET = "encoderPreset";     // "medium", "8"
    inline static const std::string TAG_OPTIONS = "options";                  // node of encoder options by name
    inline static const std::string TAG_MULTIPASS_ENCODING = "multipassEncoding";
    inline static const std::string TAG_MAIN_STREAM = "mainStream";
    inline static const std::string TAG_LANGUAGE = "language";
};

} // namespace Conf
} // namespace Brenic
