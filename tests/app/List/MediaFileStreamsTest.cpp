// Stream labels, label maps, selection, limits and the stream setters of the row data object, on
// clips analysed by the real engine.
#include "List/MediaFileDataHelper.h"
#include "List/MediaFileItemRole.h"
#include "List/MediaFileStreams.h"
#include "RowFixtures.h"
#include "framework/AlertBox.h"
#include "media/MediaInfoKeys.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoSubtt.h"
#include "media/StreamInfoVideo.h"
#include "widgets/StandardDialogs.h"

#include <QVector>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Brenic;
using RowFixtures::CataloguePreset;

namespace {

namespace Keys = ClientAPI::Keys;

// Codec names as the labels show them, not the engine's codec ids. The expected strings below are
// put together from these.
const char* const H264 = "H.264";
const char* const AAC = "AAC";
const char* const SUBRIP = "SubRip";

// A role that holds no list gives an empty QStringList instead of an error, so callers check the
// size before they index into the result.
QStringList Labels(const MediaFileDataHelper& helper, int role)
{
    return helper.GetData(role).toStringList();
}

// QVariant::fromValue cannot deduce a type from a bare braced list, so the index lists written to
// the audio role are given their QVector<int> type here.
QVector<int> Indexes(std::initializer_list<int> list)
{
    return QVector<int>(list);
}

// Which of the item's full audio list are enabled, by position.
std::vector<int> EnabledAudio(const TranscoderModel& model, const std::string& uid)
{
    // The full list and the enabled list are read from one item object, so the positions refer to
    // the same state of the item. Calling this again after a setter picks up the new state.
    const TranscoderDataItemInfo item = model.GetItem(uid);
    std::vector<int> out;
    // The result keeps the order of the engine's enabled list and is not sorted here, so a
    // comparison with {0, 1} checks the engine's order too.
    for (const auto& enabled : item.GetEnabledAudioStreams())
        out.push_back(MediaFileStreams::FindStream(item.GetAudioStreamList(), enabled));
    return out;
}

// Answers every box and records its level and text.
struct BoxRecorder {
    // The provider is a static hook and its lambda holds this object's address. The recorder must
    // therefore stay where it was built and outlive any box that could still open.
    BoxRecorder()
    {
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            levels.push_back(box.GetLevel());
            texts.push_back(box.text());
            return QMessageBox::Ok;
        });
    }
    // Clearing the hook keeps later boxes from calling into a destroyed recorder.
    ~BoxRecorder() { App::AlertBox::SetAnswerProvider({}); }
    // Both lists grow by one entry per box, so the same index in each refers to the same box.
    std::vector<int> levels;
    QStringList texts;
};

// Adds nothing to the fixture but a suite name. Each test gets a fresh model and change counter,
// while the generated clips are shared by the suite.
class MediaFileStreamsTest : public RowFixtures::ModelFixture {};

} // namespace

TEST_F(MediaFileStreamsTest, LabelsOfAClipWithOneVideoTwoAudioAndOneSubtitleTrack)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());

    const QStringList video = Labels(helper, VideoStreamListRole);
    // One stream plus the closing "No Video" entry. The "none" index therefore equals the number
    // of streams: 1 here, and 2 for the two audio tracks below.
    ASSERT_EQ(video.size(), 2);
    EXPECT_EQ(video[0], QString("%1 320x240").arg(H264));
    EXPECT_EQ(video[1], "No Video");
    EXPECT_EQ(helper.GetData(NoVideoStreamIndexRole).toInt(), 1);

    const QStringList audio = Labels(helper, AudioStreamListRole);
    ASSERT_EQ(audio.size(), 3) << audio.join(" | ").toStdString();
    // The start and end of the label are fixed by the clip; the bitrate between them depends on
    // what the encoder produced, so it is left out of the check.
    EXPECT_TRUE(audio[0].startsWith(QString("English %1 ").arg(AAC))) << audio[0].toStdString();
    EXPECT_TRUE(audio[0].endsWith(" stereo")) << audio[0].toStdString();
    // This track has no language tag, so its label begins directly with the codec.
    EXPECT_TRUE(audio[1].startsWith(QString("%1 ").arg(AAC))) << audio[1].toStdString();
    EXPECT_TRUE(audio[1].endsWith(" mono")) << audio[1].toStdString();
    EXPECT_EQ(audio[2], "No Audio");
    EXPECT_EQ(helper.GetData(NoAudioStreamIndexRole).toInt(), 2);

    EXPECT_EQ(Labels(helper, SubtitleStreamListRole),
              QStringList({QString("Forced [German] (%1)").arg(SUBRIP), "No Subtitles", "Add Subtitle..."}));

    // The engine enables the main video and audio stream; no subtitles.
    EXPECT_EQ(helper.GetData(SelectedVideoStreamRole).toInt(), 0);
    // The audio role carries a list of indexes, since several audio streams can be enabled at
    // once; video and subtitles carry a single index.
    EXPECT_EQ(helper.GetData(SelectedAudioStreamsRole).toList(), QVariantList({0}));
    // With one subtitle stream at index 0, index 1 is "No Subtitles".
    EXPECT_EQ(helper.GetData(SelectedSubtitleStreamRole).toInt(), 1);
    EXPECT_EQ(helper.GetData(MainVideoStreamRole).value<long>(), 0);
    EXPECT_EQ(helper.GetData(MainAudioStreamRole).value<long>(), 0);
}

TEST_F(MediaFileStreamsTest, SubtitleLabelsWithTitleAuthorOrNothingAndFromAnExternalFile)
{
    const std::string uid = AddAndWait("subs2.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    const QStringList subtitles = Labels(helper, SubtitleStreamListRole);
    ASSERT_EQ(subtitles.size(), 4) << subtitles.join(" | ").toStdString();
    EXPECT_EQ(subtitles[0], QString("Director [English] Anna (%1)").arg(SUBRIP));
    // A track without title, language or author is named by its position counted from one, so
    // index 1 becomes "#2".
    EXPECT_EQ(subtitles[1], QString("Subtitles #2 (%1)").arg(SUBRIP));

    // An added subtitle file grows the list; the labels follow the new count.
    m_model->AddExternalSubtitlesForItem(uid, {s_clips->Path("extra.srt")});
    // The addition's change reports are waited for before Update has the helper take the item's
    // data again.
    Settle();
    helper.Update();
    const QStringList grown = Labels(helper, SubtitleStreamListRole);
    ASSERT_EQ(grown.size(), 5) << grown.join(" | ").toStdString();
    // The external file goes after the two embedded tracks and before the fixed entries, which
    // moves "No Subtitles" from index 2 to 3. An index kept from before the addition would now
    // mean something else.
    EXPECT_EQ(grown[2], "extra.srt");
    EXPECT_EQ(grown[3], "No Subtitles");
    EXPECT_EQ(grown[4], "Add Subtitle...");
}

TEST_F(MediaFileStreamsTest, ClipWithoutSubtitlesGetsTheTwoFixedEntriesOnceLabelsAreBuilt)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // The record lists no subtitle stream: reading the subtitle list alone builds nothing.
    EXPECT_TRUE(Labels(helper, SubtitleStreamListRole).isEmpty());
    // Order matters here: reading the video list builds the labels of the other stream types as
    // well, which is why the same subtitle query now returns its two fixed entries.
    ASSERT_EQ(Labels(helper, VideoStreamListRole).size(), 2);
    EXPECT_EQ(Labels(helper, SubtitleStreamListRole), QStringList({"No Subtitles", "Add Subtitle..."}));
    // With no subtitle streams, "No Subtitles" is the first entry, so the selected index is 0.
    EXPECT_EQ(helper.GetData(SelectedSubtitleStreamRole).toInt(), 0);
}

TEST_F(MediaFileStreamsTest, StreamLimitsComeFromThePresetsContainer)
{
    struct Case {
        const char* preset;
        qlonglong audio;
        qlonglong video;
    };
    const Case cases[] = {{"mp4", 8, 1}, {"mkv_h264_original", 16, 1}, {"avi_mpeg4_original", 1, 1}, {"mp3_128", 1, 0}};
    for (const Case& c : cases) {
        // The same clip is added anew for each preset, so the source stays constant and a
        // differing limit can come only from the preset.
        const std::string uid = AddAndWait("clip.mp4", CataloguePreset(c.preset));
        MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
        EXPECT_EQ(helper.GetData(AudioStreamLimitRole).toLongLong(), c.audio) << c.preset;
        EXPECT_EQ(helper.GetData(VideoStreamLimitRole).toLongLong(), c.video) << c.preset;
    }
}

TEST_F(MediaFileStreamsTest, AudioSetterTable)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // Reading the list first makes sure the labels exist before the "No Audio" index is asked for;
    // with two streams that index is 2.
    ASSERT_EQ(Labels(helper, AudioStreamListRole).size(), 3);
    const int noAudio = helper.GetData(NoAudioStreamIndexRole).toInt();

    struct Case {
        QVector<int> written;
        std::vector<int> enabled;
    };
    // The cases run in order on one item, so each starts from the previous result. The engine
    // begins with stream 0 enabled, which makes the first case a real change. In the third, {0, 2,
    // 1} enables stream 0, ends at 2 and never reaches 1.
    const Case cases[] = {
        {Indexes({1}), {1}},
        {Indexes({0, 1}), {0, 1}},
        {Indexes({0, noAudio, 1}), {0}},  // the walk stops at the "none" entry
        {Indexes({noAudio}), {}},         // a video stream is enabled: every audio stream goes
        {Indexes({}), {}},
        {Indexes({1, 0}), {0, 1}},        // the engine keeps its own order
    };
    for (const Case& c : cases) {
        // The audio setter answers false even when the choice was applied, unlike the video and
        // subtitle setters, which answer true on a change. The enabled streams have to be read
        // back to see the effect.
        EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QVariant::fromValue(c.written)));
        helper.Update();
        EXPECT_EQ(EnabledAudio(*m_model, uid), c.enabled) << "case with " << c.written.size() << " indexes";
    }
    EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QVariant()));

    // A list of ints is taken as well; a value of another type changes nothing.
    EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QVariantList({1})));
    // Streams 0 and 1 were both enabled before, so {1} proves that the write arrived. It also
    // differs from the "0" written next, so a string taken as an index would show up.
    EXPECT_EQ(EnabledAudio(*m_model, uid), std::vector<int>({1}));
    EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QString("0")));
    EXPECT_EQ(EnabledAudio(*m_model, uid), std::vector<int>({1}));
}

TEST_F(MediaFileStreamsTest, LeavingNoStreamIsRefusedWithAnErrorBox)
{
    // Declared before the helper, so it is destroyed after it and the provider stays in place for
    // the whole test.
    BoxRecorder boxes;
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    ASSERT_EQ(Labels(helper, VideoStreamListRole).size(), 2);
    const int noVideo = helper.GetData(NoVideoStreamIndexRole).toInt();
    const int noAudio = helper.GetData(NoAudioStreamIndexRole).toInt();

    // Audio only: "No Video" is accepted.
    EXPECT_TRUE(helper.SetData(SelectedVideoStreamRole, noVideo));
    Settle();
    helper.Update();
    EXPECT_TRUE(m_model->GetItem(uid).GetEnabledVideoStreams().empty());
    EXPECT_EQ(helper.GetData(SelectedVideoStreamRole).toInt(), noVideo);

    // "No Video" again with no video enabled: nothing to change, nothing called.
    int changes = m_changes.Changes(uid);
    EXPECT_FALSE(helper.SetData(SelectedVideoStreamRole, noVideo));
    Settle();
    EXPECT_EQ(m_changes.Changes(uid), changes);
    EXPECT_TRUE(boxes.levels.empty());

    // "No Audio" alone without video: refused, the box, and the change report.
    EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QVariant::fromValue(Indexes({noAudio}))));
    Settle();
    // An ASSERT, because the next lines read entry 0 and must not run on an empty list.
    ASSERT_EQ(boxes.levels.size(), 1u);
    EXPECT_EQ(boxes.levels[0], 1);
    EXPECT_EQ(boxes.texts[0], "Conversion error (no streams selected)");
    // The refusal still produces one change report, although the enabled audio remains stream 0.
    EXPECT_EQ(m_changes.Changes(uid), changes + 1);
    EXPECT_EQ(EnabledAudio(*m_model, uid), std::vector<int>({0}));

    // Video back, then the audio off, then "No Video" with no audio: refused likewise.
    EXPECT_TRUE(helper.SetData(SelectedVideoStreamRole, 0));
    helper.Update();
    EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QVariant::fromValue(Indexes({noAudio}))));
    Settle();
    helper.Update();
    // These two conditions set up the mirrored case, with video as the last enabled stream.
    // Without them the refusal below would prove nothing.
    ASSERT_EQ(m_model->GetItem(uid).GetEnabledVideoStreams().size(), 1u);
    ASSERT_TRUE(m_model->GetItem(uid).GetEnabledAudioStreams().empty());
    // A new baseline, since the setter calls in between can have added reports of their own.
    changes = m_changes.Changes(uid);
    EXPECT_FALSE(helper.SetData(SelectedVideoStreamRole, noVideo));
    Settle();
    // The recorder keeps the first box, so the second refusal brings the total to two.
    EXPECT_EQ(boxes.levels.size(), 2u);
    EXPECT_EQ(m_changes.Changes(uid), changes + 1);
    EXPECT_EQ(m_model->GetItem(uid).GetEnabledVideoStreams().size(), 1u);
}

TEST_F(MediaFileStreamsTest, SubtitleSetter)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    // The three entries are the German track at 0, "No Subtitles" at 1 and "Add Subtitle..." at 2.
    // The indexes written below rely on this layout.
    ASSERT_EQ(Labels(helper, SubtitleStreamListRole).size(), 3);

    EXPECT_TRUE(helper.SetData(SelectedSubtitleStreamRole, 0));
    helper.Update();
    EXPECT_EQ(m_model->GetItem(uid).GetEnabledSubtitleStreams().size(), 1u);
    EXPECT_EQ(helper.GetData(SelectedSubtitleStreamRole).toInt(), 0);

    EXPECT_TRUE(helper.SetData(SelectedSubtitleStreamRole, 1));  // "No Subtitles"
    helper.Update();
    EXPECT_TRUE(m_model->GetItem(uid).GetEnabledSubtitleStreams().empty());
    EXPECT_EQ(helper.GetData(SelectedSubtitleStreamRole).toInt(), 1);
    EXPECT_FALSE(helper.SetData(SelectedSubtitleStreamRole, 1));  // already none

    // "Add Subtitle..." answers true and has the row re-read the engine's choice (its file dialog
    // cancelled).
    Settle();
    const int changes = m_changes.Changes(uid);
    // An empty list of file names stands for a cancelled dialog, so no subtitle file is added.
    Gui::StandardDialogs::SetAnswerProvider([](Gui::StandardDialogs::Request&) { return QStringList(); });
    EXPECT_TRUE(helper.SetData(SelectedSubtitleStreamRole, 2));
    // The provider is set through a static function and would otherwise stay in force for later
    // tests.
    Gui::StandardDialogs::SetAnswerProvider(nullptr);
    Settle();
    EXPECT_EQ(m_changes.Changes(uid), changes + 1);
}

TEST_F(MediaFileStreamsTest, IndexesOutsideTheLabelsAreRefusedWithoutReachingTheCaller)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    MediaFileDataHelper helper(uid, *m_model, RowFixtures::Catalogue());
    ASSERT_EQ(Labels(helper, AudioStreamListRole).size(), 3);

    // The unchecked setter lets the exception out, while SetData turns the same bad index into a
    // plain false.
    EXPECT_THROW(helper.SetDataUnchecked(SelectedVideoStreamRole, 9), std::out_of_range);
    EXPECT_FALSE(helper.SetData(SelectedVideoStreamRole, 9));
    EXPECT_FALSE(helper.SetData(SelectedSubtitleStreamRole, -5));
    // A bad index anywhere in the list leaves the audio choice as it was.
    EXPECT_FALSE(helper.SetData(SelectedAudioStreamsRole, QVariant::fromValue(Indexes({1, 7}))));
    // Index 1 is valid and comes before the bad 7. The engine's initial choice of stream 0 still
    // stands, so the valid part of the list is not applied either.
    EXPECT_EQ(EnabledAudio(*m_model, uid), std::vector<int>({0}));
}

TEST_F(MediaFileStreamsTest, SelectedStreamOfAnInconsistentRecordThrows)
{
    const std::string uid = AddAndWait("tracks.mkv", CataloguePreset("mkv_h264_original"));
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    // With nothing enabled, the third argument, the index of the "none" entry, is returned
    // unchanged.
    EXPECT_EQ(MediaFileStreams::GetSelectedStream(item.GetAudioStreamList(), {}, 2), 2);
    EXPECT_EQ(MediaFileStreams::GetSelectedStream(item.GetAudioStreamList(), {item.GetAudioStreamList()[1]}, 2), 1);
    // A null entry among the enabled streams is reported as an invalid argument and not treated as
    // "none".
    EXPECT_THROW(MediaFileStreams::GetSelectedStream(item.GetAudioStreamList(), {nullptr}, 2), std::invalid_argument);
    // A video stream cannot be found in the audio list. The mismatch throws instead of falling
    // back to the "none" index.
    EXPECT_THROW(MediaFileStreams::GetSelectedStream(item.GetAudioStreamList(), item.GetVideoStreamList(), 2),
                 std::logic_error);
}

// The streams are built by hand from properties, so this test needs no model, no clips and no
// ffmpeg program.
TEST(MediaFileStreamLabels, MissingPartsLeaveNoBlanks)
{
    const Core::DomainLocalizationManager& core = Core::GetLocalizationManagerForDomain("core");
    const Core::DomainLocalizationManager& languages = Core::GetLocalizationManagerForDomain("languages");
    const ioPath source("/media/clip.mkv");

    Core::Property bare;
    bare.SetChildT(Keys::CODEC_ID, std::string("opus"));
    const auto audio = MakeSP<ClientAPI::StreamInfoAudio>(source, 1, 0, bare);
    // Language, bitrate and layout are all missing, and the label shrinks to the codec name
    // without stray spaces.
    EXPECT_EQ(MediaFileStreams::GetLabelForAudioStream(source, core, languages, audio, 1), "Opus");

    // Starts as a copy of the bare stream, so the codec id is already present.
    Core::Property full = bare;
    full.SetChildT(Keys::BITRATE, 96000LL);
    full.SetChildT(Keys::LAYOUT, std::string("5.1(side)"));
    Core::Property metadata(Keys::METADATA);
    metadata.SetChildT(Keys::LANGUAGE, std::string("fre"));
    full.SetChild(metadata);
    // The code "fre" is shown as "French" and 96000 bit/s as "96 kbps", while the layout text is
    // passed through as it is.
    const auto french = MakeSP<ClientAPI::StreamInfoAudio>(source, 2, 0, full);
    EXPECT_EQ(MediaFileStreams::GetLabelForAudioStream(source, core, languages, french, 2),
              "French Opus 96 kbps 5.1(side)");

    Core::Property video;
    video.SetChildT(Keys::CODEC_ID, std::string("vp9"));
    video.SetChildT(Keys::WIDTH, 1920);
    video.SetChildT(Keys::HEIGHT, 1080);
    video.SetChildT(Keys::BITRATE, 2500000LL);
    // Width and height join into "1920x1080", and 2500000 bit/s is shown as "2.5 Mbps".
    const auto picture = MakeSP<ClientAPI::StreamInfoVideo>(source, 0, 0, video);
    EXPECT_EQ(MediaFileStreams::GetLabelForVideoStream(source, core, languages, picture, 1), "VP9 1920x1080 2.5 Mbps");

    // The last argument marks the stream as external, and its path differs from the source's. The
    // label is then the bare file name, with no folder, codec or stream number, even though the
    // properties hold a codec id.
    const auto external = MakeSP<ClientAPI::StreamInfoSubtt>(ioPath("/elsewhere/film.en.srt"), 0, 0, bare, true);
    EXPECT_EQ(MediaFileStreams::GetLabelForSubtitleStream(source, core, languages, external, 3), "film.en.srt");
}
