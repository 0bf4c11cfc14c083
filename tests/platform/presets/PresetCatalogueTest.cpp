// The shipped catalogue: every preset loads, sits in a group shown on a browser page, names
// encoders of the installed FFmpeg, and survives a save and load as a user preset.
#include "core/DataStream.h"
#include "core/PropertySerializer.h"
#include "presets/FormatConfiguration.h"
#include "presets/IFormatCodec.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

#include <QTemporaryDir>
#include <cctype>
#include <gtest/gtest.h>
#include <set>

extern "C" {
#include <libavcodec/avcodec.h>
}

using namespace Brenic;
using ClientAPI::PresetStorage;
using Conf::IPreset;

namespace {

// The browser's Video and Audio pages take format tags by these prefixes.
const std::vector<std::string> kVideoPrefixes = {
    "format_general_video", "format_dvd_video", "format_hd_video", "format_4k_video", "format_upscale",
    "format_html5_video", "format_online_video", "format_web_compatible_video", "format_3gpp__gsm",
    "format_3gpp2__cdma", "format_avi", "format_flv__flash_video", "format_m2ts__mpeg2_ts", "format_mkv",
    "format_mov__quicktime", "format_mp4", "format_mpeg_1_2", "format_ogv", "format_swf", "format_webm_vp8",
    "format_wmv"};
// Keep this list and the video one apart: an entry that begins an entry of the other list would
// put a tag on both pages, which the group test refuses.
const std::vector<std::string> kAudioPrefixes = {"format_general_audio", "format_aac", "format_m4a", "format_flac",
                                                 "format_mp3", "format_ogg", "format_wav", "format_wma"};

// A tag matches when it begins with one of the prefixes and may go on after it. A tag shorter than
// the prefix does not match: "format_mp" is not taken by "format_mp4".
bool HasPrefix(const std::string& tag, const std::vector<std::string>& prefixes)
{
    for (const std::string& p : prefixes)
        if (tag.compare(0, p.size(), p) == 0)
            return true;
    return false;
}

// Each call reads the folders anew into a store of its own, so a test can compare a store that has
// been changed with one read back from disk.
SP<PresetStorage> LoadCatalogue(const ioPath& user = ioPath())
{
    SP<PresetStorage> store = PresetStorage::Create(Conf::GetStandardPresetsFolder(), user);
    store->LoadPresets();
    return store;
}

} // namespace

TEST(PresetCatalogue, EveryPresetLoadsWithoutWarnings)
{
    SP<PresetStorage> store = LoadCatalogue();
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(store->GetLoadWarnings().empty()) << store->GetLoadWarnings().front();
    // A floor and not an exact count: presets may be added freely, while a catalogue that lost
    // much of its content is noticed.
    EXPECT_GT(store->GetPresets().size(), 150u);
    ASSERT_TRUE(store->GetPreset("mp4"));
    EXPECT_EQ(store->GetPreset("mp4")->GetFormat(), "mp4");
    EXPECT_GE(store->GetPresetsByTag(IPreset::KEY_DEFAULT_PRESET).size(), 8u);
}

TEST(PresetCatalogue, EveryPresetLandsInAGroupShownOnAPage)
{
    SP<PresetStorage> store = LoadCatalogue();
    std::set<std::string> shown;
    for (const std::string& tag : store->GetGroupTags(PresetStorage::PresetGroupFormat)) {
        // Exactly one page has to take the tag. When the two flags are equal, either of them tells
        // which mistake it is, hence the choice of message by video alone.
        const bool video = HasPrefix(tag, kVideoPrefixes), audio = HasPrefix(tag, kAudioPrefixes);
        EXPECT_TRUE(video != audio) << tag << " is on " << (video ? "both pages" : "no page");
        // A tag that comes back unchanged is taken as having no display name.
        EXPECT_NE(store->LocalizedName(tag), tag) << tag << " has no display name";
        shown.insert(tag);
    }
    // Device and image groups are not matched against the page prefixes; they must exist and have
    // names, and their tags count as shown.
    for (auto group : {PresetStorage::PresetGroupDevice, PresetStorage::PresetGroupImages}) {
        const std::vector<std::string> tags = store->GetGroupTags(group);
        EXPECT_FALSE(tags.empty());
        for (const std::string& tag : tags) {
            EXPECT_NE(store->LocalizedName(tag), tag) << tag << " has no display name";
            shown.insert(tag);
        }
    }
    for (const auto& preset : store->GetPresets()) {
        const std::vector<std::string> tags = preset->GetTags();
        // One shown tag is enough for a preset to be reachable; its other tags may be unknown to
        // the pages.
        EXPECT_TRUE(std::any_of(tags.begin(), tags.end(), [&](const std::string& t) { return shown.count(t); }))
            << preset->GetId() << " is on no page";
        // The first tag has to be the group tag, so the order of tags in a catalogue file matters.
        EXPECT_TRUE(Conf::IsFormatGroupTag(tags.front()) || Conf::IsDeviceGroupTag(tags.front())) << preset->GetId();
    }
    // The groups users look for.
    for (const char* tag : {"format_mp4", "format_mkv", "format_webm_vp8", "format_mov__quicktime", "format_avi",
                            "format_mpeg_1_2", "format_flv__flash_video", "format_3gpp__gsm", "format_ogv", "format_wmv",
                            "format_m2ts__mpeg2_ts", "format_mp3", "format_aac", "format_m4a", "format_flac", "format_wav",
                            "format_ogg", "format_wma", "format_general_audio", "format_image_jpg", "format_image_png",
                            "format_image_gif", "device_apple_iphone", "device_android_phone", "device_tv",
                            "device_game_console"})
        EXPECT_FALSE(store->GetPresetsByTag(tag).empty()) << tag;
}

TEST(PresetCatalogue, EveryStreamNamesAnEncoderOfThisFFmpeg)
{
    SP<PresetStorage> store = LoadCatalogue();
    for (const auto& preset : store->GetPresets()) {
        // Without this, a preset with no streams would pass, as the loop below would have nothing
        // to check.
        ASSERT_GT(preset->GetStreamCount(), 0u) << preset->GetId();
        for (size_t i = 0; i < preset->GetStreamCount(); ++i) {
            const Core::Property stream = preset->GetStream(i);
            // A stream of any type other than video is read as audio here.
            const bool video = stream[IPreset::KEY_TYPE_ID].GetString() == IPreset::STREAM_TYPE_VIDEO;
            const Core::Property& codec = stream[video ? IPreset::KEY_FILTER_VIDEO_CODEC : IPreset::KEY_FILTER_AUDIO_CODEC];
            const std::string encoder = codec[Conf::IFormatCodec::TAG_ENCODER].GetString();
            const AVCodec* found = avcodec_find_encoder_by_name(encoder.c_str());
            ASSERT_TRUE(found) << preset->GetId() << ": " << encoder;
            // The encoder must produce the codec the preset claims: libx264 has to stand beside
            // "h264", for example.
            EXPECT_EQ(codec[Conf::IFormatCodec::TAG_CODEC_ID].GetString(), avcodec_get_name(found->id)) << preset->GetId();
            // libaom is far too slow for a desktop conversion: AV1 goes through SVT-AV1.
            EXPECT_NE(encoder, "libaom-av1") << preset->GetId();
        }
    }
}

TEST(PresetCatalogue, EveryPresetRoundTripsAsAUserPreset)
{
    QTemporaryDir dir;
    // This folder is not created here. Loading has to accept that it is missing, and AddPreset has
    // to make it.
    const ioPath user = ioPath().innerFrom(dir.path() + "/user");
    SP<PresetStorage> store = LoadCatalogue(user);
    std::map<std::string, SP<const IPreset>> saved;
    // The map is keyed by the standard id, while the stored copy carries the id it got from
    // AddPreset; both are needed below.
    for (const auto& preset : store->GetPresets())
        saved[preset->GetId()] = store->AddPreset(preset);

    // A second store reads the files just written, so the comparison covers what reached the disk
    // and not the objects in memory.
    SP<PresetStorage> reread = LoadCatalogue(user);
    EXPECT_TRUE(reread->GetLoadWarnings().empty());
    for (const auto& [id, copy] : saved) {
        SP<const IPreset> back = reread->GetPreset(copy->GetId());
        ASSERT_TRUE(back) << id;
        EXPECT_TRUE(reread->IsUserPreset(back->GetId()));
        EXPECT_EQ(back->GetName(), reread->GetPreset(id)->GetName());
        EXPECT_EQ(back->GetDescription(), reread->GetPreset(id)->GetDescription()) << id;
        // Tags are compared with the saved copy and not with the standard preset, because
        // AddPreset changes them, adding the user tag for one.
        EXPECT_EQ(back->GetTags(), copy->GetTags()) << id;
    }
}

TEST(PresetCatalogue, DeviceTableNamesStandardPresets)
{
    // devices.json sits beside the catalogue folder.
    const ioPath table = Conf::GetStandardPresetsFolder().parent_path() / "devices.json";
    Core::Property root;
    Core::PropertySerializer::Deserialize(root, Core::DataInputFile::Create(table));
    EXPECT_EQ(root.GetName(), "devices");
    ASSERT_GT(root.Count(), 10u);
    SP<PresetStorage> store = LoadCatalogue();
    // An id is four hexadecimal digits in upper case: "1A2B" passes, "1a2b" and "A2B" do not. The
    // cast is needed because isdigit is undefined for negative char values.
    auto isId = [](const std::string& s) {
        return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) {
                   return std::isdigit((unsigned char)c) || (c >= 'A' && c <= 'F');
               });
    };
    for (const Core::Property& device : root.GetChildren()) {
        EXPECT_TRUE(isId(device["vendorID"].GetString())) << device["vendorID"].GetString();
        EXPECT_TRUE(isId(device["productID"].GetString())) << device["productID"].GetString();
        EXPECT_FALSE(device["displayName"].GetString().empty());
        SP<const IPreset> preset = store->GetPreset(device["presetID"].GetString());
        // The test has to stop here if the table names a missing preset, since the next check
        // reads through the pointer.
        ASSERT_TRUE(preset) << device["presetID"].GetString();
        EXPECT_TRUE(Conf::IsDeviceGroupTag(preset->GetTags().front())) << preset->GetId();
    }
}
