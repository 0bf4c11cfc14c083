// Keys of the filter settings a preset gives its streams: the video resize node
// (RESIZE_FILTER -> RESIZE -> frame size mode, mode, width, height), the audio resample node
// (RESAMPLE_FILTER -> RESAMPLE -> sample rate, layout) and the frame-rate node. The processing
// library's filter class ids and keys use these same texts.
#pragma once

#include <string>

namespace Brenic {
namespace Conf {

class PresetFilterKeys {
public:
    inline static const std::string RESIZE_FILTER_CLASS_ID = "IFilterResize";
    inline static const std::string RESIZE_CLASS_ID = "IResize";
    inline static const std::string FRAME_SIZE_MODE = "frameSizeMode";
    inline static const std::string FRAME_SIZE_ORIGINAL = "Original";
    inline static const std::string FRAME_SIZE_HALF_ORIGINAL = "Half of original";
    inline static const std::string FRAME_SIZE_QUARTER_ORIGINAL = "Quarter of original";
    inline static const std::string FRAME_SIZE_CUSTOM = "Custom";
    inline static const std::string MODE = "mode";
    inline static const std::string MODE_SMART_FIT = "smartFit";   // fit inside, pad to the size
    inline static const std::string MODE_UP_TO = "upTo";           // fit inside, never enlarge
    inline static const std::string MODE_STRETCH = "stretch";      // exactly the size
    inline static const std::string METHOD = "method";

    inline static const std::string RESAMPLE_FILTER_CLASS_ID = "IFilterResample";
    inline static const std::string RESAMPLE_CLASS_ID = "IResample";

    inline static const std::string FRAME_RATE_FILTER_CLASS_ID = "IFilterFrameRate";
};

} // namespace Conf
} // namespace Brenic
