// Preset entries made from the real catalogue and from small fixture presets: their data roles,
// their pictures with the fallbacks, and the acceleration marks that capability reports set.
#include "Presets/AccelerationCapabilitiesHandler.h"
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetItemRole.h"

#include "support/LogCapture.h"
#include "support/TestCatalogue.h"
#include "presets/Preset.h"

#include <QApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <gtest/gtest.h>

#include <memory>
#include <thread>

using namespace Brenic;
using Features = ITranscoderDataItemInfo::TranscodingFeatures;

namespace {

// An unknown id is recorded as a failure but does not stop the test, and the null pointer still
// reaches the caller. CreatePresetItem answers that with std::invalid_argument, so the id in the
// first message tells which preset was missing.
SP<const Conf::IPreset> Catalogued(const std::string& id)
{
    SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPreset(id);
    EXPECT_TRUE(preset) << id;
    return preset;
}

// Builds by hand the property tree that the creator reads for a video stream: the type id, the
// codec node with its codecId, and the resize node nested inside IFilterResize. The stream carries
// nothing else, so a test controls exactly what the texts can be made from.
Core::Property VideoStream(const Core::Property& resize, const std::string& codec = "h264")
{
    Core::Property stream("");
    stream.SetChildT(Conf::IPreset::KEY_TYPE_ID, Conf::IPreset::STREAM_TYPE_VIDEO);
    Core::Property videoCodec(Conf::IPreset::KEY_FILTER_VIDEO_CODEC);
    videoCodec.SetChildT(std::string("codecId"), codec);
    stream.SetChild(videoCodec);
    Core::Property filter("IFilterResize");
    filter.SetChild(resize);
    stream.SetChild(filter);
    return stream;
}

// The width comes in as a whole property rather than a number, so that a test can pass a value
// that is not numeric. The height is fixed at 360, which is where the second half of "640x360"
// comes from.
Core::Property CustomSize(const std::string& mode, const Core::Property& width)
{
    Core::Property resize("IResize");
    resize.SetChildT(std::string("frameSizeMode"), std::string("Custom"));
    resize.SetChildT(std::string("mode"), mode);
    resize.SetChild(width);
    resize.SetChildT(std::string("height"), 360LL);
    return resize;
}

// The preset starts without streams. Its id "fixture" and its name "Fixture" differ in case on
// purpose of the checks below: one log message is expected with the name, another with the id.
SP<Conf::Preset> Fixture(std::vector<std::string> tags = {"format_mkv"})
{
    SP<Conf::Preset> preset = Conf::Preset::Create("fixture", "Fixture", "mkv");
    for (const std::string& tag : tags)
        preset->AddTag(tag);
    return preset;
}

// QImage equality also compares the pixel format, so both overloads convert to ARGB32 before
// anything is compared. QIcon scales a pixmap down to the requested size but not up, so a picture
// file that fits in 128x144 comes back with its own pixels and can equal the image read from the
// file.
QImage Picture(const QIcon& icon)
{
    return icon.pixmap(QSize(128, 144)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// A path that cannot be loaded gives a null image, and the conversion keeps it null, so callers
// can use isNull() to test that a resource exists.
QImage Picture(const QString& path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

struct Texts {
    QString format, resolution, video, audio;
};

// A role that was never set reads as an empty string here, so these texts cannot tell an absent
// role from an empty one. Tests that need the difference ask data(role).isValid() themselves.
Texts TextsOf(const QListWidgetItem& item)
{
    return {item.data(PresetItemFormatRole).toString(), item.data(PresetItemResolutionRole).toString(),
            item.data(PresetItemVideoRole).toString(), item.data(PresetItemAudioRole).toString()};
}

} // namespace

// Covers a preset with picture and sound, one with a picture alone and one with sound alone.
// Without a video stream to describe, mp3_320 gives an empty resolution but the explicit text "No
// video".
TEST(PresetItems, CataloguePresetsBecomeEntriesWithTheirTexts)
{
    const QString h264 = "H.264";
    struct Case {
        const char* id;
        QString format, resolution, video;
        bool audio;
    } const cases[] = {
        {"mp4", "MP4", "Original", h264, true},
        {"switch_720p", "MP4", "fit to 1280x720", h264, true},
        {"jpg_720p", "JPG", "up to 1280x720", "JPEG", false},
        {"mp3_320", "MP3", "", "No video", true},
        {"appletv_1080p", "M4V", "up to 1920x1080", h264, true},
    };
    PresetItemCreator creator;
    for (const Case& c : cases) {
        // The creator hands back a raw pointer and the item is in no list, so the test has to own
        // it.
        std::unique_ptr<QListWidgetItem> item(creator.CreatePresetItem(Catalogued(c.id), "Shown name", PresetGroupType::Devices));
        ASSERT_TRUE(item) << c.id;
        const Texts texts = TextsOf(*item);
        EXPECT_EQ(texts.format, c.format) << c.id;
        EXPECT_EQ(texts.resolution, c.resolution) << c.id;
        EXPECT_EQ(texts.video, c.video) << c.id;
        // The table states just whether there is an audio text; the exact wording is checked once,
        // for mp3_320, after the loop.
        EXPECT_EQ(!texts.audio.isEmpty(), c.audio) << c.id;
        EXPECT_EQ(item->data(PresetItemIdRole).toString(), c.id);
        EXPECT_EQ(item->data(Qt::DisplayRole).toString(), "Shown name");
        EXPECT_EQ(item->data(PresetItemNameRole).toString(), "Shown name");
        EXPECT_EQ(item->data(PresetItemGroupTypeRole).toInt(), int(PresetGroupType::Devices));
        // The value stored under this role is itself a role number: it names the role under which
        // the icon to draw is kept. PresetItemNoIconRole stands for no mark, and no icon is stored
        // under it.
        EXPECT_EQ(item->data(PresetItemAdditionalIconRole).toInt(), int(PresetItemNoIconRole)) << "no handler, no mark";
        EXPECT_FALSE(item->data(PresetItemNoIconRole).isValid());
        EXPECT_FALSE(item->data(PresetItemGroupTagRole).isValid());
        // The loop relies on the icon roles being consecutive in the enum, from lossless to NVENC.
        // All of them are filled in whatever the current mark is, so changing a mark later means
        // changing one number and not loading a picture.
        for (int role = PresetItemLosslessIconRole; role <= PresetItemNvencIconRole; ++role)
            EXPECT_FALSE(qvariant_cast<QIcon>(item->data(role)).isNull()) << c.id << " role " << role;
        EXPECT_FALSE(qvariant_cast<QIcon>(item->data(Qt::DecorationRole)).isNull()) << c.id;
    }
    EXPECT_EQ(TextsOf(*std::unique_ptr<QListWidgetItem>(
                          creator.CreatePresetItem(Catalogued("mp3_320"), "x", PresetGroupType::Audio))).audio,
              "MP3");
}

// Streams are read in order and a later one of the same kind replaces the text of an earlier one.
// With a 1280 wide mpeg4 stream followed by a 640 wide vp9 stream, the entry shows "640x360" and
// "VP9".
TEST(PresetItems, FixturePresetsGiveTheTextsOfTheirLastStreamOfEachKind)
{
    PresetItemCreator creator;
    // The item is destroyed when the lambda returns; the returned strings are copies and outlive
    // it.
    const auto texts = [&](SP<const Conf::IPreset> preset) {
        std::unique_ptr<QListWidgetItem> item(creator.CreatePresetItem(preset, "n", PresetGroupType::None));
        return TextsOf(*item);
    };

    const Texts none = texts(Fixture());
    EXPECT_EQ(none.resolution, "");
    EXPECT_EQ(none.video, "No video");
    EXPECT_EQ(none.audio, "");

    SP<Conf::Preset> two = Fixture();
    two->AddStream(VideoStream(CustomSize("smartFit", Core::Property("width", 1280LL)), "mpeg4"));
    two->AddStream(VideoStream(CustomSize("stretch", Core::Property("width", 640LL)), "vp9"));
    const Texts second = texts(two);
    EXPECT_EQ(second.resolution, "640x360") << "a mode other than fit and up-to gives the size alone";
    EXPECT_EQ(second.video, "VP9");
}

// Two failures at different depths. A width that is not a number costs the resolution its numbers
// and leaves "Custom"; a stream without a type id is caught for the preset as a whole. Neither
// reaches the caller as an exception, unlike a null preset, which is refused with
// std::invalid_argument.
TEST(PresetItems, MalformedStreamsAreLoggedAndTheEntryIsStillMade)
{
    PresetItemCreator creator;
    {
        Brenic::Test::LogCapture log;
        SP<Conf::Preset> preset = Fixture();
        preset->AddStream(VideoStream(CustomSize("smartFit", Core::Property("width", "wide"))));
        std::unique_ptr<QListWidgetItem> item(creator.CreatePresetItem(preset, "n", PresetGroupType::Video));
        EXPECT_EQ(TextsOf(*item).resolution, "Custom");
        EXPECT_TRUE(log.Has("Exception has been caught while getting frame sizes with custom resolution. Details: "));
    }
    {
        // A fresh capture for the second case, so the message of the first cannot satisfy its
        // check.
        Brenic::Test::LogCapture log;
        SP<Conf::Preset> preset = Fixture();
        // The stream has a child, but not the type id that says whether it is video or audio, so
        // no video text can come from it.
        Core::Property untyped("");
        untyped.SetChildT(std::string("something"), std::string("else"));
        preset->AddStream(untyped);
        std::unique_ptr<QListWidgetItem> item(creator.CreatePresetItem(preset, "n", PresetGroupType::Video));
        ASSERT_TRUE(item);
        EXPECT_EQ(TextsOf(*item).video, "No video");
        EXPECT_TRUE(log.Has("Exception has been caught while processing preset with name Fixture. Details: "));
    }
    EXPECT_THROW(creator.CreatePresetItem(SP<const Conf::IPreset>(), "n", PresetGroupType::Video), std::invalid_argument);
}

// Compares the creator's icon with the file named after the tag or the preset id. A picture
// replaced by a fallback therefore fails here, even though the user would still see an icon.
TEST(PresetPictures, EveryGroupAndPresetOfTheCatalogueHasItsOwnPicture)
{
    PresetItemCreator creator;
    const SP<ClientAPI::PresetStorage> store = Brenic::Test::Catalogue();
    // Counted so that the loops cannot pass by finding no tags. Adding or removing a group in the
    // catalogue means changing the 42 below, along with the picture.
    int groups = 0;
    for (auto group : {ClientAPI::PresetStorage::PresetGroupDevice, ClientAPI::PresetStorage::PresetGroupFormat,
                       ClientAPI::PresetStorage::PresetGroupImages}) {
        for (const std::string& tag : store->GetGroupTags(group)) {
            const QString path = QString(":/PresetsWidget/PresetIcons/Groups/%1.png").arg(QString::fromStdString(tag));
            // Two null images compare equal, so the file has to be shown to exist before the
            // comparison means anything.
            ASSERT_FALSE(Picture(path).isNull()) << tag;
            EXPECT_EQ(Picture(creator.PresetGroupIcon(tag)), Picture(path)) << tag;
            ++groups;
        }
    }
    EXPECT_EQ(groups, 42);
    for (const SP<const Conf::IPreset>& preset : store->GetPresets()) {
        const QString path = QString(":/PresetsWidget/PresetIcons/Presets/%1.png").arg(QString::fromStdString(preset->GetId()));
        ASSERT_FALSE(Picture(path).isNull()) << preset->GetId();
        EXPECT_EQ(Picture(creator.PresetIcon(preset, "")), Picture(path)) << preset->GetId();
    }
    for (const char* mark : {":/presets/lossless_ready.png", ":/presets/intel_hw_ready.png", ":/presets/cuda_ready.png",
                             ":/presets/nvenc_ready.png", ":/PresetsWidget/ingroupitem_icon_rapidcopy.png",
                             ":/PresetsWidget/ingroupitem_icon_intel.png", ":/PresetsWidget/ingroupitem_icon_cuda.png",
                             ":/PresetsWidget/ingroupitem_icon_nvenc.png"})
        EXPECT_FALSE(Picture(mark).isNull()) << mark;
}

// Every card of one kind of page has that kind's colour, and the kinds' colours differ.
TEST(PresetPictures, VideoAudioPictureAndDeviceGroupsDifferInColour)
{
    // Samples a single pixel, 15 from the left and 60 from the top, as the card's colour. New card
    // artwork must keep the plain kind colour at that point, or this test fails although the card
    // looks right.
    const auto colourAt = [](const std::string& tag) {
        return Picture(QString(":/PresetsWidget/PresetIcons/Groups/%1.png").arg(QString::fromStdString(tag))).pixel(15, 60);
    };
    const std::vector<std::vector<std::string>> kinds = {
        {"format_mp4", "format_dvd_video", "format_web_compatible_video", "format_wmv"},
        {"format_mp3", "format_general_audio", "format_wav"},
        {"format_image_jpg", "format_image_gif"},
        {"device_apple_iphone", "device_tv", "device_game_console"},
    };
    std::vector<QRgb> colours;
    for (const auto& kind : kinds) {
        for (const std::string& tag : kind)
            EXPECT_EQ(colourAt(tag), colourAt(kind.front())) << tag;
        colours.push_back(colourAt(kind.front()));
    }
    // Starting b at a + 1 compares each pair once: four kinds give six comparisons.
    for (size_t a = 0; a < colours.size(); ++a)
        for (size_t b = a + 1; b < colours.size(); ++b)
            EXPECT_NE(colours[a], colours[b]) << kinds[a].front() << " and " << kinds[b].front();
}

// The order of choice is the preset's own picture, then the group passed in, then the first format
// or device tag, then a default picture. No picture is named after the fixture's id, so its
// lookups go past the first step.
TEST(PresetPictures, MissingPicturesFallBackToTheGroupAndTheDefaults)
{
    PresetItemCreator creator;
    const QImage deviceDefault = Picture(":/PresetsWidget/PresetIcons/Groups/device_default.png");
    const QImage formatDefault = Picture(":/PresetsWidget/PresetIcons/Groups/format_default.png");
    const QImage mkv = Picture(":/PresetsWidget/PresetIcons/Groups/format_mkv.png");
    const QImage tv = Picture(":/PresetsWidget/PresetIcons/Groups/device_tv.png");

    EXPECT_EQ(Picture(creator.PresetGroupIcon("device_unknown_watch")), deviceDefault);
    EXPECT_EQ(Picture(creator.PresetGroupIcon("format_unknown")), formatDefault);
    // A tag with neither prefix gets the format default; the device default needs the device_
    // prefix.
    EXPECT_EQ(Picture(creator.PresetGroupIcon("custom_mine")), formatDefault);
    // custom_mine is passed over although it comes first, and format_mkv wins over device_tv by
    // its position in the list.
    EXPECT_EQ(Picture(creator.PresetIcon(Fixture({"custom_mine", "format_mkv", "device_tv"}), "")), mkv)
        << "the first format or device tag";
    // The preset does not carry device_tv at all; the group passed in still goes ahead of its own
    // format_mkv tag.
    EXPECT_EQ(Picture(creator.PresetIcon(Fixture({"custom_mine", "format_mkv"}), "device_tv")), tv) << "the given group";

    Brenic::Test::LogCapture log;
    // Neither tag is a format or device group, so there is nothing to choose from: the default is
    // used and the preset's id is logged.
    EXPECT_EQ(Picture(creator.PresetIcon(Fixture({"custom_mine", "user_preset"}), "")), formatDefault);
    EXPECT_TRUE(log.Has("Preset fixture has no format or device group"));

    EXPECT_THROW(creator.PresetIcon(SP<const Conf::IPreset>(), ""), std::invalid_argument);
    EXPECT_THROW(creator.PresetGroupIcon(""), std::invalid_argument);
}

TEST(PresetPictures, GroupEntriesCarryTagNameAndPicture)
{
    PresetItemCreator creator;
    std::unique_ptr<QListWidgetItem> item(creator.CreatePresetGroupItem("format_mp4", "MP4"));
    EXPECT_EQ(item->data(Qt::DisplayRole).toString(), "MP4");
    EXPECT_EQ(item->data(PresetItemGroupTagRole).toString(), "format_mp4");
    EXPECT_EQ(Picture(qvariant_cast<QIcon>(item->data(Qt::DecorationRole))),
              Picture(":/PresetsWidget/PresetIcons/Groups/format_mp4.png"));
    // A group entry has a tag but no preset id and no mark role. That absence is what tells it
    // apart from a preset entry in the same list.
    EXPECT_FALSE(item->data(PresetItemIdRole).isValid());
    EXPECT_FALSE(item->data(PresetItemAdditionalIconRole).isValid());
}

// The match is on the start of the tag and is case-sensitive: "Device_tv" is no device group.
// Image tags such as format_image_jpg count as formats, and an empty tag is neither.
TEST(PresetGroups, DeviceAndFormatTagsAreKnownByTheirPrefixes)
{
    struct Case {
        const char* tag;
        bool device, format;
    } const cases[] = {
        {"device_apple_iphone", true, false}, {"format_mp4", false, true}, {"format_image_jpg", false, true},
        {"Device_tv", false, false},          {"custom_mine", false, false}, {"default_preset", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsDeviceGroup(c.tag), c.device) << c.tag;
        EXPECT_EQ(IsFormatGroup(c.tag), c.format) << c.tag;
    }
}

TEST(AccelerationMarks, EachFeatureGivesItsMark)
{
    auto handler = std::make_shared<AccelerationCapabilitiesHandler>(nullptr);
    PresetItemCreator creator;
    creator.SetAccelerationHandler(handler);
    // The report has to be in place before the entries are made, because the creator asks the
    // handler for the mark while building each one. Values 1, 2, 4 and 5 have marks of their own;
    // 0, 3 and 7 give none, and so does jpg_original, which the report leaves out.
    handler->SetPresetsCapabilities({{"mp4", Features(1)},
                                     {"mkv_h264_original", Features(2)},
                                     {"mov_h264_original", Features(3)},
                                     {"avi_mpeg4_original", Features(4)},
                                     {"webm_vp9_original", Features(5)},
                                     {"mp3_320", Features(0)},
                                     {"flac_original", Features(7)}});
    const std::pair<const char*, int> expected[] = {
        {"mp4", PresetItemLosslessIconRole},     {"mkv_h264_original", PresetItemIntelIconRole},
        {"mov_h264_original", PresetItemNoIconRole}, {"avi_mpeg4_original", PresetItemCudaIconRole},
        {"webm_vp9_original", PresetItemNvencIconRole}, {"mp3_320", PresetItemNoIconRole},
        {"flac_original", PresetItemNoIconRole}, {"jpg_original", PresetItemNoIconRole},
    };
    for (const auto& [id, mark] : expected) {
        std::unique_ptr<QListWidgetItem> item(creator.CreatePresetItem(Catalogued(id), id, PresetGroupType::Popular));
        EXPECT_EQ(item->data(PresetItemAdditionalIconRole).toInt(), mark) << id;
    }
}

// The creator has no handler here, so the entries start without a mark and any later mark must
// have come through the list registered with SetUpdateList.
TEST(AccelerationMarks, OnlyAChangedReportTouchesTheRegisteredEntries)
{
    AccelerationCapabilitiesHandler handler(nullptr);
    PresetItemCreator creator;
    QListWidget list;
    list.addItem(creator.CreatePresetItem(Catalogued("mp4"), "mp4", PresetGroupType::Popular));
    list.addItem(creator.CreatePresetItem(Catalogued("mp3_320"), "mp3", PresetGroupType::Popular));
    list.addItem(creator.CreatePresetGroupItem("format_mp4", "MP4"));
    handler.SetUpdateList({&list});
    // The spy is attached after the list is filled, so it counts changes made by reports alone.
    QSignalSpy changed(list.model(), &QAbstractItemModel::dataChanged);
    QSignalSpy announced(&handler, &AccelerationCapabilitiesHandler::UpdateCurrentPresetAcceleration);

    const AccelerationCapabilitiesHandler::Capabilities report = {{"mp4", Features(5)}, {"mp3_320", Features(0)}};
    handler.SetPresetsCapabilities(report);
    EXPECT_EQ(announced.count(), 1);
    // mp4 goes from no mark to NVENC. mp3_320 is in the report too, but feature 0 means no mark,
    // which it already had.
    ASSERT_EQ(changed.count(), 1) << "only the entry whose mark changed";
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(list.item(0)->data(PresetItemAdditionalIconRole).toInt(), int(PresetItemNvencIconRole));
    EXPECT_FALSE(list.item(2)->data(PresetItemAdditionalIconRole).isValid()) << "a group entry has no mark";

    // An identical report is dropped before it reaches the entries: neither the announcement nor
    // the data change is repeated.
    handler.SetPresetsCapabilities(report);
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(changed.count(), 1);

    // mp4 is missing from this report, which takes its mark away again; entries from the earlier
    // report are not merged in.
    handler.SetPresetsCapabilities({{"mp3_320", Features(0)}});
    EXPECT_EQ(announced.count(), 2) << "a report replaces the whole map";
    EXPECT_EQ(list.item(0)->data(PresetItemAdditionalIconRole).toInt(), int(PresetItemNoIconRole));
}

TEST(AccelerationMarks, ReportsFromTheEngineThreadReachTheEntriesOnTheGuiThread)
{
    auto handler = std::make_shared<AccelerationCapabilitiesHandler>(nullptr);
    PresetItemCreator creator;
    creator.SetAccelerationHandler(handler);
    std::vector<bool> onGuiThread;
    // With a direct connection the lambda runs in whichever thread emits the signal, so it records
    // the emitting thread. An automatic connection would be delivered in the handler's own thread
    // and the check would prove nothing.
    QObject::connect(handler.get(), &AccelerationCapabilitiesHandler::UpdateCurrentPresetAcceleration, handler.get(),
                     [&] { onGuiThread.push_back(QThread::currentThread() == qApp->thread()); }, Qt::DirectConnection);
    QSignalSpy announced(handler.get(), &AccelerationCapabilitiesHandler::UpdateCurrentPresetAcceleration);

    // The adapter is fetched on the GUI thread, before the engine thread starts, and is the one
    // object that thread touches.
    std::thread engine([adapter = handler->GetAdapter()] {
        std::map<std::string, Features> report = {{"mp4", Features(4)}};
        adapter->SetPresetsCapabilities(report);
        // The map is emptied as soon as the call returns, while the report is still waiting for
        // the GUI thread. The right mark at the end shows that the contents were copied and not
        // referred to.
        report.clear();
    });
    engine.join();
    // Joining first does not lose the signal: the report sits in the GUI thread's event queue
    // until wait() runs the event loop, for at most 5000 ms.
    ASSERT_TRUE(announced.wait(5000));
    // One element also means one announcement for the one report.
    EXPECT_EQ(onGuiThread, std::vector<bool>{true});
    std::unique_ptr<QListWidgetItem> item(creator.CreatePresetItem(Catalogued("mp4"), "mp4", PresetGroupType::Popular));
    EXPECT_EQ(item->data(PresetItemAdditionalIconRole).toInt(), int(PresetItemCudaIconRole));
}
