// The USB bus as the device detector sees it: the vendor and product ids of the connected devices.
// Tests give lists of ids; the program reads the bus through libusb.
#pragma once

#include <vector>

namespace Brenic {

struct UsbDeviceId {
    unsigned short vendor = 0;
    unsigned short product = 0;
};

class IUsbBus {
public:
    virtual ~IUsbBus() = default;
    // Whether the bus can be read at all.
    virtual bool IsAvailable() const = 0;
    // The number of listed devices (below 1 when there is none or the bus cannot be listed) and
    // the ids of those whose descriptor could be read.
    virtual long ListDevices(std::vector<UsbDeviceId>& ids) = 0;
};

} // namespace Brenic
