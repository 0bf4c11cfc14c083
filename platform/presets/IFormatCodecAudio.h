// Keys and codec ids of an audio codec node and of the resample settings of an audio stream.
#pragma once

#include <string>

namespace Brenic {
namespace Conf {

class IFormatCodecAudio {
public:
    inline static const std::string TAG_FORMAT_CODEC_AUDIO = "audioCodec";
    inline static const std::string TAG_SAMPLE_RATE = "sampleRate";   // int64 Hz, -1 keeps the source rate
    inline static const std::string TAG_LAYOUT = "layout";            // FFmpeg layout name ("stereo")
    inline static const std::string TAG_CH_LAYOUT_UNKNOWN = "unknown";  // keep the source layout
    inline static const std::string CODEC_ID_AC3 = "ac3";
    inline static const std::string CODEC_ID_MP3 = "mp3";
    inline static const std::string CODEC_ID_AMR_NB = "amr_nb";

    // Channels of a layout name of the catalogue ("mono", "stereo", "5.1", "7.1"); 0 for any other,
    // which keeps the source's channels.
    static int ChannelsOfLayout(const std::string& layout)
    {
        if (layout == "mono")
            return 1;
        if (layout == "stereo")
            return 2;
        if (layout == "5.1" || layout == "5.1(side)")
            return 6;
        if (layout == "7.1")
            return 8;
        return 0;
    }
};

} // namespace Conf
} // namespace Brenic
