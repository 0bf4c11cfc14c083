// The device detector over lists of USB ids: the id texts, matching against a device table, the
// disabled devices kept in the real settings store with their limit, the failures that switch
// detection off, the shipped device table and a smoke test of the real bus.
#include "DeviceDetection/DeviceDetector.h"
#include "DeviceDetection/DeviceSettings.h"
#include "DeviceDetection/LibUsbBus.h"

#include "core/Property.h"
#include "core/PropertySerializer.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "framework/ResourcePaths.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"
#include "support/FakeUsbBus.h"
#include "support/LogCapture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Brenic;
using Brenic::Test::FakeUsbBus;

namespace {

// An application with a settings manager must exist before this is called. The tests share that
// one store, so they remove the keys they depend on rather than expect them to be unset.
std::shared_ptr<App::ISettingsManager> Store()
{
    return App::Application::Instance()->GetSettingsManager();
}

// The texts are pasted into JSON as they stand, so they must not contain quotes or backslashes.
struct Entry {
    const char* vendor;
    const char* product;
    const char* preset;
    const char* name;
};

// "vid:pid:preset:name" for each device, to compare whole lists at once.
std::vector<std::string> Texts(const std::vector<Device>& devices)
{
    // A device that was listed but not matched against the table has no preset and no name, which
    // gives a text such as "0001:0A0B::".
    std::vector<std::string> texts;
    for (const Device& d : devices)
        texts.push_back(d.vendorID + ":" + d.productID + ":" + d.presetID + ":" + d.displayName);
    return texts;
}

class Detector : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // Disabled devices and their limit outlive a detector, so values left by an earlier test
        // would hide devices in this one.
        Store()->Remove(Settings::disabledDevices);
        Store()->Remove(Settings::disabledDevicesMaxCount);
        // The rows are deliberately not in id order, and the two for 05AC:12A8 stand apart. The
        // grouping and ordering checks rely on both.
        WriteTable({{"05AC", "12A8", "iphone_720p", "iPhone 6"},
                    {"1000", "0001", "android_720p", "Phone A"},
                    {"0500", "0A0B", "ipad_720p", "Tablet"},
                    {"05AC", "12A8", "iphone_1080p", "iPhone 6 (Full HD)"}});
    }
    void WriteTable(const std::vector<Entry>& entries)
    {
        std::string text = "{\"devices\": [";
        for (size_t i = 0; i < entries.size(); ++i)
            text += std::string(i ? "," : "") + "{\"vendorID\": \"" + entries[i].vendor + "\", \"productID\": \"" +
                    entries[i].product + "\", \"presetID\": \"" + entries[i].preset + "\", \"displayName\": \"" +
                    entries[i].name + "\"}";
        WriteTableText(text + "]}");
    }
    void WriteTableText(const std::string& text)
    {
        // Truncating lets a test replace the table with a shorter one without old text left at the
        // end. The file closes when the function returns, so a detector made afterwards reads the
        // whole text.
        QFile file(TablePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.data(), qint64(text.size()));
    }
    QString TablePath() const { return folder.path() + "/devices.json"; }
    // A detector whose bus the test can still reach through bus.
    std::unique_ptr<DeviceDetector> Make(std::vector<UsbDeviceId> ids, bool available = true)
    {
        auto fake = std::make_unique<FakeUsbBus>(std::move(ids), available);
        // The detector takes ownership of the fake, so its address is noted before the move. The
        // pointer is valid while that detector lives, and each further call makes it refer to the
        // newest fake.
        bus = fake.get();
        return std::make_unique<DeviceDetector>(std::move(fake), ioPath().innerFrom(TablePath()));
    }

    QTemporaryDir folder;
    FakeUsbBus* bus = nullptr;
};

} // namespace

TEST(DeviceIds, AreFourHexadecimalDigits)
{
    EXPECT_EQ(IntToHex<unsigned short>(0x05ac), "05ac");
    // Short values are padded with zeros, so 0x1 becomes "0001". The letters come out in lower
    // case here, while the device lists below use upper case.
    EXPECT_EQ(IntToHex<unsigned short>(0x1), "0001");
    EXPECT_EQ(IntToHex<unsigned short>(0xffff), "ffff");
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE((Device{"05AC", "12A8", "a", "x"} == Device{"05AC", "12A8", "b", "y"})) << "the ids alone decide";
    EXPECT_FALSE((Device{"05AC", "12A8", "a", "x"} == Device{"05AC", "12A9", "a", "x"}));
}

TEST_F(Detector, ConnectedDevicesAreListedOnceInAscendingIdOrderAsUpperCaseText)
{
    // Five ids with one pair repeated give four devices. The vendor decides the order first and
    // the product breaks ties, so 05AC:0001 comes before 05AC:12A8.
    auto detector = Make({{0x1000, 0x0001}, {0x05ac, 0x12a8}, {0x0001, 0x0a0b}, {0x05ac, 0x12a8}, {0x05ac, 0x0001}});
    ASSERT_TRUE(detector->Initialize());
    EXPECT_EQ(Texts(detector->FindDevices()),
              (std::vector<std::string>{"0001:0A0B::", "05AC:0001::", "05AC:12A8::", "1000:0001::"}));
}

TEST_F(Detector, TableEntriesOfConnectedDevicesComeGroupedByDeviceInTableOrder)
{
    // 1234:5678 has no row in the table and drops out. The phone with two rows yields two results,
    // the first and the last row, brought together under its id.
    auto detector = Make({{0x1000, 0x0001}, {0x05ac, 0x12a8}, {0x0500, 0x0a0b}, {0x1234, 0x5678}});
    ASSERT_TRUE(detector->Initialize());
    EXPECT_EQ(Texts(detector->GetDevices(false)),
              (std::vector<std::string>{"0500:0A0B:ipad_720p:Tablet", "05AC:12A8:iphone_720p:iPhone 6",
                                        "05AC:12A8:iphone_1080p:iPhone 6 (Full HD)", "1000:0001:android_720p:Phone A"}));
    // Emptying the bus after a successful call shows that the next call asks the bus again instead
    // of answering from the earlier list.
    bus->ids.clear();
    EXPECT_TRUE(detector->GetDevices(true).empty());
}

TEST_F(Detector, ADisabledDeviceIsLeftOutOfAutomaticDetectionOnlyAndRemembered)
{
    auto detector = Make({{0x05ac, 0x12a8}, {0x0500, 0x0a0b}});
    ASSERT_TRUE(detector->Initialize());
    // One row is passed, but the ids alone identify the device, so both iPhone rows vanish from
    // automatic detection. Asking with true brings back all three rows: two for the phone and one
    // for the tablet.
    detector->DisableDevice(Device{"05AC", "12A8", "iphone_720p", "iPhone 6"});
    EXPECT_EQ(Texts(detector->GetDevices(false)), std::vector<std::string>{"0500:0A0B:ipad_720p:Tablet"});
    EXPECT_EQ(detector->GetDevices(true).size(), 3u) << "the detect button finds disabled devices too";

    // The next run reads the list back from the settings.
    auto next = Make({{0x05ac, 0x12a8}});
    ASSERT_TRUE(next->Initialize());
    EXPECT_TRUE(next->GetDevices(false).empty());
    ASSERT_EQ(next->DisabledDevices().size(), 1u);
    EXPECT_EQ(next->DisabledDevices().front().presetID, "") << "only the ids are stored";
}

TEST_F(Detector, TheDisabledListKeepsTheNewestUpToItsLength)
{
    // Four devices are disabled in each case. A limit of 3 drops the oldest, 0001; 0 keeps none;
    // -1 sets no limit; and 10 is never reached.
    const struct {
        int max;
        std::vector<std::string> kept;
    } cases[] = {
        {3, {"0002:0000", "0003:0000", "0004:0000"}},
        {0, {}},
        {-1, {"0001:0000", "0002:0000", "0003:0000", "0004:0000"}},
        {10, {"0001:0000", "0002:0000", "0003:0000", "0004:0000"}},
    };
    for (const auto& c : cases) {
        Store()->Remove(Settings::disabledDevices);
        Store()->SetInt(Settings::disabledDevicesMaxCount, c.max);
        auto detector = Make({});
        for (const char* vendor : {"0001", "0002", "0003", "0004"})
            detector->DisableDevice(Device{vendor, "0000", "", ""});
        // A second detector reads the list, so the check sees what reached the store and not what
        // the first one holds in memory. Neither needs Initialize for this.
        auto reader = Make({});
        reader->GetDisabledDevices();
        std::vector<std::string> kept;
        for (const Device& d : reader->DisabledDevices())
            kept.push_back(d.vendorID + ":" + d.productID);
        EXPECT_EQ(kept, c.kept) << "limit " << c.max;
    }
    // With the key removed the default limit applies. Five devices more than it are disabled, and
    // the list must end at exactly the default length.
    Store()->Remove(Settings::disabledDevicesMaxCount);
    auto detector = Make({});
    for (int i = 0; i < Settings::disabledDevicesMaxCountDefault + 5; ++i)
        detector->DisableDevice(Device{IntToHex<unsigned short>(i), "0000", "", ""});
    EXPECT_EQ(detector->DisabledDevices().size(), size_t(Settings::disabledDevicesMaxCountDefault));
}

// The stored form of a disabled-device list whose entries have these ids ("" leaves a key out).
std::string StoredList(const std::vector<std::pair<std::string, std::string>>& entries)
{
    // The root carries the settings key as its name, and both the root and its nameless elements
    // are marked as arrays. An entry such as {"05AC", ""} is stored with a vendor and no product.
    Core::Property root(Settings::disabledDevices);
    root.SetArrayType();
    for (const auto& [vendor, product] : entries) {
        Core::Property entry("");
        entry.SetArrayType();
        if (!vendor.empty())
            entry.SetChildT<std::string>("vendorID", vendor);
        if (!product.empty())
            entry.SetChildT<std::string>("productID", product);
        root.Add(entry);
    }
    return Core::PropertySerializer::ToString(root);
}

TEST_F(Detector, AMalformedDisabledListDisablesWhatCanBeReadAndSaysWhy)
{
    // The three cases break at different depths: the root has the wrong shape, one element is
    // incomplete, and the text cannot be parsed at all. In the second, the good entry after the
    // bad one must still be disabled.
    const struct {
        const char* what;
        std::string stored;
        std::vector<std::string> disabled;
        const char* logged;
    } cases[] = {
        {"root not an array", R"({"disabledDevices": {"vendorID": "05AC"}})", {},
         "Can't parse devices that were disabled in auto-detection dialog"},
        {"an element without a product id", StoredList({{"05AC", ""}, {"0500", "0A0B"}}),
         {"0500:0A0B"}, "Disabled devices aren't stored in array or don't have vendor or product ID"},
        {"not a text of the serializer", "{[", {}, "Exception caught while reading devices that were disabled for auto-detect"},
    };
    for (const auto& c : cases) {
        Store()->SetString(Settings::disabledDevices, c.stored);
        auto detector = Make({});
        Brenic::Test::LogCapture log;
        detector->GetDisabledDevices();
        std::vector<std::string> disabled;
        for (const Device& d : detector->DisabledDevices())
            disabled.push_back(d.vendorID + ":" + d.productID);
        EXPECT_EQ(disabled, c.disabled) << c.what;
        EXPECT_TRUE(log.Has(c.logged)) << c.what << "\n" << log.Text();
        // Reading must not write back what it managed to understand, or the unreadable part of the
        // user's list would be lost.
        EXPECT_EQ(Store()->GetString(Settings::disabledDevices, ""), c.stored) << c.what << ": the stored text stays";
    }
}

TEST_F(Detector, AnUnreadableBusOrTableSwitchesDetectionOffWithoutThrowing)
{
    {
        auto detector = Make({{0x05ac, 0x12a8}}, false);
        EXPECT_FALSE(detector->Initialize());
        EXPECT_TRUE(detector->GetDevices(true).empty());
        // The detector is still in scope here, so the fake it owns can be asked how often it was
        // listed.
        EXPECT_EQ(bus->listings, 0) << "an unavailable bus is not read";
    }
    {
        QFile::remove(TablePath());
        Brenic::Test::LogCapture log;
        auto detector = Make({{0x05ac, 0x12a8}});
        EXPECT_FALSE(detector->Initialize());
        EXPECT_TRUE(log.Has("Can not read standard presets from file " + TablePath().toStdString() + ": file not found"));
    }
    // One row lacks keys, one text is no JSON, and one row holds a number where a text is
    // expected. Writing each text also recreates the file removed above.
    for (const std::string& text : {std::string("{\"devices\": [{\"vendorID\": \"05AC\"}]}"), std::string("not a table"),
                                    std::string("{\"devices\": [{\"vendorID\": 5, \"productID\": \"12A8\", \"presetID\": \"a\", "
                                                "\"displayName\": \"b\"}]}")}) {
        WriteTableText(text);
        auto detector = Make({{0x05ac, 0x12a8}});
        // Starting from true means the check below passes only if Initialize itself returned
        // false, not if it threw before the assignment.
        bool ok = true;
        EXPECT_NO_THROW(ok = detector->Initialize()) << text;
        EXPECT_FALSE(ok) << text;
        EXPECT_TRUE(detector->GetDevices(true).empty()) << text << ": nothing half read is matched";
    }
}

TEST_F(Detector, NoDeviceAtAllIsToldOnceAsInformationNotAsAnError)
{
    auto detector = Make(std::vector<UsbDeviceId>());
    // An empty bus is no failure: initialization succeeds, and the absence of devices is reported
    // when they are looked for.
    ASSERT_TRUE(detector->Initialize());
    {
        Brenic::Test::LogCapture log;
        EXPECT_TRUE(detector->FindDevices().empty());
        EXPECT_TRUE(log.Has("No USB device is connected"));
        EXPECT_FALSE(log.Has("Error enumerating devices"));
    }
    // The first capture has ended with its block, so this one sees just the second search by the
    // same detector.
    Brenic::Test::LogCapture again;
    EXPECT_TRUE(detector->FindDevices().empty());
    EXPECT_FALSE(again.Has("No USB device is connected")) << "once a run";
}

TEST_F(Detector, AFailedEnumerationFindsNothing)
{
    auto detector = Make({{0x05ac, 0x12a8}});
    ASSERT_TRUE(detector->Initialize());
    // The phone is still among the ids given to the fake, so an empty result shows that a negative
    // return value overrides them. Two different values are tried because both must be treated
    // alike.
    for (long result : {-1L, -99L}) {
        bus->listResult = result;
        Brenic::Test::LogCapture log;
        EXPECT_TRUE(detector->FindDevices().empty());
        EXPECT_TRUE(log.Has("Error enumerating devices"));
    }
}

TEST(ShippedDeviceTable, EveryEntryReadsAndNamesAStandardPreset)
{
    ioPath table = App::GetPathToResources();
    table /= ioPath("devices.json");
    // A bus on which every vendor/product pair written in the table is connected.
    QFile file(QString::fromStdString(table.utf8string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A pair counts when productID directly follows vendorID. Lower-case digits are accepted on
    // purpose: such a row is counted here, and the upper-case check or the comparison of totals
    // below then exposes it.
    const QRegularExpression pair("\"vendorID\":\\s*\"([0-9A-Fa-f]+)\",\\s*\"productID\":\\s*\"([0-9A-Fa-f]+)\"");
    auto bus = std::make_unique<FakeUsbBus>();
    int entries = 0;
    // Rows are counted, not distinct devices. Two rows sharing one pair put it on the bus twice,
    // the detector lists that device once, and its two rows still give two results, so the totals
    // agree.
    for (auto it = pair.globalMatch(QString::fromUtf8(file.readAll())); it.hasNext(); ++entries) {
        const auto m = it.next();
        bus->ids.push_back({(unsigned short)(m.captured(1).toUInt(nullptr, 16)), (unsigned short)(m.captured(2).toUInt(nullptr, 16))});
    }
    // Without this, a pattern that matched nothing would let the comparison and the loop below
    // pass on empty lists.
    ASSERT_GT(entries, 0);
    DeviceDetector detector(std::move(bus), table);
    ASSERT_TRUE(detector.Initialize());
    SP<ClientAPI::PresetStorage> store = ClientAPI::PresetStorage::Create(Conf::GetStandardPresetsFolder(), ioPath());
    store->LoadPresets();
    const QRegularExpression id("^[0-9A-F]{4}$");
    Store()->Remove(Settings::disabledDevices);
    // Passing true includes disabled devices, so the total does not depend on what was switched
    // off.
    const std::vector<Device> devices = detector.GetDevices(true);
    EXPECT_EQ(int(devices.size()), entries) << "every entry is matched: its ids are in the one text form";
    for (const Device& d : devices) {
        EXPECT_TRUE(id.match(QString::fromStdString(d.vendorID)).hasMatch()) << d.displayName;
        EXPECT_TRUE(id.match(QString::fromStdString(d.productID)).hasMatch()) << d.displayName;
        EXPECT_FALSE(d.displayName.empty());
        EXPECT_TRUE(store->GetPreset(d.presetID)) << d.displayName << " names " << d.presetID;
    }
}

TEST(RealUsbBus, ListsWithoutOpeningAnything)
{
    // A container may have no USB bus at all; either way the bus answers and nothing breaks.
    LibUsbBus bus;
    std::vector<UsbDeviceId> ids;
    const long count = bus.ListDevices(ids);
    if (!bus.IsAvailable()) {
        EXPECT_EQ(count, 0);
    }
    // The count may exceed the list, but never the reverse. A negative count is raised to 0, so a
    // failed listing must leave the list empty.
    EXPECT_LE(long(ids.size()), std::max(0L, count));
}
