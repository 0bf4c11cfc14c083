// Filling the browser's lists from the real catalogue, the Popular page's composition, and the
// recently used presets in the real settings store, across a restart.
#include "Presets/PresetFormatGroups.h"
#include "Presets/PresetItemRole.h"
#include "Presets/PresetsFiller.h"
#include "Presets/PresetsHistoryManager.h"

#include "TestEnvironment.h"
#include "core/PropertySerializer.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/SettingsManager.h"
#include "support/LogCapture.h"
#include "support/TestCatalogue.h"
#include "widgets/PresetDialogSettings.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Brenic;
using Ids = std::vector<std::string>;

namespace {

// Asks the application object on each call. The restart test swaps the settings manager halfway,
// and a pointer kept from before would still lead to the old store.
std::shared_ptr<App::ISettingsManager> Store()
{
    return App::Application::Instance()->GetSettingsManager();
}

// Writes the ids in the given order, oldest first, straight into the settings store. Going past
// PresetsHistoryManager keeps the length limit and the handling of repeated ids out of the test's
// starting data.
void StoreHistory(const Ids& ids)
{
    Core::Property root(Gui::Settings::lastUsedPresetsHistory);
    // The array type is set before the loop, so an empty id list is still stored as an array.
    root.SetArrayType();
    for (const std::string& id : ids)
        root.Add(Core::Property("", id));
    Store()->SetString(Gui::Settings::lastUsedPresetsHistory, Core::PropertySerializer::ToString(root));
}

// Reads one role from top row to bottom. A row without data for that role gives an empty string
// and keeps its place, so a missing id shows up in the comparison.
Ids IdsOf(const QListWidget& list, int role = PresetItemIdRole)
{
    Ids ids;
    for (int row = 0; row < list.count(); ++row)
        ids.push_back(list.item(row)->data(role).toString().toStdString());
    return ids;
}

// Loads through a new manager, so the answer comes from what was saved and not from the queue of
// the manager under test. The order is oldest to newest.
Ids StoredHistory()
{
    PresetsHistoryManager reader;
    reader.LoadLastUsed();
    return Ids(reader.GetLastUsed().begin(), reader.GetLastUsed().end());
}

class Filling : public ::testing::Test {
protected:
    // The settings store belongs to the application object and outlives a single test. Without
    // these removals a history, a last used id or a length of 0 left by one test would change the
    // pages of the next.
    void SetUp() override
    {
        Store()->Remove(Gui::Settings::lastUsedPresetsHistory);
        Store()->Remove(Gui::Settings::lastUsedPresetId);
        Store()->Remove(Settings::featuredPresetsHistoryLength);
    }
    PresetsFiller filler{Brenic::Test::Catalogue()};
    QListWidget list;
};

} // namespace

// History oldest to newest, the history length, and what the Popular page then shows.
TEST_F(Filling, PopularShowsTheHistoryNewestFirstThenDefaultPresetsUpToTheLength)
{
    // With the history mp3_128, mkv_h264_480p, mp4 and length 5, reading backwards gives mp4,
    // mkv_h264_480p, mp3_128. Two places remain. The default mp4 is passed over because it is
    // already there, so mp4_h264_1080p and mp4_h265_1080p take them.
    struct Case {
        const char* what;
        Ids history;
        int length;
        Ids shown;
    } const cases[] = {
        {"nothing stored", {}, 5, {"mp4", "mp4_h264_1080p", "mp4_h265_1080p", "mkv_h264_original", "webm_vp9_original"}},
        {"history, then defaults not in it", {"mp3_128", "mkv_h264_480p", "mp4"}, 5,
         {"mp4", "mkv_h264_480p", "mp3_128", "mp4_h264_1080p", "mp4_h265_1080p"}},
        {"a default in the history is shown once", {"mp4_h265_1080p", "mp4"}, 4,
         {"mp4", "mp4_h265_1080p", "mp4_h264_1080p", "mkv_h264_original"}},
        {"a history longer than the length is shown whole", {"wav_original", "ogv_theora_480p", "mp3_128"}, 2,
         {"mp3_128", "ogv_theora_480p", "wav_original"}},
        {"an unknown id is skipped", {"no_such_preset", "flac_44100"}, 3, {"flac_44100", "mp4", "mp4_h264_1080p"}},
        {"length 0 shows the history only", {}, 0, {}},
        {"the default length", {}, -100, {"mp4", "mp4_h264_1080p", "mp4_h265_1080p", "mkv_h264_original",
                                          "webm_vp9_original", "mov_h264_original", "avi_mpeg4_original", "mp3_320"}},
    };
    for (const Case& c : cases) {
        StoreHistory(c.history);
        // -100 is a marker of this table, not a length that gets stored. The key is removed
        // instead, and the page then falls back to its built-in length, which gives eight rows.
        if (c.length == -100)
            Store()->Remove(Settings::featuredPresetsHistoryLength);
        else
            Store()->SetInt(Settings::featuredPresetsHistoryLength, c.length);
        Brenic::Test::LogCapture log;
        // The same list widget serves all the cases, so an exact match also requires each fill to
        // replace the rows of the one before.
        filler.FillFeaturedList(&list, {});
        EXPECT_EQ(IdsOf(list), c.shown) << c.what;
        for (int row = 0; row < list.count(); ++row)
            EXPECT_EQ(list.item(row)->data(PresetItemGroupTypeRole).toInt(), int(PresetGroupType::Popular)) << c.what;
        // Two truth values are compared: the message must appear in the unknown id case and must
        // be absent in the other six.
        EXPECT_EQ(log.Has("Can not load one of last used presets by id: no_such_preset"),
                  std::string(c.what) == "an unknown id is skipped");
        // With length 2 the three stored ids must survive, so the limit may not be applied to the
        // store merely by showing the page.
        EXPECT_EQ(StoredHistory(), c.history) << c.what << ": filling keeps the stored history, unknown ids too";
    }
}

// Follows one history through adding, saving, a restart, reuse of an id, deletion and a length of
// 0. Each step builds on the queue left by the step before, so their order matters.
TEST_F(Filling, HistoryKeepsItsOrderAndLimitAcrossARestart)
{
    Store()->SetInt(Settings::featuredPresetsHistoryLength, 3);
    {
        PresetsHistoryManager history;
        // With a limit of 3 the queue reaches mp4, mp3_128, mkv_h264_480p. The second mp3_128
        // moves to the end, flac_44100 then pushes out mp4, and jpg_720p pushes out mkv_h264_480p.
        // That leaves mp3_128, flac_44100, jpg_720p.
        for (const char* id : {"mp4", "mp3_128", "mkv_h264_480p", "mp3_128", "flac_44100", "jpg_720p"})
            history.AddPresetToLastUsedHistory(id);
        EXPECT_EQ(Ids(history.GetLastUsed().begin(), history.GetLastUsed().end()),
                  (Ids{"mp3_128", "flac_44100", "jpg_720p"}));
        // The last used preset has a settings key of its own beside the history, so it is saved by
        // a separate call and checked separately after the restart.
        history.SaveLastUsedPreset("jpg_720p");
    }
    // A new settings store over the same file stands for the next start of the program.
    App::Application::Instance()->SetSettingsManager(
        std::make_shared<App::SettingsManager>("ReelsmithTest", "Brenic", false));
    PresetsHistoryManager restarted;
    restarted.LoadLastUsed();
    EXPECT_EQ(Ids(restarted.GetLastUsed().begin(), restarted.GetLastUsed().end()), (Ids{"mp3_128", "flac_44100", "jpg_720p"}));
    EXPECT_EQ(restarted.GetLastUsedPreset(), "jpg_720p");
    // The filler was built before the store was swapped and still shows the reloaded history, so
    // it must look the store up when it fills. Three ids fill the length of 3 and leave no place
    // for defaults.
    filler.FillFeaturedList(&list, {});
    EXPECT_EQ(IdsOf(list), (Ids{"jpg_720p", "flac_44100", "mp3_128"}));

    // No save call stands between this and the check, so adding has to write the history at once.
    // Deleting is held to the same rule below.
    restarted.AddPresetToLastUsedHistory("flac_44100");
    EXPECT_EQ(StoredHistory(), (Ids{"mp3_128", "jpg_720p", "flac_44100"})) << "an id used again moves to the newest place";
    restarted.DeleteFromLastUsed("mp3_128");
    EXPECT_EQ(StoredHistory(), (Ids{"jpg_720p", "flac_44100"}));

    // Removing an id that is not there writes nothing.
    Store()->SetString(Gui::Settings::lastUsedPresetsHistory, "untouched");
    // The text in the store is not a history at all. If this call saved its queue of jpg_720p and
    // flac_44100, the text would be overwritten and the next check would fail.
    restarted.DeleteFromLastUsed("mp4");
    EXPECT_EQ(Store()->GetString(Gui::Settings::lastUsedPresetsHistory, ""), "untouched");

    Store()->SetInt(Settings::featuredPresetsHistoryLength, 0);
    restarted.AddPresetToLastUsedHistory("mp4");
    EXPECT_EQ(StoredHistory(), Ids{}) << "length 0 keeps nothing";
}

TEST_F(Filling, ADamagedStoredHistoryStartsEmpty)
{
    // The number 7 is no preset id. It is dropped alone, and the two strings around it are kept in
    // their order.
    const std::string arrayOfMixed = R"({"lastUsedPresetsHistory": ["mp3_128", 7, "flac_44100"]})";
    struct Case {
        std::string stored;
        Ids read;
        const char* logged;
    } const cases[] = {
        {"not a property text", {}, "Exception caught while reading last used presets history. Details: "},
        {R"({"lastUsedPresetsHistory": "mp4"})", {}, "Can not parse last used presets history"},
        {R"({"lastUsedPresetsHistory": {"a": "mp4"}})", {}, "Can not parse last used presets history"},
        {arrayOfMixed, {"mp3_128", "flac_44100"}, nullptr},
    };
    for (const Case& c : cases) {
        PresetsHistoryManager history;
        // Adding also saves to the store, so it has to come before the damaged text is written.
        // The load must then drop this id even when it fails.
        history.AddPresetToLastUsedHistory("stale");  // what the queue held before
        Store()->SetString(Gui::Settings::lastUsedPresetsHistory, c.stored);
        Brenic::Test::LogCapture log;
        history.LoadLastUsed();
        EXPECT_EQ(Ids(history.GetLastUsed().begin(), history.GetLastUsed().end()), c.read) << c.stored;
        // A null message means that the case makes no demand on the log.
        if (c.logged) {
            EXPECT_TRUE(log.Has(c.logged)) << c.stored;
        }
        // The Popular page is still built, from the default presets.
        Store()->SetString(Gui::Settings::lastUsedPresetsHistory, c.stored);
        // The damaged text was put back just before, so the filler meets it itself, whatever the
        // load above did to the store.
        filler.FillFeaturedList(&list, {});
        EXPECT_GE(list.count(), 1) << c.stored;
    }
    // The next addition replaces the damaged text.
    Store()->SetString(Gui::Settings::lastUsedPresetsHistory, "damaged");
    PresetsHistoryManager history;
    history.LoadLastUsed();
    // The failed load left an empty queue, so the history saved here holds mp4 alone.
    history.AddPresetToLastUsedHistory("mp4");
    EXPECT_EQ(StoredHistory(), Ids{"mp4"});
}

TEST_F(Filling, GroupPagesShowOneGroupPerAcceptedTagInStoreOrder)
{
    // Maps a group tag to the ids of its presets. One map is handed to several fills in turn,
    // which shows that entries of an earlier page do not stay behind.
    PresetsFiller::GroupMap groups;
    filler.FillPresets(&list, groups, PresetGroupType::Devices);
    EXPECT_EQ(IdsOf(list, PresetItemGroupTagRole),
              (Ids{"device_apple_iphone", "device_apple_ipad", "device_apple_tv", "device_android_phone",
                   "device_android_tablet", "device_tv", "device_game_console"}));
    EXPECT_EQ(list.item(0)->text(), "iPhone");
    EXPECT_EQ(groups["device_apple_iphone"], (Ids{"iphone_1080p", "iphone_720p"}));
    // The id role is left unset on a group tile, not set to an empty string, so a reader can tell
    // a group from a preset by it.
    EXPECT_FALSE(list.item(0)->data(PresetItemIdRole).isValid()) << "a group entry is no preset";

    filler.FillPresets(&list, groups, PresetGroupType::Video, isVideoFormat);
    EXPECT_EQ(IdsOf(list, PresetItemGroupTagRole),
              (Ids{"format_mp4", "format_mkv", "format_webm_vp8", "format_mov__quicktime", "format_avi",
                   "format_mpeg_1_2", "format_dvd_video", "format_hd_video", "format_4k_video", "format_upscale",
                   "format_html5_video", "format_web_compatible_video", "format_online_video", "format_3gpp__gsm",
                   "format_3gpp2__cdma", "format_flv__flash_video", "format_swf", "format_m2ts__mpeg2_ts", "format_ogv",
                   "format_wmv", "format_general_video"}));
    // count is used because operator[] would insert the missing tag and hide the difference.
    EXPECT_EQ(groups.count("device_apple_iphone"), 0u) << "the map is rebuilt for the page";
    EXPECT_EQ(groups["format_general_video"].front(), "mp4");

    filler.FillPresets(&list, groups, PresetGroupType::Audio, isAudioFormat);
    EXPECT_EQ(IdsOf(list, PresetItemGroupTagRole),
              (Ids{"format_mp3", "format_aac", "format_m4a", "format_flac", "format_wav", "format_ogg", "format_wma",
                   "format_general_audio"}));

    filler.FillPresets(&list, groups, PresetGroupType::Images);
    EXPECT_EQ(IdsOf(list, PresetItemGroupTagRole),
              (Ids{"format_image_jpg", "format_image_png", "format_image_bmp", "format_image_tiff", "format_image_webp",
                   "format_image_gif"}));

    // The filter narrows a page further: of the six image groups only the accepted tag gets a row,
    // and only that tag enters the map.
    filler.FillPresets(&list, groups, PresetGroupType::Images, [](std::string tag) { return tag == "format_image_png"; });
    EXPECT_EQ(IdsOf(list, PresetItemGroupTagRole), Ids{"format_image_png"});
    EXPECT_EQ(groups.size(), 1u);

    PresetsFiller::GroupMap untouched = {{"kept", {"x"}}};
    // The list still holds the PNG row from the fill before, so a count of 0 also shows that the
    // Users page clears it.
    filler.FillPresets(&list, untouched, PresetGroupType::Users);
    EXPECT_EQ(list.count(), 0) << "the catalogue holds no user preset";
    EXPECT_EQ(untouched.size(), 1u) << "the Users page leaves its map alone";
}

// User presets: listed directly, once per custom tag; one with no format or device group is shown
// with the default picture instead of stopping the whole list.
TEST_F(Filling, UsersPageListsUserPresetsEvenWithoutAFormatGroup)
{
    // Declared before the store, so it is destroyed after it and the folder exists for as long as
    // this function holds the store.
    QTemporaryDir userFolder;
    SP<ClientAPI::PresetStorage> store = Brenic::Test::CatalogueWithUserFolder(ioPath(userFolder.path().toStdString()));
    // A clone is edited, so the catalogue's own mp4 preset stays as it is. It keeps its format
    // tags beside the two custom ones.
    SP<Conf::IPreset> twoTags = store->GetPreset("mp4")->Clone();
    twoTags->SetName("Holiday");
    twoTags->AddTag("custom_family");
    twoTags->AddTag("custom_travel");
    const std::string holiday = store->AddPreset(twoTags)->GetId();
    SP<Conf::IPreset> bare = store->GetPreset("mp3_128")->Clone();
    bare->SetName("Only mine");
    for (const std::string& tag : bare->GetTags())
        bare->RemoveTag(tag);
    // This is now the preset's one tag, so there is no format or device group from which a picture
    // could be taken.
    bare->AddTag("custom_family");
    const std::string mine = store->AddPreset(bare)->GetId();

    PresetsFiller users(store);
    PresetsFiller::GroupMap groups;
    Brenic::Test::LogCapture log;
    users.FillPresets(&list, groups, PresetGroupType::Users);
    // The rows go tag by tag: custom_family gives holiday and mine, then custom_travel gives
    // holiday again. That puts the preset without a format group in row 1, which the checks below
    // read.
    EXPECT_EQ(IdsOf(list), (Ids{holiday, mine, holiday}));
    EXPECT_EQ(list.item(1)->text(), "Only mine");
    EXPECT_TRUE(log.Has("Preset " + mine + " has no format or device group"));
    EXPECT_FALSE(qvariant_cast<QIcon>(list.item(1)->data(Qt::DecorationRole)).isNull());
}

// A preset may carry several group tags, but the search list goes by preset and not by tag, so the
// row count must equal the number of presets handed in.
TEST_F(Filling, SearchListHoldsOneRowPerPreset)
{
    const std::vector<SP<const Conf::IPreset>> all = Brenic::Test::Catalogue()->GetPresets();
    filler.FillSearchList(&list, all);
    ASSERT_EQ(list.count(), int(all.size()));
    EXPECT_EQ(IdsOf(list).front(), all.front()->GetId());
    for (int row = 0; row < list.count(); ++row) {
        QListWidgetItem* item = list.item(row);
        ASSERT_TRUE(list.itemWidget(item)) << row;
        // The look of a row comes from its item widget. A text in the display role would be
        // painted by the list as well.
        EXPECT_EQ(item->data(Qt::DisplayRole).toString(), QString()) << "only the row widget shows";
        // Search rows belong to no page. The page is added when a row is chosen, from the one then
        // shown.
        EXPECT_EQ(item->data(PresetItemGroupTypeRole).toInt(), int(PresetGroupType::None));
        EXPECT_EQ(item->data(PresetItemAdditionalIconRole).toInt(), int(PresetItemNoIconRole)) << "no marks here";
    }
}

TEST(FormatGroups, VideoAndAudioPagesTakeTheirTagsByPrefix)
{
    // format_mp4_hevc counts as video because it begins with format_mp4, while format_mp3 is audio
    // although it differs in one character. Case matters, so format_MP4 fits neither page, and
    // neither does the bare format_.
    struct Case {
        const char* tag;
        bool video, audio;
    } const cases[] = {
        {"format_mp4", true, false},        {"format_mp4_hevc", true, false},  {"format_mp3", false, true},
        {"format_ogg_opus", false, true},   {"format_ogv", true, false},        {"format_general_audio", false, true},
        {"format_webm_vp8", true, false},   {"format_MP4", false, false},       {"format_image_jpg", false, false},
        {"device_apple_iphone", false, false}, {"format_", false, false},       {"", false, false},
    };
    // Both functions are asked about each tag, so a tag claimed by both pages would fail here.
    for (const Case& c : cases) {
        EXPECT_EQ(isVideoFormat(c.tag), c.video) << c.tag;
        EXPECT_EQ(isAudioFormat(c.tag), c.audio) << c.tag;
    }
}
