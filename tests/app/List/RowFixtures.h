// Shared fixtures of the row data tests: clips generated with the ffmpeg program, the preset
// catalogue, a real engine model and a counter of its change reports.
#pragma once

#include "engine/TranscoderModel.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/PresetFilterKeys.h"
#include "presets/PresetFolders.h"
#include "presets/PresetStorage.h"
#include "platform/media/TestClips.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace RowFixtures {

using namespace Brenic;

using Brenic::Test::Catalogue;

inline SP<const Conf::IPreset> CataloguePreset(const std::string& id)
{
    SP<const Conf::IPreset> preset = Catalogue()->GetPreset(id);
    EXPECT_TRUE(preset) << "no preset " << id;
    return preset;
}

// A copy of a catalogue preset whose first stream has this frame size mode (and, for the custom
// mode, this size).
inline SP<const Conf::IPreset> WithFrameSizeMode(const std::string& id, const std::string& mode, long long width = 0,
                                                 long long height = 0)
{
    SP<Conf::IPreset> preset = CataloguePreset(id)->Clone();
    Core::Property stream = preset->GetStream(0);
    Core::Property& resize =
        stream[Conf::PresetFilterKeys::RESIZE_FILTER_CLASS_ID][Conf::PresetFilterKeys::RESIZE_CLASS_ID];
    resize.SetChildT(Conf::PresetFilterKeys::FRAME_SIZE_MODE, mode);
    if (width > 0) {
        resize.SetChildT(Conf::IFormatCodecVideo::TAG_WIDTH, width);
        resize.SetChildT(Conf::IFormatCodecVideo::TAG_HEIGHT, height);
    }
    preset->ReplaceStream(0, stream);
    preset->SetId(id + "-" + mode);
    return preset;
}

// Counts OnItemChanged per uid.
class ChangeCounter : public ITranscoderModelEvent {
public:
    void OnItemChanged(const std::string& uid) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_changes[uid];
    }
    int Changes(const std::string& uid)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_changes[uid];
    }

private:
    std::mutex m_mutex;
    std::map<std::string, int> m_changes;
};

// The clips: clip.mp4 (video and tone, 1 s), tracks.mkv (one video, an English stereo track, a
// mono track without language, a German subtitle track titled "Forced"), subs2.mkv (video and
// two subtitle tracks, the second without any metadata), tone.mp3, quiet.mp3 and subs.srt; made
// once per test run (TestClips::MadeOnce).
class Clips {
public:
    Clips()
    {
        if (!TestClips::HaveFfmpeg())
            return;
        m_ok = TestClips::MadeOnce("row-clips", m_folder.Path(), [this] { return Make(m_folder); });
    }
    bool Available() const { return TestClips::HaveFfmpeg(); }
    bool Ok() const { return m_ok; }
    ioPath Path(const std::string& name) const { return ioPath(m_folder.File(name)); }

private:
    static bool Make(const TestClips::Folder& d)
    {
        d.WriteText("subs.srt", "1\n00:00:00,000 --> 00:00:00,800\nHello\n\n");
        d.WriteText("extra.srt", "1\n00:00:00,000 --> 00:00:00,800\nHallo\n\n");
        return d.MakeClip("clip.mp4", 1, "-c:v libx264 -pix_fmt yuv420p -c:a aac") &&
               TestClips::Ffmpeg(
                   "-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -f lavfi -i sine=duration=1"
                   " -f lavfi -i sine=frequency=880:duration=1 -i " + d.Quoted("subs.srt") +
                   " -map 0:v -map 1:a -map 2:a -map 3:s -c:v libx264 -pix_fmt yuv420p -c:a aac -b:a 128k"
                   " -ac:a:0 2 -ac:a:1 1 -metadata:s:a:0 language=eng -metadata:s:s:0 language=ger"
                   " -metadata:s:s:0 title=Forced -c:s srt -shortest " + d.Quoted("tracks.mkv")) &&
               TestClips::Ffmpeg(
                   "-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -i " + d.Quoted("subs.srt") + " -i " +
                   d.Quoted("subs.srt") + " -map 0:v -map 1:s -map 2:s -c:v libx264 -pix_fmt yuv420p -c:s srt"
                   " -metadata:s:s:0 title=Director -metadata:s:s:0 language=eng -metadata:s:s:0 author=Anna"
                   " -shortest " + d.Quoted("subs2.mkv")) &&
               TestClips::Ffmpeg("-f lavfi -i sine=duration=1 -c:a libmp3lame " + d.Quoted("tone.mp3")) &&
               // Peak about -46 dBFS.
               TestClips::Ffmpeg("-f lavfi -i sine=duration=1 -af volume=0.005 -c:a libmp3lame " + d.Quoted("quiet.mp3"));
    }

    TestClips::Folder m_folder;
    bool m_ok = false;
};

// A model with the change counter, and adding one analysed item at a time.
class ModelFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_clips = std::make_unique<Clips>(); }
    static void TearDownTestSuite() { s_clips.reset(); }

    void SetUp() override
    {
        if (!s_clips->Available())
            GTEST_SKIP() << "the ffmpeg program is not installed";
        ASSERT_TRUE(s_clips->Ok()) << "could not generate the test clips";
        m_model = std::make_unique<TranscoderModel>();
        m_model->RegisterEventHandler(&m_changes);
        m_model->SetDestinationDirectoryPath(s_clips->Path("out"));
    }
    void TearDown() override
    {
        if (m_model)
            m_model->UnregisterEventHandler(&m_changes);
        m_model.reset();
    }

    std::string AddAndWait(const std::string& clip, SP<const Conf::IPreset> preset)
    {
        const std::vector<std::string> before = m_model->GetItemUids();
        m_model->AddItem(s_clips->Path(clip), m_model->GetDestinationDirectoryPath(), "", preset);
        m_model->WaitForAnalysis();
        const std::vector<std::string> after = m_model->GetItemUids();
        EXPECT_EQ(after.size(), before.size() + 1);
        return after.empty() ? std::string() : after.back();
    }

    // Waits for the change reports posted so far.
    void Settle() { m_model->WaitForAnalysis(); }

    static std::unique_ptr<Clips> s_clips;
    ChangeCounter m_changes;
    std::unique_ptr<TranscoderModel> m_model;
};

inline std::unique_ptr<Clips> ModelFixture::s_clips;

} // namespace RowFixtures
