// Whether FFmpeg can open a hardware device of a type on this machine (a driver and a device are
// present). Opening may take a moment; callers keep the answer.
#pragma once

extern "C" {
#include <libavutil/hwcontext.h>
}

namespace Brenic {
namespace Media {

bool HardwareDeviceOpens(AVHWDeviceType type);

} // namespace Media
} // namespace Brenic
