// Keys and codec ids of a video codec node, and the accelerated codecs of this installation
// (NVIDIA NVENC/CUVID, Intel Quick Sync), found by the implementation names of the core's codec factory.
#pragma once

#include <string>
#include <vector>

namespace Brenic {
namespace Conf {

class IFormatCodecVideo {
public:
    inline static const std::string TAG_FORMAT_CODEC_VIDEO = "videoCodec";
    inline static const std::string TAG_WIDTH = "width";          // int64
    inline static const std::string TAG_HEIGHT = "height";        // int64
    inline static const std::string TAG_FPS = "frameRate";        // ratio; 0/1 keeps the source rate
    inline static const std::string TAG_ASPECTX = "aspectX";
    inline static const std::string TAG_ASPECTY = "aspectY";
    inline static const std::string TAG_PIXEL_FORMAT = "pixelFormat";
    inline static const std::string CODEC_ID_MPEG1VIDEO = "mpeg1video";
    inline static const std::string CODEC_ID_MPEG2VIDEO = "mpeg2video";

    enum AcceleratorType {
        ACCELERATOR_NVIDIA = 0,          // NVENC encoders and CUVID decoders
        ACCELERATOR_NVIDIA_DECODER = 1,  // CUVID decoders only (used when type 0 is unsupported)
        ACCELERATOR_INTEL_HW = 2,        // Quick Sync encoders and decoders
        ACCELERATOR_INTEL_SW = 3,        // none in this build
    };

    // Codec ids ("h264", "hevc") that have an accelerated decoder / encoder of this type among the
    // core's implementations, in the factory's order; out is cleared first.
    static void GetAcceleratedDecoderCodecs(AcceleratorType type, std::vector<std::string>& out);
    static void GetAcceleratedEncoderCodecs(AcceleratorType type, std::vector<std::string>& out);
    // The FFmpeg implementation name ("h264_cuvid", "hevc_nvenc") for a codec id; "" when none.
    static std::string GetAcceleratedDecoder(AcceleratorType type, const std::string& codecId);
    static std::string GetAcceleratedEncoder(AcceleratorType type, const std::string& codecId);
};

} // namespace Conf
} // namespace Brenic
