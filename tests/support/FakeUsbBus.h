// A USB bus that lists the ids a test gives it; the test keeps a pointer to change them later.
#pragma once

#include "DeviceDetection/IUsbBus.h"

#include <vector>

namespace Brenic {
namespace Test {

class FakeUsbBus : public IUsbBus {
public:
    explicit FakeUsbBus(std::vector<UsbDeviceId> ids = {}, bool available = true) : ids(std::move(ids)), available(available) {}
    bool IsAvailable() const override { return available; }
    long ListDevices(std::vector<UsbDeviceId>& out) override
    {
        ++listings;
        out = ids;
        return listResult ? listResult : long(ids.size());
    }

    std::vector<UsbDeviceId> ids;
    bool available;
    // When not 0, the count ListDevices reports (a negative libusb error, for example).
    long listResult = 0;
    int listings = 0;
};

} // namespace Test
} // namespace Brenic
