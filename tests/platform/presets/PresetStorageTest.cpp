/*
 * Checks the preset store: reading its folders, answering by id, tag and group, adding, deleting
 * and saving. PresetText and FileText build the JSON, Write puts it into a temporary folder, and a
 * store is created on the folders, given its settings and loaded. A second store loaded from the
 * same folders plays the part of a restart and shows what really reached the disk. The later tests
 * set a store that reads or checks late beside one that does all its work while loading, and ask
 * both the same questions.
 */
#include "core/DataStream.h"
#include "core/PropertySerializer.h"
#include "presets/IFormatCodec.h"
#include "presets/Preset.h"
#include "presets/PresetException.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <thread>

using namespace Brenic;
using ClientAPI::PresetStorage;
using Conf::IPreset;

namespace {

// A small preset in the catalogue's text form.
std::string PresetText(const std::string& id, const std::string& tag, const std::string& encoder = "libx264",
                       const std::string& codecId = "h264")
{
    // The arguments go into the text unescaped, so a caller has to pass them ready for JSON. The
    // defaults make a preset that loads; changing one of encoder and codecId alone, such as
    // "libx264" with "hevc", makes one whose encoder does not fit.
    return "{\"id\": \"" + id + "\", \"name\": \"Preset " + id + "\", \"tags\": [\"" + tag +
           "\"], \"format\": {\"container\": \"mp4\", \"streams\": [{\"type\": \"video\", \"videoCodec\": "
           "{\"codecId\": \"" + codecId + "\", \"encoder\": \"" + encoder + "\", \"bitrateMode\": \"quality\", \"quality\": 23}}, "
           "{\"type\": \"audio\", \"audioCodec\": {\"codecId\": \"aac\", \"encoder\": \"aac\", \"bitrate\": 128000}}]}}";
}

// The presets are joined as they come, without a check, which lets tests slip in elements that are
// broken or not objects. tagNames has to be a complete JSON object.
std::string FileText(const std::vector<std::string>& presets, const std::string& tagNames = "{}")
{
    std::string list;
    for (const std::string& p : presets)
        list += (list.empty() ? "" : ", ") + p;
    return "{\"presetFile\": {\"tagNames\": " + tagNames + ", \"presets\": [" + list + "]}}";
}

// An existing file is replaced. The file is closed when the function returns, so a store can read
// the full text straight afterwards. A failed open leaves this helper only and not the test.
void Write(const QString& path, const std::string& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
}

// The order is kept, so comparing the result checks the order of the presets as well as which ones
// are there.
std::vector<std::string> Ids(const std::vector<SP<const IPreset>>& presets)
{
    std::vector<std::string> ids;
    for (const auto& p : presets)
        ids.push_back(p->GetId());
    return ids;
}

// Calls back into the store from inside the event and even reloads it. A store that published
// before its change was complete, or while still holding a plain lock, would answer wrongly or
// hang. It is registered by address, so it has to be unregistered before it goes out of scope.
class Recorder : public ClientAPI::IPresetStorageEvent {
public:
    explicit Recorder(PresetStorage& store) : m_store(store) {}
    void OnNewPreset(const SP<const IPreset>& preset) override
    {
        events.push_back("new " + preset->GetId());
        // The change is complete: the store already answers for the preset, and may be reloaded.
        seen = bool(m_store.GetPreset(preset->GetId()));
        m_store.LoadPresets();
    }
    void OnDeleteUserPreset(const SP<const IPreset>& preset) override
    {
        events.push_back("delete " + preset->GetId());
        seen = bool(m_store.GetPreset(preset->GetId()));
        // Reloading here also shows that the file is already gone: if it were still there, the
        // preset would come back.
        m_store.LoadPresets();
    }
    std::vector<std::string> events;
    // The store's answer during the latest event. It is false before any event as well, so a test
    // that expects false has to look at the recorded events too.
    bool seen = false;

private:
    PresetStorage& m_store;
};

// Gives each test a temporary folder of its own, so files written by one test cannot be read by
// another.
class PresetStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // Just the standard folder is made. The user folder is a path that need not exist yet,
        // which is the state a first start would find.
        QDir(m_dir.path()).mkpath("standard");
        m_standard = ioPath().innerFrom(m_dir.path() + "/standard");
        m_user = ioPath().innerFrom(m_dir.path() + "/user");
    }
    QString Standard(const QString& name) const { return m_dir.path() + "/standard/" + name; }

    // Removes the folder with all its files when the fixture is destroyed.
    QTemporaryDir m_dir;
    ioPath m_standard;
    ioPath m_user;
};

} // namespace

TEST_F(PresetStorageTest, MissingStandardFolderIsTheOneLoadErrorAndKeepsTheStore)
{
    Write(Standard("a.json"), FileText({PresetText("a", "format_mp4")}));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->LoadPresets();
    // The failed load must not empty the store: preset "a" from the load before has to be there
    // still.
    EXPECT_THROW(store->LoadPresets(ioPath().innerFrom(m_dir.path() + "/missing"), m_user), Core::IOException);
    EXPECT_TRUE(store->GetPreset("a"));
    // A missing user folder is no error.
    EXPECT_NO_THROW(store->LoadPresets(m_standard, ioPath().innerFrom(m_dir.path() + "/nouser")));
}

TEST_F(PresetStorageTest, BadFilesAndPresetsAreSkippedWithWarningsNamingFileAndReason)
{
    // Six presets of which one is good. The second "good" is sound in itself and is dropped
    // because the id is taken: the first one read wins.
    Write(Standard("1_good.json"), FileText({PresetText("good", "format_mp4"),
                                             PresetText("noenc", "format_mp4", "libnosuchencoder"),
                                             PresetText("wrongcodec", "format_mp4", "libx264", "hevc"),
                                             PresetText("good", "format_mp4"),
                                             "{\"id\": \"nostreams\", \"name\": \"x\", \"tags\": [\"format_mp4\"], "
                                             "\"format\": {\"container\": \"nosuch\"}}",
                                             PresetText("nogroup", "default_preset")}));
    // The text stops in the middle. The broken file must not keep 4_more.json, which is read after
    // it, from being loaded.
    Write(Standard("2_broken.json"), "{\"presetFile\": {\"presets\": [");
    Write(Standard("3_other.json"), "{\"something\": {}}");
    Write(Standard("4_more.json"), FileText({PresetText("more", "format_mkv")}));

    // Created without folders, which are then given with the load itself.
    SP<PresetStorage> store = PresetStorage::Create();
    store->LoadPresets(m_standard, m_user);
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"good", "more"}));

    const std::vector<std::string> warnings = store->GetLoadWarnings();
    // File and reason must stand in the same warning; finding them in two different ones does not
    // count.
    auto has = [&](const std::string& file, const std::string& reason) {
        for (const std::string& w : warnings)
            if (w.find(file) != std::string::npos && w.find(reason) != std::string::npos)
                return true;
        return false;
    };
    // One warning for each thing skipped: noenc, wrongcodec, the second good, nostreams and
    // nogroup from the first file, then 2_broken.json and 3_other.json as whole files, 5 + 2 = 7.
    EXPECT_EQ(warnings.size(), 7u);
    EXPECT_TRUE(has("1_good.json", "encoder \"libnosuchencoder\" is not in this FFmpeg"));
    EXPECT_TRUE(has("1_good.json", "does not make \"hevc\""));
    EXPECT_TRUE(has("1_good.json", "\"good\" is already used"));
    EXPECT_TRUE(has("1_good.json", "unknown container \"nosuch\""));
    EXPECT_TRUE(has("1_good.json", "no group tag"));
    // The parser's wording is left open; the warning has to name the file.
    EXPECT_TRUE(has("2_broken.json", ""));
    EXPECT_TRUE(has("3_other.json", "not a preset file"));
}

TEST_F(PresetStorageTest, GroupsTagsAndPresetsFollowStoreOrderAndTheOrderFile)
{
    Write(Standard("a.json"),
          FileText({PresetText("p1", "format_mp4"), PresetText("p2", "device_phone"), PresetText("p3", "format_mkv"),
                    PresetText("p4", "format_image_jpg"), PresetText("p5", "format_mp4")},
                   "{\"format_avi\": \"AVI\", \"format_mp4\": \"MP4 video\"}"));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->LoadPresets();
    // Tags named in the file's "tagNames" come first, in that order, so format_avi is listed
    // though no preset carries it. format_mkv has no name there and follows from the presets.
    EXPECT_EQ(store->GetGroupTags(PresetStorage::PresetGroupFormat),
              (std::vector<std::string>{"format_avi", "format_mp4", "format_mkv"}));
    EXPECT_EQ(store->GetGroupTags(PresetStorage::PresetGroupDevice), std::vector<std::string>{"device_phone"});
    // The tag begins with "format_" too, yet it belongs to the images and must not show among the
    // formats above.
    EXPECT_EQ(store->GetGroupTags(PresetStorage::PresetGroupImages), std::vector<std::string>{"format_image_jpg"});
    EXPECT_TRUE(store->GetGroupTags(PresetStorage::PresetGroupCustom).empty());
    EXPECT_EQ(store->LocalizedName("format_mp4"), "MP4 video");
    // No display name is given for "mkv", so the store makes one by putting it in upper case.
    EXPECT_EQ(store->LocalizedName("mkv"), "MKV");
    EXPECT_EQ(store->LocalizedName(store->GetPreset("p1")), "Preset p1");
    EXPECT_FALSE(store->GetPreset("unknown"));

    // The vector is filled beforehand to show that the call replaces its contents. The second
    // call, for a tag without presets, has to leave it empty.
    std::vector<SP<const IPreset>> out = store->GetPresets();
    store->GetPresetsByTag("format_mp4", out);
    EXPECT_EQ(Ids(out), (std::vector<std::string>{"p1", "p5"}));
    store->GetPresetsByTag("format_avi", out);
    EXPECT_TRUE(out.empty());

    const QString orderFile = m_dir.path() + "/order.json";
    // One list orders both presets and group tags. Of the presets it names p5 and p3, which go
    // first; p1, p2 and p4 follow in the order they were read.
    Write(orderFile, "{\"presetsOrder\": [\"p5\", \"format_mkv\", \"p3\"]}");
    store->SetPresetOrderer(ClientAPI::PresetOrderer::Create(ioPath().innerFrom(orderFile)));
    store->LoadPresets();
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"p5", "p3", "p1", "p2", "p4"}));
    EXPECT_EQ(Ids(store->GetPresetsByTag("format_mp4")), (std::vector<std::string>{"p5", "p1"}));
    // The one tag in the list moves to the front, and the other two keep the order they had.
    EXPECT_EQ(store->GetGroupTags(PresetStorage::PresetGroupFormat),
              (std::vector<std::string>{"format_mkv", "format_avi", "format_mp4"}));

    Write(orderFile, "not json");
    store->SetPresetOrderer(ClientAPI::PresetOrderer::Create(ioPath().innerFrom(orderFile)));
    // An order file that cannot be parsed counts as no order. The store has not been loaded again
    // since the new orderer was set, so the change applies to presets already held, and the
    // earlier order does not linger.
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
}

TEST_F(PresetStorageTest, AnOrderFileFarBeyondAnyRealSizeIsRefusedUnread)
{
    Write(Standard("a.json"), FileText({PresetText("p1", "format_mp4"), PresetText("p2", "format_mp4")}));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    const QString orderFile = m_dir.path() + "/order.json";
    // A well-formed order, swollen by entries of no preset: read, it would put p2 first.
    std::string swollen = "{\"presetsOrder\": [\"p2\"";
    const std::string filler = ", \"" + std::string(100, 'x') + "\"";
    // Each entry adds 104 characters, so it takes some 30000 of them to pass 3 MiB. The text stays
    // valid JSON, which leaves its size as the one reason to refuse it.
    while (swollen.size() < 3 * 1024 * 1024)
        swollen += filler;
    swollen += "]}";
    // The short order runs first as a control: it shows that the same entry does put p2 first when
    // the file is read.
    for (const std::string& text : {std::string("{\"presetsOrder\": [\"p2\"]}"), swollen}) {
        Write(orderFile, text);
        store->SetPresetOrderer(ClientAPI::PresetOrderer::Create(ioPath().innerFrom(orderFile)));
        store->LoadPresets();
        if (text.size() < 1000)
            EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"p2", "p1"}));
        else
            EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"p1", "p2"})) << "refused";
    }
}

TEST_F(PresetStorageTest, UserPresetRoundTripsUnderAGeneratedFileName)
{
    Write(Standard("a.json"), FileText({PresetText("base", "format_mp4")}));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->LoadPresets();

    // The store hands out presets as const, so changes are made to a clone and reach the store
    // through AddPreset.
    SP<IPreset> edited = store->GetPreset("base")->Clone();
    // The slashes and quotes test two things: the file name must not be built from the preset's
    // name, and the name must come back unchanged through the JSON escaping.
    edited->SetName("../../etc/passwd \"evil\"");
    // These two tags must not be kept in a stored preset; the checks below expect them gone and
    // the user tag added.
    edited->AddTag(IPreset::IS_TEMPORARY);
    edited->AddTag(IPreset::KEY_DEFAULT_PRESET);
    Core::Property stream = edited->GetStream(0);
    stream[IPreset::KEY_FILTER_VIDEO_CODEC].SetChildT(Conf::IFormatCodec::TAG_BITRATE, 4000000LL);
    // GetStream gave a copy, so the new bitrate has no effect on the preset until the stream is
    // put back.
    edited->ReplaceStream(0, stream);

    Recorder recorder(*store);
    store->GetEventPublisher().RegisterEventHandler(&recorder);
    SP<const IPreset> stored = store->AddPreset(edited);
    ASSERT_TRUE(stored);
    // A standard preset is not overwritten: its edited copy gets an id of its own.
    EXPECT_NE(stored->GetId(), "base");
    EXPECT_EQ(recorder.events, std::vector<std::string>{"new " + stored->GetId()});
    EXPECT_TRUE(recorder.seen);
    EXPECT_TRUE(stored->HasTag(IPreset::KEY_USER_PRESET));
    EXPECT_FALSE(stored->HasTag(IPreset::IS_TEMPORARY));
    EXPECT_FALSE(stored->HasTag(IPreset::KEY_DEFAULT_PRESET));
    // The recorder has already reloaded the store inside the event, so this answer comes from the
    // file just written.
    EXPECT_EQ(store->GetGroupTags(PresetStorage::PresetGroupCustom), std::vector<std::string>{PresetStorage::DEFAULT_CUSTOM_TAG});

    const QStringList files = QDir(m_user.ToQString()).entryList(QDir::Files);
    // The test has to stop if there is no file, as the next line takes the first one.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].startsWith("user-") && files[0].endsWith(".json")) << files[0].toStdString();
    EXPECT_TRUE(QDir(m_dir.path()).entryList({"*passwd*"}, QDir::AllEntries).isEmpty());

    SP<PresetStorage> reread = PresetStorage::Create(m_standard, m_user);
    reread->LoadPresets();
    SP<const IPreset> back = reread->GetPreset(stored->GetId());
    ASSERT_TRUE(back);
    EXPECT_TRUE(reread->IsUserPreset(back->GetId()));
    EXPECT_EQ(back->GetName(), "../../etc/passwd \"evil\"");
    EXPECT_EQ(back->GetTags(), stored->GetTags());
    EXPECT_EQ(back->GetDescription(), stored->GetDescription());
    // The bitrate set on the clone has to survive writing and reading as a number, which the
    // comparison of the descriptions alone would not spell out.
    EXPECT_EQ(back->GetStream(0)[IPreset::KEY_FILTER_VIDEO_CODEC][Conf::IFormatCodec::TAG_BITRATE].GetInt64(), 4000000);

    // Adding it again (same user id) replaces it in place.
    SP<IPreset> renamed = back->Clone();
    renamed->SetName("Renamed");
    EXPECT_EQ(reread->AddPreset(renamed)->GetId(), back->GetId());
    EXPECT_EQ(QDir(m_user.ToQString()).entryList(QDir::Files).size(), 1);
    // The base preset and the one user preset: the renamed copy did not become a third.
    EXPECT_EQ(reread->GetPresets().size(), 2u);

    // The recorder is a local variable and the store holds its address, so it is taken off before
    // the function ends.
    store->GetEventPublisher().UnregisterEventHandler(&recorder);
}

TEST_F(PresetStorageTest, DeleteRemovesOnlyUserPresetsAndAnnouncesAfterwards)
{
    Write(Standard("a.json"), FileText({PresetText("base", "format_mp4")}));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->LoadPresets();
    // Added before the recorder is registered, so that the list of events starts empty for the
    // deletions.
    SP<const IPreset> user = store->AddPreset(store->GetPreset("base"));

    Recorder recorder(*store);
    store->GetEventPublisher().RegisterEventHandler(&recorder);
    // Deleting a standard preset is refused by returning false, not by an exception; no event is
    // sent and the preset stays.
    EXPECT_FALSE(store->DeletePreset(store->GetPreset("base")));
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_TRUE(store->GetPreset("base"));

    EXPECT_TRUE(store->DeletePreset(user));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"delete " + user->GetId()});
    // The recorder asked the store during the event and got nothing, so the preset was already out
    // when the event was sent.
    EXPECT_FALSE(recorder.seen);
    EXPECT_FALSE(store->GetPreset(user->GetId()));
    EXPECT_TRUE(QDir(m_user.ToQString()).entryList(QDir::Files).isEmpty());
    store->GetEventPublisher().UnregisterEventHandler(&recorder);
}

TEST_F(PresetStorageTest, UnwritableUserFolderFailsAndChangesNothing)
{
    Write(Standard("a.json"), FileText({PresetText("base", "format_mp4")}));
    // A plain file at the folder's path makes creating the folder fail whoever runs the test,
    // which removing write permission would not do for root.
    Write(m_user.ToQString(), "a file where the folder should be");
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->LoadPresets();
    EXPECT_THROW(store->AddPreset(store->GetPreset("base")), Core::IOException);
    // The preset must not be held in memory when its file could not be written, or it would vanish
    // at the next load.
    EXPECT_EQ(store->GetPresets().size(), 1u);

    SP<IPreset> broken = store->GetPreset("base")->Clone();
    Core::Property stream = broken->GetStream(0);
    stream[IPreset::KEY_FILTER_VIDEO_CODEC].SetChildT(Conf::IFormatCodec::TAG_ENCODER, std::string("libnosuch"));
    broken->ReplaceStream(0, stream);
    // The folder still cannot be written, yet the exception is the one for a bad preset. This
    // shows that AddPreset checks the preset before it tries to write.
    EXPECT_THROW(store->AddPreset(broken), Conf::PresetException);
}

TEST_F(PresetStorageTest, SaveWritesUserPresetsToAnotherFolder)
{
    Write(Standard("a.json"), FileText({PresetText("base", "format_mp4")}));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->LoadPresets();
    SP<const IPreset> user = store->AddPreset(store->GetPreset("base"));
    const ioPath other = ioPath().innerFrom(m_dir.path() + "/other");
    store->SavePresets(ioPath(""), other);
    SP<PresetStorage> reread = PresetStorage::Create();
    // The new store is pointed at the other folder, so finding the id there proves that the copy
    // is complete enough to load.
    reread->LoadPresets(m_standard, other);
    EXPECT_TRUE(reread->GetPreset(user->GetId()));
    // Saving the user presets must not add anything to the standard folder, which keeps its one
    // file.
    EXPECT_EQ(QDir(m_standard.ToQString()).entryList(QDir::Files).size(), 1);
}

TEST(PresetStorageNames, UserPresetNameMarksTheBaseOnce)
{
    SP<Conf::Preset> base = Conf::Preset::Create("x", "MP4 1080p", "mp4");
    const std::string name = PresetStorage::UserPresetName(base);
    EXPECT_EQ(name, "MP4 1080p (custom)");
    // The result is used as the next base: an edited custom preset must not become "MP4 1080p
    // (custom) (custom)".
    base->SetName(name);
    EXPECT_EQ(PresetStorage::UserPresetName(base), name);
    // Without a base there still has to be some name to show.
    EXPECT_FALSE(PresetStorage::UserPresetName(nullptr).empty());
}

// A store that checks encoders later (a window shown before FFmpeg is loaded) first holds every
// well-formed preset; the check then takes out those this FFmpeg cannot make, as loading would have,
// with the user preset's file counted as skipped, and later loads check at once.
// The check in two steps, its second on another thread: from the first step on, what reads the
// store waits for the checked presets; finishing the load does not wait.
TEST_F(PresetStorageTest, WhatAsksTheStoreWhileItsEncodersAreCheckedGetsTheCheckedPresets)
{
    Write(Standard("1.json"), FileText({PresetText("good", "format_mp4"),
                                        PresetText("noenc", "format_mp4", "libnosuchencoder")}));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    // Has to be set before loading, since it decides whether the load itself looks up the
    // encoders.
    store->SetEncoderChecks(PresetStorage::EncoderChecks::Deferred);
    store->LoadPresets(m_standard, m_user, PresetStorage::Reading::WhenAsked);

    // The first step happens in this call. What it returns is the second step, which does the rest
    // when called and tells whether any preset was taken out.
    std::function<bool()> check = store->BeginEncoderCheck();
    // This has to return although the second step has not begun. If it waited for the check, the
    // test would hang here, as the thread is started afterwards.
    store->FinishLoading();
    bool left = false;
    std::thread checker([&] { left = check(); });
    // It does not matter whether the thread has got going by now: the question has to wait for the
    // check either way and must not hand out "noenc".
    const SP<const IPreset> asked = store->GetPreset("noenc");
    const std::vector<std::string> all = Ids(store->GetPresets());
    checker.join();
    // The thread writes this variable, so it is read only after join().
    EXPECT_TRUE(left);
    EXPECT_FALSE(asked) << "a preset this FFmpeg lacks the encoder of was handed out during the check";
    EXPECT_EQ(all, (std::vector<std::string>{"good"}));
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"good"}));
}

TEST_F(PresetStorageTest, DeferredEncoderChecksTakeOutWhatLoadingWouldHaveSkipped)
{
    Write(Standard("1.json"), FileText({PresetText("good", "format_mp4"),
                                        PresetText("noenc", "format_mp4", "libnosuchencoder"),
                                        PresetText("wrongcodec", "format_mkv", "libx264", "hevc")}));
    // The folder is made by hand because the preset file is written directly and not through
    // AddPreset.
    QDir(m_dir.path()).mkpath("user");
    const QString userFile = m_dir.path() + "/user/user-1.json";
    Write(userFile, FileText({PresetText("mine", "custom_my_presets", "libnosuchencoder")}));

    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->SetEncoderChecks(PresetStorage::EncoderChecks::Deferred);
    store->LoadPresets();
    // Before the check all four are held, the standard presets first and the user's after them.
    // The file of "mine" is well formed, so it does not count as skipped yet.
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"good", "noenc", "wrongcodec", "mine"}));
    EXPECT_TRUE(store->GetSkippedUserFiles().empty());

    // The result tells whether the check took anything out, so a caller knows when its lists need
    // refreshing.
    EXPECT_TRUE(store->CheckEncoders());
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"good"}));
    // Only the preset has left the store. The file has to be listed as skipped, which is how the
    // user can learn that something of theirs was not taken.
    EXPECT_FALSE(store->IsUserPreset("mine"));
    ASSERT_EQ(store->GetSkippedUserFiles().size(), 1u);
    EXPECT_EQ(store->GetSkippedUserFiles().front().ToQString(), userFile);
    const std::vector<std::string> warnings = store->GetLoadWarnings();
    auto has = [&](const std::string& reason) {
        return std::any_of(warnings.begin(), warnings.end(),
                           [&](const std::string& w) { return w.find(reason) != std::string::npos; });
    };
    EXPECT_TRUE(has("\"noenc\": encoder \"libnosuchencoder\" is not in this FFmpeg"));
    EXPECT_TRUE(has("does not make \"hevc\""));
    EXPECT_TRUE(has("user-1.json: preset \"mine\""));
    // The group of presets that left goes with them; the one still carried stays.
    EXPECT_TRUE(store->GetGroupTags(PresetStorage::PresetGroupCustom).empty());
    EXPECT_EQ(store->GetGroupTags(PresetStorage::PresetGroupFormat), (std::vector<std::string>{"format_mp4"}));

    EXPECT_FALSE(store->CheckEncoders()) << "nothing more to take out";
    store->LoadPresets();
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"good"})) << "loading now checks at once";
}

namespace {

// A preset with several tags, in the catalogue's text form.
std::string TaggedPreset(const std::string& id, const std::vector<std::string>& tags, const std::string& encoder = "libx264")
{
    // Takes the text of a preset with the single tag "x" and puts the list in its place, so {"a",
    // "b"} gives "tags": ["a", "b"]. It relies on the exact spacing PresetText uses: if that
    // changes, find() misses and replace() throws.
    std::string text = PresetText(id, "x", encoder);
    std::string list;
    for (const std::string& tag : tags)
        list += (list.empty() ? "\"" : ", \"") + tag + "\"";
    const std::string one = "\"tags\": [\"x\"]";
    return text.replace(text.find(one), one.size(), "\"tags\": [" + list + "]");
}

// Everything a store tells of its presets once it has read them all.
struct StoreView {
    std::vector<std::string> ids;
    // One list for each group in the order ViewOf asks for them; names then holds the display
    // names of the same tags, one after another.
    std::vector<std::vector<std::string>> groupTags;
    std::vector<std::string> warnings;
    std::vector<std::string> names;
    std::vector<QString> skipped;
    // A new member has to be added to this comparison as well, or two stores could differ in it
    // without a test noticing.
    friend bool operator==(const StoreView& a, const StoreView& b)
    {
        return a.ids == b.ids && a.groupTags == b.groupTags && a.warnings == b.warnings && a.names == b.names &&
               a.skipped == b.skipped;
    }
};

// The first question here is for all presets, which makes a store that reads when asked read
// everything. Such a store may therefore be passed in only after the questions that are meant to
// come early.
StoreView ViewOf(const PresetStorage& store)
{
    StoreView view;
    view.ids = Ids(store.GetPresets());
    for (auto group : {PresetStorage::PresetGroupDevice, PresetStorage::PresetGroupFormat, PresetStorage::PresetGroupImages,
                       PresetStorage::PresetGroupCustom}) {
        view.groupTags.push_back(store.GetGroupTags(group));
        for (const std::string& tag : view.groupTags.back())
            view.names.push_back(store.LocalizedName(tag));
    }
    view.warnings = store.GetLoadWarnings();
    for (const ioPath& file : store.GetSkippedUserFiles())
        view.skipped.push_back(file.ToQString());
    return view;
}

void ExpectSamePreset(const SP<const IPreset>& expected, const SP<const IPreset>& actual, const std::string& id)
{
    // Both sides without a preset is agreement, and the function ends there; one side without is a
    // failure.
    ASSERT_EQ(bool(expected), bool(actual)) << id;
    if (!expected)
        return;
    EXPECT_EQ(actual->GetId(), expected->GetId());
    EXPECT_EQ(actual->GetName(), expected->GetName()) << id;
    EXPECT_EQ(actual->GetTags(), expected->GetTags()) << id;
    EXPECT_EQ(actual->GetDescription(), expected->GetDescription()) << id;
}

} // namespace

// A store that reads its standard presets when asked answers every question, before and after it has
// read them all, as a store that read everything at once: the same presets (the first of an id that
// reads and passes the checks), in the same order, the same user presets taken or skipped, the same
// warnings, and a preset handed out early is the very object the store holds afterwards.
TEST_F(PresetStorageTest, AStoreThatReadsWhenAskedAnswersAsOneThatReadEverything)
{
    struct Case {
        const char* name;
        bool shipped;  // the shipped catalogue as the standard folder
        // Files as pairs of name and text. The standard ones are loaded just when the shipped
        // catalogue is not used.
        std::vector<std::pair<QString, std::string>> standard;
        std::vector<std::pair<QString, std::string>> user;
        // Preset ids and group tags for the orderer, mixed as in an order file.
        std::vector<std::string> order;
    };
    // Valid JSON with an id and tags, so it looks usable until the preset itself is built and the
    // container turns out to be unknown. The user file user-a.json in the second case claims the
    // same id.
    const std::string unreadable = "{\"id\": \"ghost\", \"name\": \"x\", \"tags\": [\"format_mp4\"], "
                                   "\"format\": {\"container\": \"nosuch\"}}";
    // Files are read in name order, so 0.json comes first though it is listed third. Its "dup"
    // names a missing encoder; with checks at load the "dup" in 2.json takes the id instead. The
    // id written as q\"uote\\d in the JSON is read as q"uote\d, the form used in the order list.
    const std::vector<Case> cases = {
        {"shipped catalogue with user presets", true, {},
         {{"user-1.json", FileText({TaggedPreset("user_mine", {"custom_my_presets", "default_preset"})},
                                   "{\"custom_my_presets\": \"Mine\", \"format_mp4\": \"not this name\"}")},
          {"user-2.json", FileText({TaggedPreset("mp4", {"custom_my_presets"})})},
          {"user-3.json", "{\"presetFile\": {\"presets\": [{\"id\": 1}]}}"},
          {"user-4.json", "not json"}},
         {"flac_original", "format_image_jpg", "iphone_1080p", "custom_my_presets"}},
        {"duplicates, unreadable presets, ids held across files and folders", false,
         {{"1.json", FileText({unreadable, TaggedPreset("a", {"format_mp4", "default_preset"}),
                               TaggedPreset("noenc", {"format_mkv", "default_preset"}, "libnosuchencoder"),
                               TaggedPreset("q\\\"uote\\\\d", {"format_avi", "default_preset", "custom_std"}),
                               "{\"id\": \"notags\", \"name\": \"x\", \"tags\": [\"format_mp4\", 3], "
                               "\"format\": {\"container\": \"mp4\", \"streams\": []}}",
                               "{\"name\": \"no id\", \"n\": [1, 2.5e3, -4, true, null, {}], \"tags\": [\"default_preset\"]}"},
                              "{\"format_mp4\": \"MP4\", \"format_avi\": \"AVI\", \"device_none\": \"Nothing\"}")},
          {"2.json", FileText({TaggedPreset("dup", {"format_avi", "default_preset"}),
                               TaggedPreset("a", {"format_webm", "default_preset"}),
                               TaggedPreset("dev", {"device_phone", "default_preset"}),
                               TaggedPreset("noenc", {"format_mov"})},
                              "{\"format_mp4\": \"Other\"}")},
          {"0.json", FileText({TaggedPreset("dup", {"format_mp4"}, "libnosuchencoder"), unreadable})},
          {"3.json", "{\"presetFile\": {\"presets\": [], \"presets\": [" + PresetText("second", "format_mp4") + "]}}"}},
         {{"user-a.json", FileText({TaggedPreset("ghost", {"custom_my_presets", "default_preset"})})},
          {"user-b.json", FileText({TaggedPreset("a", {"custom_my_presets"})})},
          {"user-c.json", FileText({TaggedPreset("dup", {"custom_x"})})},
          {"user-d.json", FileText({TaggedPreset("two", {"custom_x"}), TaggedPreset("more", {"custom_x"})})},
          {"user-e.json", FileText({TaggedPreset("noenc", {"custom_x"})})},
          {"user-f.json", FileText({TaggedPreset("useronly", {"format_mp4"}, "libnosuchencoder")})}},
         {"dev", "custom_std", "q\"uote\\d", "format_webm"}},
        // Files the index leaves to be read whole: all is then read at once.
        {"files read whole", false,
         {{"1.json", FileText({TaggedPreset("a", {"format_mp4", "default_preset"}), "[1, 2]"})},
          {"2.json", FileText({"{\"@name\": \"n\", \"@value\": " + TaggedPreset("named", {"format_mp4", "default_preset"}) + "}"})},
          {"3.json", "{\"presetFile\": {\"presets\": [" + TaggedPreset("b", {"format_mkv", "default_preset"}) + "]"},
          {"4.json", "{\"presetFile\": {\"presets\": {\"x\": " + TaggedPreset("c", {"format_mkv"}) + "}}}"},
          {"5.json", FileText({TaggedPreset("vid\xc3\xa9o", {"format_mkv", "default_preset"})})},
          {"7.json", "{\"presetFile\": {\"n\": 9223372036854775808, \"presets\": [" + PresetText("huge", "format_avi") + "]}}"}},
         {{"user-a.json", FileText({TaggedPreset("a", {"custom_my_presets"})})}},
         {}},
    };
    // Includes "none", which no preset carries, so an empty answer is compared too.
    const std::vector<std::string> tags = {"default_preset", "format_mp4", "format_avi", "format_mkv", "custom_my_presets",
                                           "custom_x", "custom_std", "device_phone", IPreset::KEY_USER_PRESET, "none"};

    for (const Case& c : cases) {
        // Each case runs with both settings because the time of the check decides which presets
        // can hold an id.
        for (const auto checks : {PresetStorage::EncoderChecks::AtLoad, PresetStorage::EncoderChecks::Deferred}) {
            SCOPED_TRACE(std::string(c.name) + (checks == PresetStorage::EncoderChecks::AtLoad ? ", checks at load" : ", checks later"));
            // New folders for each run keep the files of one case out of the next.
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            QDir(dir.path()).mkpath("standard");
            QDir(dir.path()).mkpath("user");
            for (const auto& [name, text] : c.standard)
                Write(dir.path() + "/standard/" + name, text);
            for (const auto& [name, text] : c.user)
                Write(dir.path() + "/user/" + name, text);
            const ioPath standard = c.shipped ? Conf::GetStandardPresetsFolder() : ioPath().innerFrom(dir.path() + "/standard");
            const ioPath user = ioPath().innerFrom(dir.path() + "/user");
            // Both stores are made here so that the way of reading is the one difference between
            // them.
            auto make = [&] {
                SP<PresetStorage> store = PresetStorage::Create(standard, user);
                store->SetEncoderChecks(checks);
                store->SetPresetOrderer(ClientAPI::PresetOrderer::Create(c.order));
                return store;
            };
            SP<PresetStorage> atOnce = make();
            atOnce->LoadPresets(standard, user);
            SP<PresetStorage> whenAsked = make();
            whenAsked->LoadPresets(standard, user, PresetStorage::Reading::WhenAsked);

            // Before everything is read: what the window asks first.
            std::vector<std::string> ids = Ids(atOnce->GetPresets());
            // Adds ids the first store may have refused, and two that do not exist, since a store
            // that has not read everything has to say no just as surely.
            ids.insert(ids.end(), {"ghost", "dup", "a", "noenc", "notags", "named", "unknown", ""});
            // Keeps the first object handed out for each id, to be compared by address at the end;
            // a later emplace for the same id changes nothing.
            std::map<std::string, SP<const IPreset>> early;
            for (const std::string& tag : tags) {
                const std::vector<SP<const IPreset>> expected = atOnce->GetPresetsByTag(tag);
                const std::vector<SP<const IPreset>> actual = whenAsked->GetPresetsByTag(tag);
                EXPECT_EQ(Ids(actual), Ids(expected)) << tag;
                for (const auto& p : actual)
                    early.emplace(p->GetId(), p);
            }
            for (auto group : {PresetStorage::PresetGroupDevice, PresetStorage::PresetGroupFormat,
                               PresetStorage::PresetGroupImages, PresetStorage::PresetGroupCustom})
                EXPECT_EQ(whenAsked->HasGroupPresets(group), atOnce->HasGroupPresets(group)) << group;
            std::vector<QString> skipped;
            // Asked directly and not through ViewOf, which would read all presets and leave
            // nothing early about the questions that follow.
            for (const ioPath& file : whenAsked->GetSkippedUserFiles())
                skipped.push_back(file.ToQString());
            EXPECT_EQ(skipped, ViewOf(*atOnce).skipped);
            for (const std::string& id : ids) {
                const SP<const IPreset> actual = whenAsked->GetPreset(id);
                ExpectSamePreset(atOnce->GetPreset(id), actual, id);
                EXPECT_EQ(whenAsked->IsUserPreset(id), atOnce->IsUserPreset(id)) << id;
                if (actual)
                    early.emplace(id, actual);
            }

            // Everything read.
            EXPECT_EQ(ViewOf(*whenAsked), ViewOf(*atOnce));
            // This comes before CheckEncoders, because with deferred checks that call may take
            // some of these presets out.
            for (const auto& [id, preset] : early)
                EXPECT_EQ(whenAsked->GetPreset(id).get(), preset.get()) << id << " is still the object handed out";
            for (const std::string& tag : tags)
                EXPECT_EQ(Ids(whenAsked->GetPresetsByTag(tag)), Ids(atOnce->GetPresetsByTag(tag))) << tag;
            EXPECT_EQ(whenAsked->CheckEncoders(), atOnce->CheckEncoders());
            // The two stores have to agree again after the check, including the warnings and
            // skipped files it may have added.
            EXPECT_EQ(ViewOf(*whenAsked), ViewOf(*atOnce));
        }
    }
}

// Asked for all its presets, a store that reads when asked reads them then; so do a later question
// and FinishLoading, which leaves nothing to read; a new load starts over.
TEST_F(PresetStorageTest, AStoreThatReadsWhenAskedReadsTheRestAtTheFirstQuestionForAll)
{
    // Both presets sit in one file, so asking for "a" alone leaves "b" to be read later.
    Write(Standard("1.json"), FileText({TaggedPreset("a", {"format_mp4", "default_preset"}), TaggedPreset("b", {"format_mkv"})}));
    SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
    store->LoadPresets(m_standard, m_user, PresetStorage::Reading::WhenAsked);
    const SP<const IPreset> a = store->GetPreset("a");
    ASSERT_TRUE(a);
    // The file changes on disk: the store keeps to the text it started reading.
    Write(Standard("1.json"), FileText({TaggedPreset("c", {"format_mp4"})}));
    // "b" had not been asked for when the file was replaced, so it has to come from the text kept
    // since the load.
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"a", "b"}));
    // The same object as before, not an equal one: reading the rest must not replace what was
    // handed out.
    EXPECT_EQ(store->GetPreset("a"), a);
    store->FinishLoading();
    EXPECT_EQ(Ids(store->GetPresets()), (std::vector<std::string>{"a", "b"}));

    store->LoadPresets(m_standard, m_user, PresetStorage::Reading::WhenAsked);
    // The new load forgets the kept text and the objects made from it, so "a" is gone and "c" is
    // found.
    EXPECT_FALSE(store->GetPreset("a"));
    EXPECT_EQ(Ids(store->GetPresetsByTag("format_mp4")), std::vector<std::string>{"c"});
    store->FinishLoading();
    EXPECT_EQ(Ids(store->GetPresets()), std::vector<std::string>{"c"});
    // Reading later does not put off this error: a missing standard folder is reported by the load
    // call itself.
    EXPECT_THROW(store->LoadPresets(ioPath().innerFrom(m_dir.path() + "/missing"), m_user, PresetStorage::Reading::WhenAsked),
                 Core::IOException);
    EXPECT_EQ(Ids(store->GetPresets()), std::vector<std::string>{"c"}) << "a failed load keeps the store";
}

// A folder's preset files are its readable "*.json" files in any case, read in name order; others
// beside them (a backup, a note, a hidden file) are not read, whether the store reads at once or
// when asked, and for the user's folder as for the standard one.
TEST_F(PresetStorageTest, OnlyAFoldersJsonFilesAreReadInNameOrder)
{
    QDir(m_dir.path()).mkpath("user");
    const auto user = [&](const QString& name) { return m_dir.path() + "/user/" + name; };
    // Every text in this test is a sound preset file, so an id that is missing afterwards was left
    // out because of its file's name.
    Write(Standard("b.json"), FileText({PresetText("b", "format_mp4")}));
    Write(Standard("A.JSON"), FileText({PresetText("a", "format_mp4")}));
    Write(Standard("c.Json"), FileText({PresetText("c", "format_mp4")}));
    Write(Standard("b.json.bak"), FileText({PresetText("backup", "format_mp4")}));
    Write(Standard("notes.txt"), FileText({PresetText("notes", "format_mp4")}));
    Write(Standard(".hidden.json"), FileText({PresetText("hidden", "format_mp4")}));
    // A file named just "json" has no extension and does not count, whatever its content.
    Write(Standard("json"), FileText({PresetText("bare", "format_mp4")}));
    Write(user("Mine.JSON"), FileText({PresetText("mine", "custom_my_presets")}));
    Write(user("mine.json~"), FileText({PresetText("editor", "custom_my_presets")}));
    for (PresetStorage::Reading reading : {PresetStorage::Reading::AtOnce, PresetStorage::Reading::WhenAsked}) {
        SP<PresetStorage> store = PresetStorage::Create(m_standard, m_user);
        store->LoadPresets(m_standard, m_user, reading);
        std::vector<std::string> ids = Ids(store->GetPresets());
        // The standard presets come in the order of their file names whatever the case of the
        // letters, and the user's preset comes last.
        EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "mine"})) << int(reading);
        EXPECT_TRUE(store->GetPreset("mine")) << int(reading);
        for (const char* other : {"backup", "notes", "hidden", "bare", "editor"})
            EXPECT_FALSE(store->GetPreset(other)) << other << " " << int(reading);
    }
}
