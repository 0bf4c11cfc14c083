// The USB bus read through libusb's default context: enumeration only, no device is opened.
#pragma once

#include "DeviceDetection/IUsbBus.h"

namespace Brenic {

class LibUsbBus : public IUsbBus {
public:
    // Initialises libusb; a failure is logged and leaves the bus unavailable.
    LibUsbBus();
    ~LibUsbBus() override;
    LibUsbBus(const LibUsbBus&) = delete;
    LibUsbBus& operator=(const LibUsbBus&) = delete;

    bool IsAvailable() const override { return m_initialized; }
    long ListDevices(std::vector<UsbDeviceId>& ids) override;

private:
    bool m_initialized = false;
};

} // namespace Brenic
