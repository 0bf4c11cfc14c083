// Which known USB devices are connected: the connected devices' ids matched against the device
// table ("devices.json" in the resources folder), less the devices the user disabled. Detection
// runs only when asked; there is no hot-plug monitoring.
#pragma once

#include "DeviceDetection/Device.h"
#include "DeviceDetection/IUsbBus.h"
#include "core/ioPath.h"

#include <deque>
#include <memory>
#include <vector>

class DeviceDetector {
public:
    // Reads the bus through libusb and the table from the resources folder.
    DeviceDetector();
    // Reads the given bus and table (tests).
    DeviceDetector(std::unique_ptr<Brenic::IUsbBus> bus, Brenic::ioPath tableFile);
    ~DeviceDetector();
    DeviceDetector(const DeviceDetector&) = delete;
    DeviceDetector& operator=(const DeviceDetector&) = delete;

    // Reads the device table. False, with the table left empty, when the bus cannot be read or
    // the table is missing or malformed: detection is then unavailable for this run.
    bool Initialize();
    Brenic::ioPath GetDevicesFilePath() const;

    // The connected devices (ids only), ascending by (vendor, product), each once.
    std::vector<Device> FindDevices();
    // The table entries of the connected devices, grouped by device in ascending id order, table
    // order within one device; without the disabled devices unless includeDisabled.
    std::vector<Device> GetDevices(bool includeDisabled);

    // The disabled-device list from and to the settings.
    void GetDisabledDevices();
    void SetDisabledDevices();
    // Adds the device as the newest disabled one, trims the list to its length and stores it.
    void DisableDevice(const Device& device);

    const std::deque<Device>& DisabledDevices() const { return m_disabledDevices; }

private:
    std::vector<Device> m_devices;
    std::deque<Device> m_disabledDevices;
    std::unique_ptr<Brenic::IUsbBus> m_bus;
    Brenic::ioPath m_tableFile;
    bool m_toldNoDevice = false;
};
