#include "media/HardwareDevice.h"

extern "C" {
#include <libavutil/buffer.h>
}

namespace Brenic {
namespace Media {

bool HardwareDeviceOpens(AVHWDeviceType type)
{
    if (type == AV_HWDEVICE_TYPE_NONE)
        return false;
    AVBufferRef* device = nullptr;
    const int rc = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0);
    av_buffer_unref(&device);
    return rc >= 0;
}

} // namespace Media
} // namespace Brenic
