// The statistics handler over the real engine model, settings stores and local event file: what
// reaches the file with and without the user's consent, the item, conversion, preference and
// update events with their parameters, and the parameter fillers' edge cases.
#include "Statistics/StatisticsFillers.h"
#include "Statistics/StatisticsHandler.h"

#include "app/List/RowFixtures.h"
#include "core/AppLocations.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/ILookAndFeelManager.h"
#include "framework/SettingsManager.h"
#include "presets/IFormatCodec.h"
#include "proc/FilterClassIds.h"
#include "support/WaitUntil.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Brenic;
using namespace Brenic::Tracking::Fillers;
using Brenic::Test::WaitUntil;

namespace {

using Params = std::map<std::string, std::string>;
using Event = std::pair<std::string, Params>;

// The path is worked out afresh on each call. A test can therefore delete the file, check that it
// exists or read it again at any point, with no open handle in between.
QString EventFile()
{
    return (Core::AppLocations::GetLocations().dataDirectory / "usage-events.jsonl").ToQString();
}

// Reads the whole file again on each call, so a result is a snapshot of that moment. A file that
// cannot be opened gives an empty list, the same as an empty file. Tests that need to prove the
// file was never created must use QFile::exists instead.
std::vector<Event> Recorded()
{
    std::vector<Event> events;
    QFile f(EventFile());
    if (!f.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // Splitting text that ends in a newline leaves an empty last piece. Without this check it
        // would become an event with an empty name and upset the counts.
        if (line.trimmed().isEmpty())
            continue;
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        Params params;
        const QJsonObject p = o.value("parameters").toObject();
        // toString gives an empty string for a JSON value that is not itself a string, so the
        // expectations in these tests hold only while parameters are written as strings: "1", not
        // 1.
        for (auto it = p.begin(); it != p.end(); ++it)
            params[it.key().toStdString()] = it.value().toString().toStdString();
        events.emplace_back(o.value("event").toString().toStdString(), params);
    }
    return events;
}

// Keeps file order, so the comparisons of encoders, tabs and preferences below also check the
// order in which the events were recorded.
std::vector<Event> Named(const std::string& name)
{
    std::vector<Event> found;
    for (const Event& e : Recorded()) {
        if (e.first == name)
            found.push_back(e);
    }
    return found;
}

std::vector<std::string> Names()
{
    std::vector<std::string> names;
    for (const Event& e : Recorded())
        names.push_back(e.first);
    return names;
}

// Each test calls Start when its settings are ready, acts on the model or the handler, and then
// resets m_handler before reading the file, because the exit event is written when the handler is
// destroyed.
class StatisticsHandlerTest : public RowFixtures::ModelFixture {
protected:
    void SetUp() override
    {
        RowFixtures::ModelFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function. Without this
        // check, the lines below would still run on a half-prepared fixture.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Both the event file and the stored consent can outlive a test, so they are cleared here.
        // Otherwise counts such as "exactly one FILE_ADDED" would depend on what ran before.
        QFile::remove(EventFile());
        m_product = std::make_shared<App::SettingsManager>("StatisticsProduct", "Brenic", false);
        m_product->Remove(App::ISettingsManager::KEY_STATISTICS);
    }
    void TearDown() override
    {
        // The handler was built on the model, so it goes before the base fixture tears down what
        // it set up.
        m_handler.reset();
        RowFixtures::ModelFixture::TearDown();
    }

    // A start of the program: the consent as stored (unset when empty), then the handler.
    void Start(const char* consent)
    {
        // A null pointer leaves the key absent, which is the "never asked" state. Any text other
        // than "true" stores false.
        if (consent)
            m_product->SetBool(App::ISettingsManager::KEY_STATISTICS, std::string(consent) == "true");
        // The product store is installed before the handler is built, because tests expect
        // HasTracker to reflect the stored consent as soon as Start returns.
        App::Application::Instance()->SetProductSettingsManager(m_product);
        m_handler = std::make_unique<StatisticsHandler>(*m_model);
    }
    // Lets the model's events reach the handler through its GUI adapter.
    void Deliver()
    {
        m_model->WaitForAnalysis();
        // Handling one queued event may post another, hence several passes. The number is fixed
        // and proves nothing about arrival, so a test that must see a record polls the file with
        // WaitUntil.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    static std::shared_ptr<App::ISettingsManager> Main() { return App::Application::Instance()->GetSettingsManager(); }

    std::shared_ptr<App::SettingsManager> m_product;
    std::unique_ptr<StatisticsHandler> m_handler;
};

TEST_F(StatisticsHandlerTest, WithoutConsentTheFileGetsNothing)
{
    // The order matters: a null consent writes nothing, so it must come before "false", or the
    // stored false would still be there. The cast gives both list elements the same type, without
    // which the loop's list would not compile.
    for (const char* consent : {static_cast<const char*>(nullptr), "false"}) {
        SCOPED_TRACE(consent ? consent : "never asked");
        Start(consent);
        EXPECT_FALSE(m_handler->HasTracker());
        const std::string uid = AddAndWait("clip.mp4", RowFixtures::CataloguePreset("mkv_h264_original"));
        Deliver();
        // The reporting methods are called directly, so the test shows that the handler itself
        // holds events back, and not merely that nothing triggered them.
        m_handler->OnTranscodingTaskComplete(uid);
        m_handler->OnTranscodingTaskCompositionCreated(uid, {"libx264_CODEC_ID_H264"});
        m_handler->TrackConvertStarted(false);
        m_handler->TrackPresetsTabClicked(1);
        m_handler->UpdateShowEvent(Core::Version(1, 0), Core::Version(2, 0));
        Main()->SetBool(Settings::playSoundAfterConversion, false);
        // Destroyed before the file is checked, so that an exit event written without consent
        // would be caught too.
        m_handler.reset();
        EXPECT_FALSE(QFile::exists(EventFile()));
        EXPECT_FALSE(Main()->Contains(std::string(StatisticsHandler::STORAGE_PREFIX) + StatisticsHandler::NAME_UPDATE_FIRST_SHOW))
            << "no update marker is written without consent";
        // Puts the preference back to unset, so the second round starts from the same state as the
        // first.
        Main()->Remove(Settings::playSoundAfterConversion);
    }
}

TEST_F(StatisticsHandlerTest, AnAddedFileIsReportedOnceWithItsInputsAndTheExitComesLast)
{
    Start("true");
    ASSERT_TRUE(m_handler->HasTracker());
    const std::string uid = AddAndWait("tracks.mkv", RowFixtures::CataloguePreset("mkv_h264_original"));
    Deliver();
    ASSERT_TRUE(WaitUntil([] { return !Named("FILE_ADDED").empty(); }));
    // A later change that keeps the status is not reported again.
    m_model->SetSubtitlesEncodingForItem(uid, "UTF-8");
    // Gives the subtitle change time to reach the handler. Without it, the count of one below
    // could pass simply because the second event had not arrived yet.
    Deliver();
    m_handler.reset();

    const std::vector<std::string> names = Names();
    // At least the start, the added file and the exit.
    ASSERT_GE(names.size(), 3u);
    // Either start event is accepted, because this fixture does not set whether the program has
    // been launched before.
    EXPECT_TRUE(names.front() == "APP_FIRST_START" || names.front() == "APP_EVERY_START") << names.front();
    EXPECT_EQ("APP_EXIT", names.back());
    EXPECT_EQ(1, std::count(names.begin(), names.end(), "APP_EXIT"));
    const std::vector<Event> added = Named("FILE_ADDED");
    ASSERT_EQ(1u, added.size());
    const Params& p = added.front().second;
    // The number at the end of a codec key is the stream's index in the whole file, not within its
    // type: video is 0, the two audio tracks are 1 and 2, and the subtitle is 3.
    const Params expected{{"DVD_INPUT", "NO"},
                          {"FILE_EXTENSION", ".mkv"},
                          {"COPY_PROTECTED_FILE", "NO"},
                          {"INPUT_VIDEO_TRACK_COUNT", "1"},
                          {"INPUT_AUDIO_TRACK_COUNT", "2"},
                          {"INPUT_SUBTITLE_TRACK_COUNT", "1"},
                          {"INPUT_FORMAT", "matroska,webm"},
                          {"INPUT_VIDEO_CODEC_0", "h264"},
                          {"INPUT_AUDIO_CODEC_1", "aac"},
                          {"INPUT_AUDIO_CODEC_2", "aac"},
                          {"INPUT_SUBTITLE_CODEC_3", "subrip"}};
    for (const auto& [key, value] : expected) {
        // Stops before at(), which would throw on a missing key. Only the listed keys are
        // compared, so further parameters such as SID do not break the test.
        ASSERT_TRUE(p.count(key)) << key;
        EXPECT_EQ(value, p.at(key)) << key;
    }
    EXPECT_FALSE(p.at("SID").empty()) << "every event carries the session id";
}

TEST_F(StatisticsHandlerTest, WithdrawingConsentStopsRecordingAtOnce)
{
    Start("true");
    ASSERT_TRUE(m_handler->HasTracker());
    const size_t atStart = Recorded().size();
    ASSERT_GE(atStart, 1u);
    m_product->SetBool(App::ISettingsManager::KEY_STATISTICS, false);
    // No events are processed between the write and this check, so the tracker must be dropped
    // within the SetBool call itself.
    EXPECT_FALSE(m_handler->HasTracker());
    AddAndWait("clip.mp4", RowFixtures::CataloguePreset("mkv_h264_original"));
    Deliver();
    m_handler->TrackPresetsTabClicked(0);
    // Given again, consent counts only from the next start.
    m_product->SetBool(App::ISettingsManager::KEY_STATISTICS, true);
    m_handler->TrackPresetsTabClicked(0);
    m_handler.reset();
    EXPECT_EQ(atStart, Recorded().size()) << "nothing after the withdrawal, not even the exit";
}

TEST_F(StatisticsHandlerTest, AConversionResultCarriesEffectsPresetAccelerationAndInput)
{
    Start("true");
    const SP<const Conf::IPreset> preset = RowFixtures::CataloguePreset("mkv_h264_original");
    const std::string uid = AddAndWait("clip.mp4", preset);
    m_model->AddGlobalEffectForItem(uid, Core::Property(Proc::SettingsFilterCutController::CLASS_ID));
    // The transpose is nested inside the combined effect, so EFFECT_ROTATE can be YES only if the
    // filler looks into the children and not just at the top-level class.
    Core::Property combined(Proc::IFilterApplyEffectsVideo::CLASS_ID);
    combined.Add(Core::Property(Proc::SettingsEffectTranspose::CLASS_ID));
    m_model->AddVideoEffectForItem(uid, combined);
    Core::Property volume(Proc::IFilterAudioVolume::CLASS_ID);
    // The volume stays at its default while normalising is on. The loop below expects YES for
    // EFFECT_NORMALIZE_AUDIO and NO for the remaining audio effects, so a default volume must not
    // count as an applied effect.
    volume.SetChildT<long long>(Proc::IFilterAudioVolume::VOLUME_VALUE, Proc::IFilterAudioVolume::DEFAULT_VOLUME_VALUE);
    volume.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, true);
    m_model->AddAudioEffectForItem(uid, volume);
    Deliver();
    // The item is ready, not converted: the task counts as failed, without an error name.
    m_handler->OnTranscodingTaskComplete(uid);
    m_handler.reset();

    const std::vector<Event> failed = Named("CONVERTING_FAILED");
    ASSERT_EQ(1u, failed.size());
    const Params& p = failed.front().second;
    EXPECT_FALSE(p.count("TRANSCODING_ERROR"));
    int effects = 0;
    for (const auto& [key, value] : p) {
        if (key.rfind("EFFECT_", 0) != 0)
            continue;
        ++effects;
        const bool on = key == "EFFECT_CUT" || key == "EFFECT_ROTATE" || key == "EFFECT_NORMALIZE_AUDIO";
        EXPECT_EQ(on ? "YES" : "NO", value) << key;
    }
    // Unused effects are written as NO and not left out: three YES and eleven NO make fourteen.
    EXPECT_EQ(14, effects);
    const Params expected{{"PRESET_ID", preset->GetId()},     {"OUTPUT_FORMAT", preset->GetFormat()},
                          {"ACCELERATION_FLAG", "NONE"},        {"INPUT_VIDEO_CODEC", "h264"},
                          {"INPUT_AUDIO_CODEC", "aac"},         {"SUBTITLE_ENCODING", "NO"},
                          {"DVD_INPUT", "NO"}};
    for (const auto& [key, value] : expected) {
        ASSERT_TRUE(p.count(key)) << key;
        EXPECT_EQ(value, p.at(key)) << key;
    }
    EXPECT_TRUE(p.count("INPUT_FORMAT"));
    EXPECT_TRUE(p.count("OUTPUT_VIDEO_CODEC"));
}

TEST_F(StatisticsHandlerTest, EncodersStartsTabsAndPreferences)
{
    // Stored values from earlier runs are removed, so that the first write of the update setting
    // below really is a first write.
    Main()->Remove(App::ISettingsManager::KEY_AUTOUPDATE);
    Main()->Remove(App::ILookAndFeelManager::locale);
    Start("true");
    // The name is cut at the first "_CODEC_ID_". So "libx264_CODEC_ID_H264" gives "libx264", "aac"
    // stays whole, "_CODEC_ID_X" gives an empty name that is still recorded, and the last one
    // gives "a", not "a_CODEC_ID_b".
    m_handler->OnTranscodingTaskCompositionCreated("any", {"libx264_CODEC_ID_H264", "aac", "_CODEC_ID_X", "a_CODEC_ID_b_CODEC_ID_c"});
    // An empty list records no event, so the four names above remain the full result.
    m_handler->OnTranscodingTaskCompositionCreated("any", {});
    AddAndWait("clip.mp4", RowFixtures::CataloguePreset("mkv_h264_original"));
    m_handler->SetAfterConversionMode(WHEN_COMPLETE_HIBERNATE);
    m_handler->TrackConvertStarted(true);
    m_handler->TrackPresetsTabClicked(2);
    // Index 6 has no tab name. The click is still recorded, with an empty parameter key, as the
    // lookup of "" below shows.
    m_handler->TrackPresetsTabClicked(6);
    Main()->SetBool(App::ISettingsManager::KEY_AUTOUPDATE, true);   // first write of the default: nothing
    Main()->SetBool(App::ISettingsManager::KEY_AUTOUPDATE, false);
    Main()->SetBool(App::ISettingsManager::KEY_AUTOUPDATE, true);
    Main()->SetString(App::ILookAndFeelManager::locale, "de");
    m_handler->TrackOpenGLChange(true);
    m_handler.reset();

    std::vector<std::string> encoders;
    for (const Event& e : Named("ENCODER_CREATED"))
        encoders.push_back(e.second.at("ENCODER_ID"));
    EXPECT_EQ((std::vector<std::string>{"libx264", "aac", "", "a"}), encoders);

    const std::vector<Event> started = Named("CONVERT_STARTED");
    ASSERT_EQ(1u, started.size());
    EXPECT_EQ("1", started[0].second.at("ITEM_COUNT"));
    EXPECT_EQ("NO", started[0].second.at("JOIN_MODE"));
    EXPECT_EQ("YES", started[0].second.at("AUTOCONVERT_MODE"));
    EXPECT_EQ("HYBERNATE", started[0].second.at("AFTER_CONVERSION_MODE"));

    const std::vector<Event> tabs = Named("PRESETS_TAB_CLICKED");
    ASSERT_EQ(2u, tabs.size());
    EXPECT_EQ("YES", tabs[0].second.at("VIDEO"));
    EXPECT_EQ("YES", tabs[1].second.at(""));

    // Each event is reduced to the three preference keys, since other parameters such as the
    // session id would make a whole-map comparison fail.
    std::vector<Params> prefs;
    for (const Event& e : Named("PREF_CHANGE")) {
        Params own;
        for (const char* key : {"AUTO_UPDATE_CHECKING", "APP_LANGUAGE", "USE_SOFTWARE_OPENGL"}) {
            if (e.second.count(key))
                own[key] = e.second.at(key);
        }
        prefs.push_back(own);
    }
    EXPECT_EQ((std::vector<Params>{{{"AUTO_UPDATE_CHECKING", "NO"}},
                                   {{"AUTO_UPDATE_CHECKING", "YES"}},
                                   {{"APP_LANGUAGE", "de"}},
                                   {{"USE_SOFTWARE_OPENGL", "YES"}}}),
              prefs);
}

TEST_F(StatisticsHandlerTest, UpdateOffersCountAsFirstShownOncePerVersion)
{
    const std::string marker = std::string(StatisticsHandler::STORAGE_PREFIX) + StatisticsHandler::NAME_UPDATE_FIRST_SHOW;
    Main()->Remove(marker);
    Start("true");
    const Core::Version installed(1, 0), next(1, 1), later(1, 2);
    // The marker holds the text of the last version offered. Each call records UPDATE_ALL_SHOW,
    // and a version that differs from the marker adds UPDATE_FIRST_SHOW and replaces it. Here
    // 1.1.0 is first once, its repeat is not, and 1.2.0 is first again: four shows, two firsts and
    // one click.
    m_handler->UpdateShowEvent(installed, installed);  // no marker, same text as installed: not a first show
    m_handler->UpdateShowEvent(installed, next);
    m_handler->UpdateShowEvent(installed, next);
    m_handler->UpdateShowEvent(installed, later);
    m_handler->UpdateClickEvent(installed, later);
    m_handler.reset();

    std::vector<std::string> names;
    for (const Event& e : Recorded()) {
        if (e.first.rfind("UPDATE_", 0) == 0)
            names.push_back(e.first + " " + e.second.at("COMPLETE_INFO"));
    }
    EXPECT_EQ((std::vector<std::string>{"UPDATE_ALL_SHOW 1.0.0;1.0.0", "UPDATE_ALL_SHOW 1.0.0;1.1.0",
                                        "UPDATE_FIRST_SHOW 1.0.0;1.1.0", "UPDATE_ALL_SHOW 1.0.0;1.1.0",
                                        "UPDATE_ALL_SHOW 1.0.0;1.2.0", "UPDATE_FIRST_SHOW 1.0.0;1.2.0",
                                        "UPDATE_CLICK 1.0.0;1.2.0"}),
              names);
    EXPECT_EQ("1.2.0", Main()->GetString(marker, ""));
}

TEST_F(StatisticsHandlerTest, ACustomisedPresetIsComparedWithItsBaseWhenARunEnds)
{
    Start("true");
    // A customised preset names its base only by id, in a tag, so the handler needs the catalogue
    // to find the preset to compare with.
    m_handler->SetPresetStorage(RowFixtures::Catalogue());
    const SP<const Conf::IPreset> base = RowFixtures::CataloguePreset("mkv_h264_original");
    const std::string uid = AddAndWait("clip.mp4", base);
    m_handler->TrackStatOnAllTranscodingFinished(0);  // a standard preset: nothing
    // Works on a clone, so the shared catalogue preset keeps its own bitrate and the comparison
    // has a difference to find.
    SP<Conf::IPreset> custom = base->Clone();
    const std::vector<int> video = custom->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_VIDEO);
    ASSERT_FALSE(video.empty());
    Core::Property stream = custom->GetStream(size_t(video.front()));
    stream[Conf::IPreset::KEY_FILTER_VIDEO_CODEC].SetChildT<long long>(Conf::IFormatCodec::TAG_BITRATE, 1234567);
    // The bitrate was set on a local stream property, which is put back here so that the custom
    // preset carries the change.
    custom->ReplaceStream(size_t(video.front()), stream);
    custom->AddTag(Conf::IPreset::KEY_USER_PRESET);
    // The user tag marks the preset as customised, and this one links it to its base. The event's
    // PRESET_ID is the base's id.
    custom->AddTag(Conf::BASE_PRESET_TAG_PREFIX + base->GetId());
    m_model->UpdateCustomizedPresetForItem(uid, custom);
    Deliver();
    m_handler->TrackStatOnAllTranscodingFinished(2);
    m_handler.reset();

    const std::vector<Event> changes = Named("PRESET_CHANGE");
    ASSERT_EQ(1u, changes.size());
    EXPECT_EQ(base->GetId(), changes[0].second.at("PRESET_ID"));
    EXPECT_EQ("1234567", changes[0].second.at("VIDEO_BITRATE"));
    // The audio bitrate was left alone, so it is absent: only settings that differ from the base
    // are reported.
    EXPECT_FALSE(changes[0].second.count("AUDIO_BITRATE"));
}

TEST(StatisticsFillersTest, PresetsOutOfRangeOrMissingGiveNoParameterAndNeverCrash)
{
    const SP<const Conf::IPreset> base = RowFixtures::CataloguePreset("mkv_h264_original");
    const SP<const Conf::IPreset> audioOnly = RowFixtures::CataloguePreset("mp3_128");
    ASSERT_TRUE(base && audioOnly);
    {
        Params p;
        CustomPresetSettingsFiller(base, nullptr).appendParams(p);
        EXPECT_EQ((Params{{"PRESET_ID", ""}}), p) << "no base preset: no comparison";
    }
    {
        Params p;
        CustomPresetSettingsFiller(nullptr, nullptr).appendParams(p);
        EXPECT_EQ((Params{{"PRESET_ID", ""}}), p);
    }
    {
        // The custom preset has more streams than its base: only the common indices are compared.
        Params p;
        // The first argument is the custom preset and the second its base, whose id becomes
        // PRESET_ID.
        CustomPresetSettingsFiller(base, audioOnly).appendParams(p);
        EXPECT_EQ(audioOnly->GetId(), p["PRESET_ID"]);
    }
    {
        Params p;
        PresetParamsFiller(nullptr).appendParams(p);
        // Unlike the comparison filler above, which still writes an empty PRESET_ID, this one adds
        // no key at all for a null preset.
        EXPECT_TRUE(p.empty());
        SP<Conf::IPreset> user = base->Clone();
        user->AddTag(Conf::IPreset::KEY_USER_PRESET);
        PresetParamsFiller(user).appendParams(p);
        // A user preset is reported as CUSTOM, so its own id does not reach the parameters.
        EXPECT_EQ("CUSTOM", p["PRESET_ID"]);
    }
    {
        Params p;
        EffectsFiller(TranscoderDataItemInfo()).appendParams(p);
        InputInfoFiller(TranscoderDataItemInfo(), false, true).appendParams(p);
        EXPECT_TRUE(p.empty()) << "an item the model does not hold gives nothing";
    }
}

TEST(StatisticsFillersTest, ModesAccelerationsAndErrorNames)
{
    const std::pair<int, std::string> modes[] = {{0, "NONE"}, {1, "SHUTDOWN"}, {2, "HYBERNATE"}, {9, ""}};
    for (const auto& [mode, text] : modes) {
        Params p;
        AfterConversionModeFiller(mode).appendParams(p);
        // operator[] creates a missing key with an empty value, so for mode 9 this accepts both an
        // absent parameter and an empty one.
        EXPECT_EQ(text, p["AFTER_CONVERSION_MODE"]) << mode;
    }
    // An unknown acceleration such as 7 falls back to NONE, whereas an unknown after-conversion
    // mode reads as empty.
    const std::pair<int, std::string> accelerations[] = {{0, "NONE"}, {1, "RAPIDCOPY"}, {2, "IM_HW"}, {3, "IM_SW"},
                                                         {4, "CUDA"}, {5, "NVENC"},     {7, "NONE"}};
    for (const auto& [type, text] : accelerations) {
        Params p;
        UsedAccelerationFiller(type).appendParams(p);
        EXPECT_EQ(text, p["ACCELERATION_FLAG"]) << type;
    }
    EXPECT_EQ(36u, StatisticsHandler::s_errorDescriptions.size());
    // Codes without a description give an empty name and not an error. In the conversion test
    // above, the matching result is that TRANSCODING_ERROR is left out.
    for (int code : {0, 12, 29, 44})
        EXPECT_EQ("", StatisticsHandler::ErrorName(static_cast<Proc::TranscodingErrors>(code))) << code;
    EXPECT_EQ("OUT_OF_MEMORY", StatisticsHandler::ErrorName(static_cast<Proc::TranscodingErrors>(22)));
    EXPECT_EQ("INCORRECT_FILE_PATH", StatisticsHandler::ErrorName(static_cast<Proc::TranscodingErrors>(43)));
    // Compared as literal text, so a changed spelling fails here even though code using the
    // constants would still compile.
    EXPECT_STREQ("dvd title", StatisticsHandler::VAR_DVD_TITLE);
    EXPECT_STREQ("MAIN_WINDOW_FILE_AUDIO_CHANGE", StatisticsHandler::NAME_FILE_AUDIO_CHANGE);
}

} // namespace
