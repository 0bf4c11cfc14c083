#include "media/HardwareDevice.h"

#include "media/FormatHandles.h"

namespace Brenic {
namespace Media {

bool HardwareDeviceOpens(AVHWDeviceType type)
{
    if (type == AV_HWDEVICE_TYPE_NONE)
        return false;
    AVBufferRef* device = nullptr;
    const int rc = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0);
    const BufferRefPtr opened(device);  // only whether it opens matters
    return rc >= 0;
}

} // namespace Media
} // namespace Brenic
