/*
 * Matches the USB devices connected now against a JSON table of recommended presets, leaving out
 * those the user has disabled. Initialize loads the table into m_devices, and until it has
 * succeeded GetDevices finds no match. GetDevices lists the bus, rereads the disabled devices from
 * the settings, filters by them and returns the table's entries for what is left. DisableDevice
 * extends the disabled list in memory and writes it back whole, so it relies on GetDevices having
 * read the stored list before.
 */
#include "DeviceDetection/DeviceDetector.h"

#include "DeviceDetection/DeviceSettings.h"
#include "DeviceDetection/LibUsbBus.h"
#include "core/DataStream.h"
#include "core/FileUtils.h"
#include "core/Property.h"
#include "core/PropertySerializer.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "framework/ResourcePaths.h"

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <algorithm>
#include <cctype>
#include <locale>

using namespace Brenic;

namespace {

const std::string ROOT_ID = "devices";
const std::string DEVICES_BASE_FILE = "devices.json";

// Looked up at each use and null without an application object; the callers then go on with an
// empty list or the default limit, and store nothing.
std::shared_ptr<App::ISettingsManager> SettingsStore()
{
    App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}

// Ids are compared as strings, so the bus's numbers must take the table's form: 0x46d becomes
// "046d" and then "046D". Without the upper case, an id containing a letter would never match.
std::string UpperHex(unsigned short value)
{
    std::string text = IntToHex<unsigned short>(value);
    const std::locale locale;
    for (char& c : text)
        c = std::toupper(c, locale);
    return text;
}

ioPath DefaultTableFile()
{
    ioPath path = App::GetPathToResources();
    path /= DEVICES_BASE_FILE;
    return path.absolute().make_preferred();
}

} // namespace

DeviceDetector::DeviceDetector() : DeviceDetector(std::make_unique<LibUsbBus>(), DefaultTableFile()) {}

// A null bus is accepted: Initialize then returns false and FindDevices returns an empty list.
DeviceDetector::DeviceDetector(std::unique_ptr<IUsbBus> bus, ioPath tableFile)
    : m_bus(std::move(bus)), m_tableFile(std::move(tableFile))
{
}

DeviceDetector::~DeviceDetector() = default;

ioPath DeviceDetector::GetDevicesFilePath() const
{
    return m_tableFile;
}

bool DeviceDetector::Initialize()
{
    // Without a usable bus the table is not even looked for, and nothing is logged.
    if (!m_bus || !m_bus->IsAvailable())
        return false;
    const ioPath path = GetDevicesFilePath();
    if (!Core::FileExists(path)) {
        LOG(ERROR) << "Can not read standard presets from file " << path.utf8string() << ": file not found";
        return false;
    }
    // An optional data file: a malformed one switches detection off for this run and nothing more.
    std::vector<Device> table;
    try {
        Core::Property root(ROOT_ID);
        Core::PropertySerializer::Deserialize(root, Core::DataInputFile::Create(path), true);
        for (size_t i = 0; i < root.Count(); ++i) {
            const Core::Property entry = root.GetChild(i);
            Device device;
            device.vendorID = entry["vendorID"].GetString();
            device.productID = entry["productID"].GetString();
            device.presetID = entry["presetID"].GetString();
            device.displayName = entry["displayName"].GetString();
            table.push_back(std::move(device));
        }
    } catch (const std::exception& e) {
        LOG(ERROR) << "The device table " << path.utf8string() << " can not be read; device detection is off. Details: "
                   << boost::diagnostic_information(e);
        return false;
    }
    // Reached only when every entry has been read: a table that throws at its fifth entry leaves
    // none of the first four behind.
    m_devices.insert(m_devices.end(), table.begin(), table.end());
    return true;
}

std::vector<Device> DeviceDetector::FindDevices()
{
    if (!m_bus || !m_bus->IsAvailable())
        return {};
    std::vector<UsbDeviceId> ids;
    // A negative result means the listing failed and zero means an empty bus; the ids are used
    // only when it is positive.
    const long listed = m_bus->ListDevices(ids);
    if (listed == 0) {
        // No USB device at all is a machine's state, not an error: told once a run.
        if (!m_toldNoDevice)
            LOG(INFO) << "No USB device is connected";
        m_toldNoDevice = true;
        return {};
    }
    if (listed < 0) {
        LOG(ERROR) << "Error enumerating devices";
        return {};
    }
    // Sorting brings equal pairs together, which std::unique needs since it drops only
    // neighbouring duplicates. Products 2, 1, 2 of one vendor become 1, 2, 2 and then 1, 2, so two
    // identical devices plugged in at once are reported once.
    std::sort(ids.begin(), ids.end(), [](const UsbDeviceId& a, const UsbDeviceId& b) {
        return a.vendor != b.vendor ? a.vendor < b.vendor : a.product < b.product;
    });
    ids.erase(std::unique(ids.begin(), ids.end(),
                          [](const UsbDeviceId& a, const UsbDeviceId& b) { return a.vendor == b.vendor && a.product == b.product; }),
              ids.end());
    std::vector<Device> found;
    for (const UsbDeviceId& id : ids)
        found.push_back({UpperHex(id.vendor), UpperHex(id.product), std::string(), std::string()});
    return found;
}

std::vector<Device> DeviceDetector::GetDevices(bool includeDisabled)
{
    std::vector<Device> found = FindDevices();
    // Read even when disabled devices are to be included, because DisableDevice later adds to this
    // list and saves it.
    GetDisabledDevices();
    if (!includeDisabled)
        found.erase(std::remove_if(found.begin(), found.end(),
                                   [this](const Device& d) {
                                       return std::find(m_disabledDevices.begin(), m_disabledDevices.end(), d) !=
                                              m_disabledDevices.end();
                                   }),
                    found.end());
    // The result holds the table's entries, not the bus's, since only those carry a preset and a
    // name. A connected device missing from the table drops out, and one with two table rows
    // yields both, in table order.
    std::vector<Device> result;
    for (const Device& connected : found)
        for (const Device& entry : m_devices)
            if (entry == connected)
                result.push_back(entry);
    return result;
}

void DeviceDetector::GetDisabledDevices()
{
    // Cleared first, so that missing or empty settings mean that nothing is disabled, rather than
    // keeping the previous list.
    m_disabledDevices.clear();
    const auto settings = SettingsStore();
    const std::string text = settings ? settings->GetString(Settings::disabledDevices, std::string()) : std::string();
    if (text.empty())
        return;
    try {
        Core::Property root("");
        Core::PropertySerializer::Deserialize(root, Core::DataInputString::Create(text), true);
        if (!root.IsArray()) {
            LOG(ERROR) << "Can't parse devices that were disabled in auto-detection dialog";
            return;
        }
        for (size_t i = 0; i < root.Count(); ++i) {
            const Core::Property& child = root.GetChild(i);
            // A bad entry is skipped alone and the rest still count. An exception, by contrast,
            // ends the reading, but the entries taken up to then stay in the list.
            if (!child.IsArray() || !child.ChildExists("vendorID") || !child.ChildExists("productID")) {
                LOG(ERROR) << "Disabled devices aren't stored in array or don't have vendor or product ID";
                continue;
            }
            // The preset and name can stay empty because devices are equal by their two ids alone.
            m_disabledDevices.push_back({child["vendorID"].GetString(), child["productID"].GetString(), std::string(), std::string()});
        }
    } catch (const std::exception& e) {
        LOG(ERROR) << "Exception caught while reading devices that were disabled for auto-detect. Details: "
                   << boost::diagnostic_information(e);
    }
}

void DeviceDetector::SetDisabledDevices()
{
    Core::Property root(Settings::disabledDevices);
    // The root and each entry are marked as arrays because GetDisabledDevices rejects any that are
    // not.
    root.SetArrayType();
    for (const Device& device : m_disabledDevices) {
        Core::Property entry("");
        entry.SetArrayType();
        entry.SetChildT<std::string>("vendorID", device.vendorID);
        entry.SetChildT<std::string>("productID", device.productID);
        root.Add(entry);
    }
    const SP<Core::DataOutputString> text = Core::DataOutputString::Create();
    Core::PropertySerializer::Serialize(root, text, true);
    if (const auto settings = SettingsStore())
        settings->SetString(Settings::disabledDevices, text->GetString());
}

void DeviceDetector::DisableDevice(const Device& device)
{
    m_disabledDevices.push_back(device);
    const auto settings = SettingsStore();
    const int max = settings ? settings->GetInt(Settings::disabledDevicesMaxCount, Settings::disabledDevicesMaxCountDefault)
                             : Settings::disabledDevicesMaxCountDefault;
    // The oldest entries go first: with a limit of 3, adding D to A, B, C saves B, C, D. A limit
    // of 0 empties the list, and a negative one leaves it unbounded; the sign is tested before the
    // cast, which would turn -1 into a huge size.
    if (max >= 0)
        while (m_disabledDevices.size() > size_t(max))
            m_disabledDevices.pop_front();
    SetDisabledDevices();
}
