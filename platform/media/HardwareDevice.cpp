#include "media/HardwareDevice.h"

#include "media/CoreManager.h"
#include "media/FormatHandles.h"

#include <glog/logging.h>

#include <map>
#include <mutex>

namespace Brenic {
namespace Media {

bool HardwareDeviceOpens(AVHWDeviceType type)
{
    if (type == AV_HWDEVICE_TYPE_NONE)
        return false;
    // Asked once a run: a device that is absent is no error, and is told once, as information.
    static std::mutex mutex;
    static std::map<AVHWDeviceType, bool> known;
    std::lock_guard<std::mutex> lock(mutex);
    const auto found = known.find(type);
    if (found != known.end())
        return found->second;
    int rc = 0;
    {
        const Core::QuietFfmpegMessages quiet;
        AVBufferRef* device = nullptr;
        rc = av_hwdevice_ctx_create(&device, type, nullptr, nullptr, 0);
        const BufferRefPtr opened(device);  // only whether it opens matters
    }
    const char* const name = av_hwdevice_get_type_name(type);
    LOG(INFO) << "Hardware device " << (name ? name : "?") << (rc >= 0 ? " opens" : " is not available");
    known.emplace(type, rc >= 0);
    return rc >= 0;
}

} // namespace Media
} // namespace Brenic
