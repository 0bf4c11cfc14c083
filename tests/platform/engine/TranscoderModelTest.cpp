// The item model on real clips: analysis results, bad inputs, event order, the per-item settings
// and the observer contract.
#include "engine/ItemOutputBitrate.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "media/CompositionCaptions.h"
#include "media/StreamInfoVideo.h"
#include "presets/IFormatCodec.h"
#include "proc/FilterClassIds.h"
#include "support/ClipSuite.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <set>
#include <mutex>
#include <thread>

using namespace Brenic;
namespace fs = std::filesystem;
using Item = ITranscoderDataItemInfo;

namespace {

// A preset reduced to what these tests read: a format, which gives destination files their
// extension, and a list of stream descriptions, which the bitrate test needs. The setters do
// nothing, so a preset stays as it was constructed.
class FakePreset : public Conf::IPreset {
public:
    explicit FakePreset(std::string format, std::vector<Core::Property> streams = {})
        : m_format(std::move(format)), m_streams(std::move(streams))
    {
    }
    std::string GetId() const override { return "fake-" + m_format; }
    std::string GetName() const override { return m_format; }
    std::string GetFormat() const override { return m_format; }
    std::vector<std::string> GetTags() const override { return {}; }
    bool HasTag(const std::string&) const override { return false; }
    size_t GetStreamCount() const override { return m_streams.size(); }
    Core::Property GetStream(size_t i) const override { return m_streams.at(i); }
    Core::Property GetDescription() const override { return Core::Property(); }
    // Returns positions in the whole stream list, in ascending order, not a numbering within the
    // type. For the preset of the bitrate test (one video, then two audio streams) the audio type
    // gives 1 and 2.
    std::vector<int> GetStreamIndexes(const std::string& type) const override
    {
        std::vector<int> out;
        for (size_t i = 0; i < m_streams.size(); ++i)
            if (m_streams[i][KEY_TYPE_ID].GetString() == type)
                out.push_back(int(i));
        return out;
    }
    SP<Conf::IPreset> Clone() const override { return MakeSP<FakePreset>(m_format); }
    void SetId(const std::string&) override {}
    void SetName(const std::string&) override {}
    void AddTag(const std::string&) override {}
    void RemoveTag(const std::string&) override {}
    void ReplaceStream(size_t, const Core::Property&) override {}

private:
    std::string m_format;
    std::vector<Core::Property> m_streams;
};

// A stream description with a constant-bitrate codec.
Core::Property CbrStream(const std::string& type, const std::string& codec, long long bitrate)
{
    Core::Property stream("stream");
    stream.SetChildT(Conf::IPreset::KEY_TYPE_ID, type);
    // The codec node is named after the stream type: the video type gets the video codec key, and
    // any other type passed in gets the audio one.
    Core::Property node(type == Conf::IPreset::STREAM_TYPE_VIDEO ? Conf::IPreset::KEY_FILTER_VIDEO_CODEC
                                                                 : Conf::IPreset::KEY_FILTER_AUDIO_CODEC);
    node.SetChildT(Conf::IFormatCodec::TAG_CODEC_ID, codec);
    node.SetChildT(Conf::IFormatCodec::TAG_BITRATE, bitrate);
    // With a constant rate the lowest and highest possible bitrates are the same number, so the
    // bitrate test can expect exact ranges.
    node.SetChildT(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR);
    stream.SetChild(node);
    return stream;
}

// Has no stream descriptions, which is enough for tests that look at formats and file names but
// gives nothing to compute a bitrate from.
SP<const Conf::IPreset> Preset(const std::string& format) { return MakeSP<FakePreset>(format); }

// Records every event as a line "Event uid".
class Recorder : public ITranscoderModelEvent {
public:
    void OnModelStatusChanged(unsigned status) override { Add("Status " + std::to_string(status)); }
    void OnItemAdded(const std::string& uid) override { Add("Added " + uid); }
    void OnItemListAdded(const std::vector<std::string>& uids) override
    {
        // The whole batch becomes one line with the uids in the order received, so a test can
        // check both the order and that a single event was sent by comparing one string.
        std::string line = "ListAdded";
        for (const auto& u : uids)
            line += " " + u;
        Add(line);
    }
    void OnItemChanged(const std::string& uid) override { Add("Changed " + uid); }
    void OnItemRemoved(const std::string& uid) override { Add("Removed " + uid); }
    void OnItemPresetChanged(const std::string& uid) override { Add("Preset " + uid); }
    void OnItemHasInitialEffects(const std::string& uid) override { Add("InitialEffects " + uid); }

    // Returns a copy taken under the lock, so a test can search it and keep iterators into it
    // while further events arrive.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.clear();
    }
    // Counts lines equal to the whole text, not lines that begin with it, so a uid that is the
    // start of another uid is not counted for it.
    size_t Count(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return size_t(std::count(m_lines.begin(), m_lines.end(), line));
    }

protected:
    void Add(const std::string& line)
    {
        // The model calls its observers from a thread other than the test's, so each access to the
        // lines goes through this mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// The clips belong to the suite and are shared by its tests, while every test gets a fresh model
// and recorder. A test that needs to spoil a file therefore has to work on a copy.
class TranscoderModelTest : public Test::ClipSuite<TranscoderModelTest> {
public:
    static bool MakeClips(const TestClips::Folder& d)
    {
        // Written ahead of the ffmpeg calls because tracks.mkv and nomedia.mkv both take it as an
        // input.
        d.WriteText("subs.srt", "1\n00:00:00,000 --> 00:00:00,800\nHello\n\n");
        // The chain stops at the first command that fails, and its order matters: rotated.mp4 is
        // made from clip.mp4, which must exist by then. The two clips differ in container and
        // codecs, and tracks.mkv adds a second audio track and a subtitle track for the stream
        // tests.
        const bool ok =
            d.MakeClip("clip.mp4", 1, "-c:v libx264 -pix_fmt yuv420p -c:a aac") &&
            d.MakeClip("clip.mkv", 1, "-c:v mpeg4 -c:a libmp3lame") &&
            TestClips::Ffmpeg("-i " + d.Quoted("clip.mp4") + " -c copy -metadata:s:v:0 rotate=90 " +
                              d.Quoted("rotated.mp4")) &&
            TestClips::Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -f lavfi -i sine=duration=1"
                              " -f lavfi -i sine=frequency=880:duration=1 -i " + d.Quoted("subs.srt") +
                              " -map 0:v -map 1:a -map 2:a -map 3:s -c:v libx264 -pix_fmt yuv420p -c:a aac -c:s srt"
                              " -shortest " + d.Quoted("tracks.mkv")) &&
            TestClips::Ffmpeg("-f lavfi -i sine=duration=1 -c:a libmp3lame " + d.Quoted("tone.mp3")) &&
            TestClips::Ffmpeg("-f lavfi -i testsrc=size=64x48 -frames:v 1 " + d.Quoted("picture.png")) &&
            // Opens, but holds nothing to decode into pictures or sound.
            TestClips::Ffmpeg("-i " + d.Quoted("subs.srt") + " -c:s srt " + d.Quoted("nomedia.mkv"));
        d.WriteText("empty.mp4", "");
        d.WriteText("text.mp4", "This is not a video at all, just some words.\n");
        // A directory with a video's name, to show that the extension alone does not get a path
        // accepted.
        fs::create_directories(d.File("folder.mp4"));
        if (ok)
            d.CopyFirstHalf("clip.mp4", "truncated.mp4");
        return ok;
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        // Leaves m_model null when the suite has no clips to work with, which is why TearDown
        // checks the pointer before using it.
        if (NotSetUp())
            return;
        m_model = std::make_unique<TranscoderModel>();
        // Registered before any item is added, so the recorder sees the events of a test from the
        // very first one.
        m_model->RegisterEventHandler(&m_recorder);
        m_model->SetDestinationDirectoryPath(ioPath(s_dir->File("out")));
    }
    void TearDown() override
    {
        // The recorder is taken off before the model goes, so nothing the model does while
        // shutting down shows up as an event.
        if (m_model)
            m_model->UnregisterEventHandler(&m_recorder);
        m_model.reset();
    }

    // Adds the files and waits for their analysis; returns their uids in list order.
    std::vector<std::string> AddAndWait(const std::vector<std::string>& names, SP<const Conf::IPreset> preset = {})
    {
        PathList paths;
        for (const auto& n : names)
            paths.push_back(P(n));
        m_model->AddListItems(paths, m_model->GetDestinationDirectoryPath(), preset);
        m_model->WaitForAnalysis();
        // These are the uids of the whole list, not just of the files added by this call. After a
        // second call the new items follow the earlier ones, so tests pick them with at(1) or
        // back().
        return m_model->GetItemUids();
    }

    // Declared before the model so that it is destroyed after it: the model holds a plain pointer
    // to the recorder.
    Recorder m_recorder;
    std::unique_ptr<TranscoderModel> m_model;
};


// Gives -1 for a missing key, the same value the expectation table uses for "no thumbnail". The
// item must have source metadata, so callers check that first.
int64_t PreviewInt(const TranscoderDataItemInfo& item, const std::string& key)
{
    const Core::Property* p = item.GetSourceMetadata()->GetSourceFormat().FindChild(key);
    return p ? p->GetInt64() : -1;
}

} // namespace

TEST_F(TranscoderModelTest, AnalysedItemsReportWhatTheFilesHold)
{
    const auto uids = AddAndWait({"clip.mp4", "tracks.mkv", "tone.mp3", "picture.png", "rotated.mp4"});
    ASSERT_EQ(uids.size(), 5u);
    struct Expect {
        size_t video, audio, subtitles;
        int thumbW, thumbH;  // -1: no thumbnail
    };
    // Thumbnails are 105 high and keep the displayed shape: 320x240 gives 320 * 105 / 240 = 140.
    // The 64x48 picture is enlarged to the same 140x105. The rotated clip shows as 240x320, so its
    // width is 240 * 105 / 320 = 78.75, rounded to 79. The sound file has neither value.
    const Expect expect[] = {{1, 1, 0, 140, 105}, {1, 2, 1, 140, 105}, {0, 1, 0, -1, -1}, {1, 0, 0, 140, 105}, {1, 1, 0, 79, 105}};
    for (size_t i = 0; i < uids.size(); ++i) {
        SCOPED_TRACE(i);
        const TranscoderDataItemInfo item = m_model->GetItem(uids[i]);
        EXPECT_EQ(item.GetUid(), uids[i]);
        // An assertion that ends the test, because the checks below dereference the metadata of a
        // ready item.
        ASSERT_EQ(item.GetStatus(), Item::STATUS_READY) << item.GetProcessingError().GetDetails().size();
        ASSERT_TRUE(item.GetSourceMetadata());
        EXPECT_TRUE(HasValidMetadata(item));
        EXPECT_EQ(item.GetVideoStreamList().size(), expect[i].video);
        EXPECT_EQ(item.GetAudioStreamList().size(), expect[i].audio);
        EXPECT_EQ(item.GetSubtitleStreamList().size(), expect[i].subtitles);
        // The main video and the first audio track are enabled, no subtitles.
        EXPECT_EQ(item.GetEnabledVideoStreams().size(), std::min<size_t>(expect[i].video, 1));
        // The minimum turns a stream count into "one if there is any": the two audio tracks of
        // tracks.mkv give one enabled track, and the picture, which has no sound, gives none.
        EXPECT_EQ(item.GetEnabledAudioStreams().size(), std::min<size_t>(expect[i].audio, 1));
        EXPECT_TRUE(item.GetEnabledSubtitleStreams().empty());
        EXPECT_EQ(item.GetSourceMetadata()->GetFileSize(), fs::file_size(item.GetSourcePath().native()));
        EXPECT_EQ(PreviewInt(item, ClientAPI::MediaSourceInfo::PREVIEW_WIDTH), expect[i].thumbW);
        EXPECT_EQ(PreviewInt(item, ClientAPI::MediaSourceInfo::PREVIEW_HEIGHT), expect[i].thumbH);
    }
    // Durations are in microseconds, so a one second clip is about 1000000. The tolerance of 0.15
    // s leaves room for streams that do not end exactly on the second.
    EXPECT_NEAR(m_model->GetMediaDuration(uids[0]), 1000000, 150000);
    EXPECT_EQ(m_model->GetItem(uids[0]).GetTitle(), "clip");
    const auto rotated = m_model->GetItem(uids[4]);
    // The quarter turn is already applied to the reported frame size, so width and height are
    // swapped against clip.mp4, from which this file was made without re-encoding.
    EXPECT_EQ(GetBoundingVideoFrameSize(rotated), std::make_pair(240, 320));
    EXPECT_EQ(GetBoundingVideoFrameSize(m_model->GetItem(uids[0])), std::make_pair(320, 240));
    EXPECT_EQ(m_model->GetMediaDuration("no-such-uid"), 0);
    // Only the rotated clip asks for its initial rotation effect, after its analysis report.
    const auto lines = m_recorder.Lines();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_recorder.Count("InitialEffects " + uids[i]), 0u);
    // If the report were missing this would be the end iterator, which lies after any found line,
    // so the comparison below would fail as well and no separate check is needed.
    const auto changed = std::find(lines.begin(), lines.end(), "Changed " + uids[4]);
    const auto initial = std::find(lines.begin(), lines.end(), "InitialEffects " + uids[4]);
    ASSERT_NE(initial, lines.end());
    EXPECT_LT(changed, initial);
}

TEST_F(TranscoderModelTest, BadInputsGetAStatusAndKeepTheReason)
{
    // Good files between the bad ones: none of them stalls the list.
    const auto uids = AddAndWait({"missing.mp4", "clip.mp4", "empty.mp4", "text.mp4", "truncated.mp4", "folder.mp4",
                                  "picture.png", "nomedia.mkv"});
    ASSERT_EQ(uids.size(), 8u);
    // In the order of the files above: 1 is the ready status, 6 goes with TE_CANNOT_OPEN_FILE, and
    // 7 with TE_SOURCE_INPUT_ERROR. The last one is for nomedia.mkv, which can be opened but has
    // no picture or sound to convert.
    const int expected[] = {6, 1, 6, 6, 6, 6, 1, 7};
    for (size_t i = 0; i < uids.size(); ++i) {
        SCOPED_TRACE(i);
        const auto item = m_model->GetItem(uids[i]);
        EXPECT_EQ(int(item.GetStatus()), expected[i]);
        if (expected[i] == 6) {
            EXPECT_EQ(item.GetErrorCode(), Proc::TE_CANNOT_OPEN_FILE);
            // Exactly one reason is kept for a file that cannot be opened. The size has to be
            // asserted before the element is read.
            ASSERT_EQ(item.GetProcessingError().GetDetails().size(), 1u);
            EXPECT_FALSE(item.GetProcessingError().GetDetails()[0].empty());
            EXPECT_FALSE(HasValidMetadata(item));
            EXPECT_FALSE(CanBeSelectedForTranscoding(item));
        }
    }
    // These two reasons are compared word for word, since a user can act on them; for the other
    // files it is enough that a reason is present.
    EXPECT_EQ(m_model->GetItem(uids[0]).GetProcessingError().GetDetails()[0], "No such file");
    EXPECT_EQ(m_model->GetItem(uids[5]).GetProcessingError().GetDetails()[0], "Is a directory");
    const auto damaged = m_model->GetItem(uids[7]);
    EXPECT_EQ(damaged.GetErrorCode(), Proc::TE_SOURCE_INPUT_ERROR);
    EXPECT_FALSE(damaged.GetProcessingError().GetDetails().at(0).empty());
    EXPECT_FALSE(HasValidMetadata(damaged));
    // Of the eight items just clip.mp4 and picture.png count as selected: a file that failed its
    // analysis does not stay in the selection.
    EXPECT_EQ(m_model->GetSelectedItemCount(), 2u);
}

TEST_F(TranscoderModelTest, UnreadableFileCannotBeOpened)
{
    // Root can read a file whatever its permission bits say, so the check means something only
    // under an ordinary user. When the helper returns true there is nothing left to do in this
    // process.
    if (Brenic::Test::RerunAsUnprivilegedUser())
        return;
    // A copy, because removing the permissions from the shared clip.mp4 would break the other
    // tests of the suite.
    fs::copy_file(s_dir->File("clip.mp4"), s_dir->File("locked.mp4"), fs::copy_options::overwrite_existing);
    fs::permissions(s_dir->File("locked.mp4"), fs::perms::none);
    const auto uids = AddAndWait({"locked.mp4"});
    EXPECT_EQ(m_model->GetItem(uids[0]).GetStatus(), Item::STATUS_CANNOT_OPEN);
}

TEST_F(TranscoderModelTest, EventsArriveInOrder)
{
    m_model->AddItem(P("clip.mp4"));
    // Two files in one call give one ListAdded event, while the single AddItem above gives an
    // Added event. Both forms must come before the reports of their items.
    m_model->AddListItems({P("picture.png"), P("missing.mp4")}, ioPath(), {});
    m_model->WaitForAnalysis();
    const auto uids = m_model->GetItemUids();
    ASSERT_EQ(uids.size(), 3u);
    const auto lines = m_recorder.Lines();
    // Gives the number of lines when the text is absent. That value would pass an "is later than"
    // comparison, so the two positions used as lower bounds are asserted to be real ones first.
    auto pos = [&](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) - lines.begin();
    };
    const auto added = pos("Added " + uids[0]);
    const auto listAdded = pos("ListAdded " + uids[1] + " " + uids[2]);
    ASSERT_LT(size_t(added), lines.size());
    ASSERT_LT(size_t(listAdded), lines.size());
    EXPECT_LT(added, listAdded);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m_recorder.Count("Changed " + uids[i]), 1u) << i;
        // The first item was announced by its own event and the other two by the list event, so
        // the bound depends on the index.
        EXPECT_LT(i == 0 ? added : listAdded, pos("Changed " + uids[i]));
    }
    // Busy while analysing, then items ready and startable.
    const auto firstStatus = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Status ", 0) == 0; });
    ASSERT_NE(firstStatus, lines.end());
    EXPECT_LT(added, firstStatus - lines.begin());
    // The whole bit set is compared, not single bits. It shows that a start is already possible
    // while the analysis is still running, and that ITEMS_READY is not reported yet.
    EXPECT_EQ(*firstStatus, "Status " + std::to_string(TranscoderModel::STATUS_HAS_ITEMS | TranscoderModel::STATUS_ANALYSING |
                                                         TranscoderModel::STATUS_CAN_START));
    // The analysing bit has gone and the ready bit has come, even though missing.mp4 could not be
    // opened: a failed item counts as dealt with and does not hold the list back.
    const unsigned done = TranscoderModel::STATUS_HAS_ITEMS | TranscoderModel::STATUS_CAN_START |
                          TranscoderModel::STATUS_ITEMS_READY;
    // Overwritten by each status line in turn, so what remains is the last report, which must
    // agree with what the model answers when asked directly.
    std::string lastStatus;
    for (const auto& l : lines)
        if (l.rfind("Status ", 0) == 0)
            lastStatus = l;
    EXPECT_EQ(lastStatus, "Status " + std::to_string(done));
    EXPECT_EQ(m_model->GetStatus(), done);
}

TEST_F(TranscoderModelTest, AThousandFilesReturnAtOnceAndArriveInListOrder)
{
    PathList paths;
    // Odd positions get a good picture and even ones a missing file, 500 of each. Neighbours thus
    // end with different statuses, and a result given to the wrong item would be noticed.
    for (int i = 0; i < 1000; ++i)
        paths.push_back(P(i % 2 ? "picture.png" : "missing.mp4"));
    m_model->AddListItems(paths, ioPath(), {});
    // Held at once, all still analysing or already done, in the order given.
    EXPECT_EQ(m_model->GetItemCount(), 1000u);
    // Taken before the wait on purpose: the uids and their order are fixed when the call returns,
    // and must still fit the event and the items after the analysis.
    const auto uids = m_model->GetItemUids();
    m_model->WaitForAnalysis();
    const auto lines = m_recorder.Lines();
    std::string expected = "ListAdded";
    for (const auto& u : uids)
        expected += " " + u;
    // One event for the whole thousand, with the uids in list order, rather than a thousand single
    // ones.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), expected), 1);
    for (size_t i = 0; i < uids.size(); ++i) {
        const auto item = m_model->GetItem(uids[i]);
        ASSERT_EQ(item.GetSourcePath(), paths[i]);
        ASSERT_EQ(int(item.GetStatus()), i % 2 ? 1 : 6) << i;
    }
}

TEST_F(TranscoderModelTest, UnknownUidGivesAnEmptyRecord)
{
    // An unknown uid, or an index past the end of this empty list, gives a default record with an
    // empty uid instead of an exception. Callers recognise it by that empty uid.
    EXPECT_TRUE(m_model->GetItem("nothing").GetUid().empty());
    EXPECT_TRUE(m_model->GetItemByIndex(3).GetUid().empty());
    EXPECT_FALSE(m_model->GetAutoConvertFlag("nothing"));
    m_model->SelectItem("nothing", true);
    m_model->SetLastUsedEffectIdForItem("nothing", "x");
    m_model->RemoveItem("nothing");
    // Nothing was queued for analysis here. The wait gives a wrongly sent event the time to
    // arrive, since events are delivered from another thread and might otherwise be missed by the
    // check.
    m_model->WaitForAnalysis();
    EXPECT_TRUE(m_recorder.Lines().empty());
}

TEST_F(TranscoderModelTest, StreamChoicesAndExternalSubtitles)
{
    const auto uid = AddAndWait({"tracks.mkv"}).at(0);
    auto item = m_model->GetItem(uid);
    const auto audio = item.GetAudioStreamList();
    ASSERT_EQ(audio.size(), 2u);
    // Drops the Changed line of the analysis, so that the count at the end covers just the calls
    // made from here on.
    m_recorder.Clear();

    m_model->EnableAudioStreamForItem(uid, audio[1], true);
    m_model->EnableAudioStreamForItem(uid, audio[1], true);  // once only
    item = m_model->GetItem(uid);
    ASSERT_EQ(item.GetEnabledAudioStreams().size(), 2u);
    // The track enabled by the analysis stays first and the added one follows it.
    EXPECT_TRUE(ClientAPI::IsEqualTo(item.GetEnabledAudioStreams()[0], audio[0]));
    m_model->EnableAudioStreamForItem(uid, audio[0], false);
    item = m_model->GetItem(uid);
    ASSERT_EQ(item.GetEnabledAudioStreams().size(), 1u);
    EXPECT_TRUE(ClientAPI::IsEqualTo(item.GetEnabledAudioStreams()[0], audio[1]));
    // A stream of another file is not taken.
    const auto other = AddAndWait({"clip.mp4"}).at(1);
    m_model->EnableAudioStreamForItem(uid, m_model->GetItem(other).GetAudioStreamList()[0], true);
    EXPECT_EQ(m_model->GetItem(uid).GetEnabledAudioStreams().size(), 1u);

    // The item is a snapshot from before, but its subtitle streams still identify those in the
    // model, so it can be passed without being fetched again.
    m_model->SetSubtitlesStreamForItem(uid, item.GetSubtitleStreamList()[0]);
    EXPECT_EQ(m_model->GetItem(uid).GetEnabledSubtitleStreams().size(), 1u);
    m_model->DisableSubtitlesForItem(uid);
    EXPECT_TRUE(m_model->GetItem(uid).GetEnabledSubtitleStreams().empty());
    m_model->SetSubtitlesEncodingForItem(uid, "UTF-8");
    EXPECT_EQ(m_model->GetItem(uid).GetSubtitleEncoding(), "UTF-8");
    m_model->DisableAllAudioStreamsForItem(uid);
    m_model->DisableAllVideoStreamsForItem(uid);
    EXPECT_TRUE(m_model->GetItem(uid).GetEnabledAudioStreams().empty());
    EXPECT_TRUE(m_model->GetItem(uid).GetEnabledVideoStreams().empty());
    // Alters none of the values checked here, yet it is answered with a report as well and is one
    // of the eleven counted below.
    m_model->NotifyChangesRejected(uid);
    // The file that does not exist is left out without affecting the other one. The list then has
    // two entries: the track inside tracks.mkv first, and the external file after it.
    m_model->AddExternalSubtitlesForItem(uid, {P("subs.srt"), P("missing.srt")});
    m_model->WaitForAnalysis();
    item = m_model->GetItem(uid);
    ASSERT_EQ(item.GetSubtitleStreamList().size(), 2u);
    EXPECT_EQ(ClientAPI::GetSourceFilePath(item.GetSubtitleStreamList()[1]), P("subs.srt"));
    EXPECT_EQ(item.GetExternalSubtitleFiles(), PathList{P("subs.srt")});
    // Each of the eleven setters above was answered with OnItemChanged (the refused stream of
    // the other file and the repeated enable too).
    EXPECT_EQ(m_recorder.Count("Changed " + uid), 11u);
}

TEST_F(TranscoderModelTest, EffectListsCaptionsWatermarkAndLastUsedEffect)
{
    const auto uid = AddAndWait({"clip.mp4"}).at(0);
    Core::Property crop("crop"), eq("eq"), vol("volume"), cut("cut");
    crop.SetChildT("x", 10);
    // Added just to be removed: if the removal did not work, this entry would stand in front of
    // crop and eq in the comparison below.
    m_model->AddVideoEffectForItem(uid, Core::Property("stale"));
    m_model->RemoveAllVideoEffectsFromItem(uid);
    m_model->AddVideoEffectForItem(uid, crop);
    m_model->AddVideoEffectForItem(uid, eq);
    m_model->RemoveAllAudioEffectsFromItem(uid);
    m_model->AddAudioEffectForItem(uid, vol);
    auto item = m_model->GetItem(uid);
    EXPECT_EQ(item.GetVideoEffectList(), (ClientAPI::EffectList{crop, eq}));
    EXPECT_EQ(item.GetAudioEffectList(), (ClientAPI::EffectList{vol}));

    // Global effects are kept by name, unlike a plain list. After the update to start = 5, adding
    // an effect of the same name again leaves one entry, not two.
    m_model->AddGlobalEffectForItem(uid, cut);
    cut.SetChildT("start", 5);
    m_model->UpdateGlobalEffectForItem(uid, cut);
    m_model->AddGlobalEffectForItem(uid, cut);
    EXPECT_EQ(m_model->GetItem(uid).GetGlobalEffectList(), (ClientAPI::EffectList{cut}));
    m_model->RemoveGlobalEffectFromItem(uid, "cut");
    EXPECT_TRUE(m_model->GetItem(uid).GetGlobalEffectList().empty());

    // The last argument is a stream's position. The first call sets the list of stream 0; the
    // second names position 5, which this file does not have, and is ignored without an error.
    m_model->UpdateEffectsListForItemsStream(uid, {Core::Property("subtitles")}, 0);
    m_model->UpdateEffectsListForItemsStream(uid, {Core::Property("ignored")}, 5);
    item = m_model->GetItem(uid);
    ASSERT_EQ(item.GetEnabledVideoStreams().at(0)->GetEffectList().size(), 1u);
    EXPECT_EQ(item.GetEnabledVideoStreams()[0]->GetEffectList()[0].GetName(), "subtitles");
    // The edit is visible through the full stream list as well as through the enabled one, so both
    // must lead to the same edited stream.
    EXPECT_EQ(item.GetVideoStreamList()[0]->GetEffectList().size(), 1u);
    // The analysis result itself is not changed by the edit.
    EXPECT_TRUE(item.GetSourceMetadata()->GetStreamsOfType(ClientAPI::MEDIA_TYPE_VIDEO)[0]->GetEffectList().empty());

    Core::Property captions("$$GUI_EFFECT_CAPTIONS$$");
    captions.SetChildT("text", std::string("Hi"));
    m_model->SetCaptionsSettingsForItem(uid, captions);
    m_model->SetWatermarkFile(uid, P("picture.png"));
    m_model->SetLastUsedEffectIdForItem(uid, "crop");
    item = m_model->GetItem(uid);
    EXPECT_EQ(item.GetCaptionsSettings(), captions);
    EXPECT_EQ(item.GetWatermarkFile(), P("picture.png"));
    EXPECT_EQ(m_model->GetLastUsedEffectIdForItem(uid), "crop");
}

TEST_F(TranscoderModelTest, TheCaptionsOverlayFollowsTheCaptionsFrame)
{
    const std::string uid = AddAndWait({"clip.mkv"})[0];
    // Builds captions settings in which just the text and the frame width vary. The rest of the
    // frame is fixed, so a different width is what makes a frame "new" in the steps below.
    const auto captions = [](const std::string& text, double width) {
        Core::Property p("$$GUI_EFFECT_CAPTIONS$$");
        p.SetChildT(Media::CaptionKeys::TEXT, text);
        p.SetChildT(Media::CaptionKeys::FRAME_X, 0.1);
        p.SetChildT(Media::CaptionKeys::FRAME_Y, 0.7);
        p.SetChildT(Media::CaptionKeys::FRAME_WIDTH, width);
        p.SetChildT(Media::CaptionKeys::FRAME_HEIGHT, 0.2);
        return p;
    };
    // Collects the widths of the captions overlays among the video effects. The marker child tells
    // them from other uses of the same mixer, and the width sits in the settings of the first
    // merged input. One value per overlay means that comparing with a one-element vector also
    // rules out a second overlay.
    const auto overlays = [&] {
        std::vector<double> widths;
        for (const Core::Property& e : m_model->GetItem(uid).GetVideoEffectList())
            if (e.GetName() == Proc::IFilterVideoMixer::CLASS_ID && e.ChildExists(Proc::IFilterWatermark::IS_CAPTIONS))
                widths.push_back(e.FindChild(Proc::MetaGraph::MERGE_WITH)
                                     ->GetChild(0)
                                     .FindChild(Proc::MetaGraph::MERGE_SETTINGS)
                                     ->FindChild(Proc::IFilterVideoMixer::SLAVE_RELATIVE_WIDTH)
                                     ->GetDouble());
        return widths;
    };
    // An unrelated effect that has to survive each step. It is added first, so the overlay created
    // by the captions comes after it.
    const Core::Property other("IFilterApplyEffectsVideo");
    m_model->AddVideoEffectForItem(uid, other);
    m_model->SetCaptionsSettingsForItem(uid, captions("Hi", 0.5));
    EXPECT_EQ(overlays(), std::vector<double>{0.5});

    // A writer rescales the overlay (a crop): new text in the same frame keeps that place.
    ClientAPI::EffectList list = m_model->GetItem(uid).GetVideoEffectList();
    // The last entry is the overlay. Its width goes from 0.5 to 0.8 in this local list, while the
    // captions settings in the model still say 0.5.
    list.back().FindChild(Proc::MetaGraph::MERGE_WITH)->GetChild(0).FindChild(Proc::MetaGraph::MERGE_SETTINGS)->SetChildT(
        Proc::IFilterVideoMixer::SLAVE_RELATIVE_WIDTH, 0.8);
    // The edited list is written back by clearing and adding in the old order, so for the model
    // the overlay is simply an effect with another width.
    m_model->RemoveAllVideoEffectsFromItem(uid);
    for (const Core::Property& e : list)
        m_model->AddVideoEffectForItem(uid, e);
    // The frame is still 0.5 wide, as in the stored settings, so just the text is renewed and the
    // width stays 0.8. Deriving the place from the frame each time would undo the crop.
    m_model->SetCaptionsSettingsForItem(uid, captions("Hello", 0.5));
    EXPECT_EQ(overlays(), std::vector<double>{0.8});
    // A new frame places it anew; no text removes it; other entries stay.
    m_model->SetCaptionsSettingsForItem(uid, captions("Hello", 0.3));
    EXPECT_EQ(overlays(), std::vector<double>{0.3});
    m_model->SetCaptionsSettingsForItem(uid, captions("", 0.3));
    EXPECT_TRUE(overlays().empty());
    m_model->SetCaptionsSettingsForItem(uid, captions("Back", 0.3));
    // Settings without any content take the overlay away just as an empty text does. It was
    // brought back a line earlier so that there is something to remove.
    m_model->SetCaptionsSettingsForItem(uid, Core::Property());
    EXPECT_EQ(m_model->GetItem(uid).GetVideoEffectList(), ClientAPI::EffectList{other});
}

TEST_F(TranscoderModelTest, PresetsAndDestination)
{
    // Set while the list is still empty. The items added next start with this preset, and no
    // preset event is sent for it, which matters for the counts below.
    m_model->UpdateGeneralPreset(Preset("mp4"));
    const auto uids = AddAndWait({"clip.mkv", "picture.png"});
    const std::string a = uids[0], b = uids[1];
    const ioPath out(s_dir->File("out"));
    EXPECT_EQ(m_model->GetItem(a).GetDestinationFilePath(), out / ioPath("clip.mp4"));
    m_model->UpdateIndividualPresetForItem(b, Preset("jpg"));
    m_model->UpdateIndividualPresetForItem(b, {});  // keeps the item's preset
    EXPECT_EQ(m_model->GetItem(b).GetPreset()->GetFormat(), "jpg");
    // A customized preset goes in front of the individual one without replacing it, so resetting
    // it brings jpg back.
    m_model->UpdateCustomizedPresetForItem(b, Preset("png"));
    EXPECT_EQ(m_model->GetItem(b).GetPreset()->GetFormat(), "png");
    EXPECT_EQ(m_model->GetItem(b).GetDestinationFilePath(), out / ioPath("picture.png"));
    m_model->ResetCustomizedPresetForItem(b);
    EXPECT_EQ(m_model->GetItem(b).GetPreset()->GetFormat(), "jpg");
    EXPECT_EQ(m_model->GetItem(b).GetIndividualPreset()->GetFormat(), "jpg");
    // Reaches just the item without a preset of its own: a follows the general preset, while b
    // stays with its individual one.
    m_model->UpdateGeneralPreset(Preset("webm"));
    EXPECT_EQ(m_model->GetItem(a).GetPreset()->GetFormat(), "webm");
    EXPECT_EQ(m_model->GetItem(b).GetPreset()->GetFormat(), "jpg");
    m_model->WaitForAnalysis();
    // For a this is the change from mp4 to webm. For b it is the individual preset, the customized
    // one and the reset.
    EXPECT_EQ(m_recorder.Count("Preset " + a), 1u);
    EXPECT_EQ(m_recorder.Count("Preset " + b), 3u);  // the null preset changes nothing

    // The name is given without an extension; the preset's format supplies it, so the same name
    // would follow a later change of preset.
    m_model->SetDestinationFileNameForItem(a, ioPath("holiday"));
    EXPECT_EQ(m_model->GetItem(a).GetDestinationFilePath(), out / ioPath("holiday.webm"));
    m_model->SetDestinationTheSameAsSource(true);
    m_model->UpdateDestFilePathForItems();
    EXPECT_EQ(m_model->GetItem(a).GetDestinationFilePath(), ioPath(s_dir->Path()) / ioPath("holiday.webm"));
    // The same name and format as the source: never the source itself.
    m_model->SetDestinationFileNameForItem(a, ioPath("clip"));
    m_model->UpdateIndividualPresetForItem(a, Preset("mkv"));
    // The source is clip.mkv in this very folder, so the plain result would overwrite it. The
    // number is added to the name before the extension.
    EXPECT_EQ(m_model->GetItem(a).GetDestinationFilePath(), ioPath(s_dir->Path()) / ioPath("clip(1).mkv"));
    // An item's own folder wins over "same as source". Nothing there clashes with the source, so
    // the name goes back to clip.mkv without a number.
    m_model->SetItemDestinationDirectoryPath(ioPath("/tmp/own"), a);
    EXPECT_EQ(m_model->GetItem(a).GetDestinationFilePath(), ioPath("/tmp/own/clip.mkv"));
}

TEST_F(TranscoderModelTest, TotalOutputBitrateFollowsTheEnabledStreams)
{
    m_model->UpdateGeneralPreset(MakeSP<FakePreset>(
        "mp4", std::vector<Core::Property>{CbrStream(Conf::IPreset::STREAM_TYPE_VIDEO, "h264", 1000000),
                                           CbrStream(Conf::IPreset::STREAM_TYPE_AUDIO, "aac", 128000),
                                           CbrStream(Conf::IPreset::STREAM_TYPE_AUDIO, "aac", 96000)}));
    const auto uids = AddAndWait({"clip.mp4", "tone.mp3", "tracks.mkv"});
    using Range = std::pair<long long, long long>;
    // Video and the first audio stream: 1000000 + 128000. The second audio description is not
    // counted, because one audio track is enabled.
    EXPECT_EQ(GetTranscoderDataItemTotalOutputBitrate(m_model->GetItem(uids[0])), (Range{1128000, 1128000}));
    // A sound file has no video to encode, so the preset's video bitrate is left out.
    EXPECT_EQ(GetTranscoderDataItemTotalOutputBitrate(m_model->GetItem(uids[1])), (Range{128000, 128000}));
    const auto tracks = m_model->GetItem(uids[2]);
    // The analysis enables just the first track. With the second one enabled too, it takes the
    // second audio description: 1000000 + 128000 + 96000 = 1224000.
    m_model->EnableAudioStreamForItem(uids[2], tracks.GetAudioStreamList()[1], true);
    EXPECT_EQ(GetTranscoderDataItemTotalOutputBitrate(m_model->GetItem(uids[2])), (Range{1224000, 1224000}));
    EXPECT_EQ(GetTranscoderDataItemTotalOutputBitrate(TranscoderDataItemInfo()), (Range{0, 0}));
}

TEST_F(TranscoderModelTest, DuplicateRemoveReorder)
{
    const auto uids = AddAndWait({"clip.mp4", "picture.png", "tone.mp3"});
    // Set before duplicating, to show that the copy takes over the state of the item and not
    // merely its path.
    m_model->SetLastUsedEffectIdForItem(uids[0], "crop");
    m_model->DuplicateItems({uids[0], "unknown"});
    m_model->WaitForAnalysis();
    auto now = m_model->GetItemUids();
    ASSERT_EQ(now.size(), 4u);
    // The copy stands directly behind its original, not at the end of the list. The unknown uid in
    // the request adds nothing.
    const std::string copy = now[1];
    EXPECT_NE(copy, uids[0]);
    EXPECT_EQ(m_model->GetItem(copy).GetSourcePath(), P("clip.mp4"));
    EXPECT_EQ(m_model->GetItem(copy).GetStatus(), Item::STATUS_READY);
    EXPECT_EQ(m_model->GetLastUsedEffectIdForItem(copy), "crop");
    EXPECT_EQ(m_recorder.Count("Added " + copy), 1u);

    // Before this the order is clip, copy, picture, tone. The named items move to the front in the
    // order given, the unknown uid is skipped, and the unnamed ones follow in their old order:
    // tone, clip, copy, picture.
    m_model->ReorderItems({uids[2], "unknown", uids[0]});
    EXPECT_EQ(m_model->GetItemUids(), (std::vector<std::string>{uids[2], uids[0], copy, uids[1]}));
    m_model->RemoveItem(uids[0]);
    EXPECT_TRUE(m_model->GetItem(uids[0]).GetUid().empty());
    m_model->RemoveAllItems();
    m_model->WaitForAnalysis();
    EXPECT_EQ(m_model->GetItemCount(), 0u);
    // One item was removed alone and three together, but each has a Removed event of its own, and
    // the item already gone is not reported a second time.
    for (const auto& u : {uids[0], uids[1], uids[2], copy})
        EXPECT_EQ(m_recorder.Count("Removed " + u), 1u);
    EXPECT_EQ(m_model->GetStatus(), 0u);
}

TEST_F(TranscoderModelTest, RemovingWhileAnalysingDropsTheResult)
{
    // Fifty entries of the same file, so that many analyses are likely to be waiting or running
    // when the list is cleared straight afterwards.
    PathList paths(50, P("clip.mp4"));
    m_model->AddListItems(paths, ioPath(), {});
    m_model->RemoveAllItems();
    m_model->WaitForAnalysis();
    EXPECT_EQ(m_model->GetItemCount(), 0u);
    // An item whose analysis ended before the removal is rightly reported changed; once an item's
    // removal was reported, nothing more about it may follow.
    std::set<std::string> removed;
    size_t removals = 0;
    for (const auto& l : m_recorder.Lines()) {
        const size_t space = l.find(' ');
        const std::string event = l.substr(0, space);
        // The check for a missing space is needed: npos + 1 wraps round to 0, and the whole line
        // would be taken for a uid.
        const std::string uid = space == std::string::npos ? std::string() : l.substr(space + 1);
        if (event == "Removed") {
            // The insertion fails when the uid is already in the set, which is how a second
            // removal is noticed.
            EXPECT_TRUE(removed.insert(uid).second) << "removed twice: " << uid;
            ++removals;
        } else if (event != "Status" && event != "ListAdded") {
            EXPECT_EQ(removed.count(uid), 0u) << "reported after its removal: " << l;
        }
    }
    EXPECT_EQ(removals, paths.size());
}

TEST_F(TranscoderModelTest, JoinMode)
{
    const auto one = AddAndWait({"clip.mp4"});
    EXPECT_FALSE(m_model->IsJoinModePossible());
    // With one item the request is ignored rather than remembered: adding the second file later
    // does not turn join mode on, and it has to be asked for again.
    m_model->SetJoinModeEnabled(true);
    EXPECT_FALSE(m_model->IsJoinModeEnabled());
    const auto uids = AddAndWait({"clip.mkv"});
    m_model->SetJoinModeEnabled(true);
    ASSERT_TRUE(m_model->IsJoinModeEnabled());
    const std::string joined = m_model->GetJoinedItemUid();
    EXPECT_FALSE(joined.empty());
    // The joined item keeps one uid for as long as the mode lasts, so asking again must not create
    // a new one.
    EXPECT_EQ(m_model->GetJoinedItemUid(), joined);
    // The joined item is fetched like any other, by its uid, and its record brings together the
    // metadata of both files.
    const auto record = m_model->GetItem(joined);
    EXPECT_EQ(record.GetUid(), joined);
    EXPECT_EQ(record.GetSourceMetadataList().size(), 2u);
    EXPECT_EQ(m_model->GetMediaDuration(joined), m_model->GetMediaDuration(uids[0]) + m_model->GetMediaDuration(uids[1]));
    // Fewer than two items: join mode ends and observers hear a status report.
    m_model->WaitForAnalysis();
    // Cleared after the wait, so that status reports still on their way from the steps above are
    // not taken for the one caused by the removal.
    m_recorder.Clear();
    m_model->RemoveItem(uids[1]);
    m_model->WaitForAnalysis();
    EXPECT_FALSE(m_model->IsJoinModeEnabled());
    EXPECT_TRUE(m_model->GetJoinedItemUid().empty());
    EXPECT_TRUE(m_model->GetItem(joined).GetUid().empty());
    const auto lines = m_recorder.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("Status", 0) == 0; }));
}

TEST_F(TranscoderModelTest, SelectionStatusesAndAutoConvert)
{
    const auto uids = AddAndWait({"clip.mp4", "picture.png", "missing.mp4"});
    // The missing file is not counted. From here the count goes from 2 to 1 by the toggle and to 0
    // by deselecting everything.
    EXPECT_EQ(m_model->GetSelectedItemCount(), 2u);
    m_model->ToggleItemSelection(uids[0]);
    EXPECT_EQ(m_model->GetSelectedItemCount(), 1u);
    m_model->SelectAllItems(false);
    EXPECT_EQ(m_model->GetSelectedItemCount(), 0u);
    m_model->SelectItem(uids[1], true);
    EXPECT_TRUE(m_model->GetItem(uids[1]).IsSelected());

    m_model->WaitForAnalysis();
    m_recorder.Clear();
    // Finds the item by its source path instead of its uid; here that is the second item.
    m_model->SetStatusForPath(P("picture.png"), Item::STATUS_FINISHED);
    m_model->SetAutoConvertFlag(uids[0], true);
    m_model->WaitForAnalysis();
    EXPECT_EQ(m_model->GetItem(uids[1]).GetStatus(), Item::STATUS_FINISHED);
    EXPECT_EQ(m_recorder.Count("Changed " + uids[1]), 1u);
    EXPECT_TRUE(m_model->GetAutoConvertFlag(uids[0]));
    EXPECT_TRUE(m_model->GetItem(uids[0]).IsAutoConvertation());

    // The first argument holds the bits to set and the second those to clear. CAN_START is not
    // passed in either call: the model derives it, dropping it while running and restoring it
    // afterwards.
    m_model->SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
    EXPECT_TRUE(m_model->GetStatus() & TranscoderModel::STATUS_RUNNING);
    EXPECT_FALSE(m_model->GetStatus() & TranscoderModel::STATUS_CAN_START);
    m_model->SetRunStatusBits(0, TranscoderModel::STATUS_RUNNING);
    EXPECT_TRUE(m_model->GetStatus() & TranscoderModel::STATUS_CAN_START);
}

// A folder that opens but holds no DVD (an empty VIDEO_TS, a file) gets the general failure; one
// whose name leads nowhere the reader can open (gone, a loop of links) gets the path's code 43.
TEST_F(TranscoderModelTest, DvdFolderThatIsNotADvdAddsNothing)
{
    fs::create_directories(s_dir->File("notadvd/VIDEO_TS"));
    std::error_code ec;
    // A link that points to itself, so following it can never reach a folder. The error code
    // overload keeps a failure to create it from throwing.
    fs::create_directory_symlink(s_dir->File("looped"), s_dir->File("looped"), ec);
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<ioPath, Proc::TranscodingErrors>> failures;
    // May be called from another thread, hence the lock. It refers to local variables, which
    // therefore have to outlive the calls.
    auto onFailure = [&](const ioPath& folder, Proc::TranscodingErrors code) {
        std::lock_guard<std::mutex> lock(mutex);
        failures.emplace_back(folder, code);
        cv.notify_all();
    };
    // Keyed by name, because the failures may arrive in any order; each is matched by the last
    // part of its path.
    const std::map<std::string, Proc::TranscodingErrors> expected{{"notadvd", Proc::TE_CANNOT_OPEN_FILE},
                                                                  {"clip.mp4", Proc::TE_CANNOT_OPEN_FILE},
                                                                  {"gone", Proc::TE_DVD_OPEN_FAILED},
                                                                  {"looped", Proc::TE_DVD_OPEN_FAILED}};
    for (const auto& e : expected)
        m_model->AddDVD(P(e.first), ioPath(), {}, onFailure);
    m_model->WaitForAnalysis();
    std::unique_lock<std::mutex> lock(mutex);
    // The condition is tested before sleeping, so failures reported earlier are not missed. The
    // time limit turns a lost callback into a failed size check instead of a hang.
    cv.wait_for(lock, std::chrono::seconds(30), [&] { return failures.size() == expected.size(); });
    ASSERT_EQ(failures.size(), expected.size());
    for (const auto& f : failures)
        EXPECT_EQ(f.second, expected.at(f.first.filename().utf8string())) << f.first.utf8string();
    EXPECT_EQ(m_model->GetItemCount(), 0u);
    // The failure callback is the sole report: there is not even a status event, since the list
    // never changed.
    EXPECT_TRUE(m_recorder.Lines().empty());
}

namespace {

// Sleeps inside its first OnItemChanged and asks the model from inside the call.
class SlowObserver : public ITranscoderModelEvent {
public:
    explicit SlowObserver(TranscoderModel& model) : m_model(model) {}
    void OnItemChanged(const std::string& uid) override
    {
        m_inside = true;
        m_seenTitle = m_model.GetItem(uid).GetTitle();  // no model lock is held here
        // Long against the 1 ms polling of the test, so that the unregistering starts while this
        // call is still in progress.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Counted before the flag is cleared, so whoever sees the flag cleared also finds this
        // call in the count.
        ++m_calls;
        m_inside = false;
    }
    TranscoderModel& m_model;
    std::atomic<bool> m_inside{false};
    std::atomic<int> m_calls{0};
    std::string m_seenTitle;
};

} // namespace

TEST_F(TranscoderModelTest, UnregisterWaitsForTheCallInFlightAndNoCallFollows)
{
    SlowObserver slow(*m_model);
    m_model->RegisterEventHandler(&slow);
    m_model->AddListItems({P("picture.png"), P("clip.mp4"), P("tone.mp3")}, ioPath(), {});
    while (!slow.m_inside)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Has to block until the running call returns. The observer lives on this function's stack and
    // is gone before the model is, so an early return could leave the model calling a destroyed
    // object.
    m_model->UnregisterEventHandler(&slow);
    EXPECT_FALSE(slow.m_inside);
    // Up to two more items can still report a change. The wait below lets those reports happen,
    // and the count must not move.
    const int calls = slow.m_calls;
    EXPECT_GE(calls, 1);
    m_model->WaitForAnalysis();
    EXPECT_EQ(slow.m_calls, calls);
    EXPECT_FALSE(slow.m_seenTitle.empty());
}

namespace {

// Counts its calls and reports every file as unreadable; once held, every call waits for Release.
class CountingExtractor : public ClientAPI::IMediaInfoExtractor {
public:
    ClientAPI::ExtractorType GetType() const override { return ClientAPI::EXTRACTOR_IN_PROCESS; }
    void SetSettings(const Core::Property&) override {}
    Media::ProbeResult Extract(const ioPath&, const Media::ThumbnailParams&) const override
    {
        // Counted on entry, before any waiting, so a held call is already included.
        ++m_calls;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The flag is tested under the lock, so a release just before the wait is not lost,
            // and calls pass straight through while nothing is held.
            m_released.wait(lock, [this] { return !m_held; });
        }
        Media::ProbeResult r;
        r.reason = "counted";
        return r;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_held = false;
        }
        m_released.notify_all();
    }
    mutable std::atomic<int> m_calls{0};

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_released;
    bool m_held = false;
};

} // namespace

TEST_F(TranscoderModelTest, AnalysisUsesTheQueuesExtractorAndRemoveAllDropsWaitingFiles)
{
    auto extractor = MakeSP<CountingExtractor>();
    auto queue = ClientAPI::MediaInfoExtractorQueue::Create(extractor);
    m_model->SetMediaInfoExtractionQueue(queue);
    const auto uids = AddAndWait({"clip.mp4"});
    // One file, one call: the model really uses the extractor behind the given queue, and does not
    // analyse the file twice.
    EXPECT_EQ(extractor->m_calls, 1);
    EXPECT_EQ(m_model->GetItem(uids[0]).GetProcessingError().GetDetails().at(0), "counted");
    // The files wait behind the held calls, so RemoveAll finds nearly all of them still waiting.
    extractor->Hold();
    m_model->AddListItems(PathList(200, P("clip.mp4")), ioPath(), {});
    queue->RemoveAll();
    // Must come before the wait below, which could not end while the extractor holds its calls.
    extractor->Release();
    m_model->WaitForAnalysis();
    // One call for the first file plus 200 would make 201, so a smaller number proves that waiting
    // files were dropped. The exact number depends on how many calls had begun before RemoveAll.
    EXPECT_LT(extractor->m_calls, 201);
    // Replaced: the old queue no longer reaches this model.
    m_model->SetMediaInfoExtractionQueue(ClientAPI::MediaInfoExtractorQueue::Create(ClientAPI::CreateMediaInfoExtractor(ClientAPI::EXTRACTOR_REMOTE)));
    // Clearing the replaced queue must not disturb the new one. The picture becoming ready also
    // shows that the counting extractor, which fails every file, is out of use.
    queue->RemoveAll();
    const auto more = AddAndWait({"picture.png"});
    EXPECT_EQ(m_model->GetItem(more.back()).GetStatus(), Item::STATUS_READY);
}

TEST(TranscoderTest, StartNeedsSelectedItems)
{
    Transcoder transcoder;
    // True with an empty list: this does not look at the items. The lack of files shows up when
    // Start is called.
    EXPECT_TRUE(transcoder.ReadyToStart());
    try {
        transcoder.Start();
        // Reached just when Start returns normally. It records the failure and leaves the test, so
        // the catch below sees nothing but what Start threw.
        FAIL() << "Start did not throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "No files to convert");
    }
    // The running bit alone makes the transcoder not ready, without a conversion having to be
    // started.
    transcoder.GetModel().SetRunStatusBits(TranscoderModel::STATUS_RUNNING, 0);
    EXPECT_FALSE(transcoder.ReadyToStart());
}
