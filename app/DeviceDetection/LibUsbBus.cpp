/*
 * Reads the ids of connected USB devices through libusb's default context, opened in the
 * constructor and closed in the destructor; after a failed start, listing returns 0 and no ids.
 */
#include "DeviceDetection/LibUsbBus.h"

#include <glog/logging.h>
#include <libusb.h>

namespace Brenic {

LibUsbBus::LibUsbBus()
{
    if (libusb_init(nullptr) < 0)
        LOG(ERROR) << "Can't open and initialize libusb";
    else
        m_initialized = true;
}

LibUsbBus::~LibUsbBus()
{
    if (m_initialized)
        libusb_exit(nullptr);
}

long LibUsbBus::ListDevices(std::vector<UsbDeviceId>& ids)
{
    ids.clear();
    if (!m_initialized)
        return 0;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(nullptr, &list);
    if (count < 1) {
        if (list)
            libusb_free_device_list(list, 1);
        return long(count);
    }
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor descriptor{};
        // A descriptor that cannot be read holds no ids worth matching.
        if (libusb_get_device_descriptor(list[i], &descriptor) < 0)
            continue;
        ids.push_back({descriptor.idVendor, descriptor.idProduct});
    }
    // The ids are copied by now, so the list can go together with the device references it holds.
    libusb_free_device_list(list, 1);
    // This counts listed devices, not ids: with 3 devices and one unreadable descriptor it returns
    // 3 while ids holds 2.
    return long(count);
}

} // namespace Brenic
