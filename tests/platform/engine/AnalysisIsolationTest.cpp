// Analysis outside the application process: a helper that crashes or hangs on one file costs that
// file ("Cannot Open"), the helper starts again and the other files are analysed; FFmpeg's own
// messages reach our log at warning level. The tests' copy of the helper crashes on files named
// "crash-the-analysis..." and hangs on "hang-the-analysis...".
#include "engine/TranscoderModel.h"
#include "platform/media/TestClips.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <glog/logging.h>

#include <filesystem>
#include <mutex>

using namespace Brenic;
namespace fs = std::filesystem;
using Item = ITranscoderDataItemInfo;

namespace {

class AnalysisIsolationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!TestClips::HaveFfmpeg())
            return;
        s_dir = std::make_unique<TestClips::Folder>();
        const auto& d = *s_dir;
        s_ok = d.MakeClip("clip.mp4", 1, "-c:v libx264 -pix_fmt yuv420p -c:a aac") &&
               TestClips::Ffmpeg("-f lavfi -i testsrc=size=64x48 -frames:v 1 " + d.Quoted("picture.png")) &&
               TestClips::Ffmpeg("-f lavfi -i sine=duration=1 -c:a libmp3lame " + d.Quoted("tone.mp3"));
        if (s_ok) {
            for (const char* name : {"crash-the-analysis.mp4", "hang-the-analysis.mp4"})
                fs::copy_file(d.File("clip.mp4"), d.File(name));
            // No index: FFmpeg says so, in the helper.
            fs::copy_file(d.File("clip.mp4"), d.File("truncated.mp4"));
            fs::resize_file(d.File("truncated.mp4"), fs::file_size(d.File("clip.mp4")) / 2);
        }
    }
    static void TearDownTestSuite() { s_dir.reset(); }
    void SetUp() override
    {
        if (!s_dir)
            GTEST_SKIP() << "the ffmpeg program is not installed";
        ASSERT_TRUE(s_ok) << "could not generate the test clips";
    }
    static ioPath P(const std::string& name) { return ioPath(s_dir->File(name)); }
    static std::vector<std::string> AddAndWait(TranscoderModel& model, const std::vector<std::string>& names)
    {
        PathList paths;
        for (const auto& n : names)
            paths.push_back(P(n));
        const size_t before = model.GetItemCount();
        model.AddListItems(paths, ioPath(s_dir->File("out")), {});
        model.WaitForAnalysis();
        const auto all = model.GetItemUids();
        return std::vector<std::string>(all.begin() + long(before), all.end());
    }

    static std::unique_ptr<TestClips::Folder> s_dir;
    static bool s_ok;
};

std::unique_ptr<TestClips::Folder> AnalysisIsolationTest::s_dir;
bool AnalysisIsolationTest::s_ok = false;

} // namespace

TEST_F(AnalysisIsolationTest, AHelperThatCrashesCostsOnlyItsFile)
{
    // One helper for all, and several: the files after the crash need the restarted helper.
    for (unsigned helpers : {1u, 4u}) {
        SCOPED_TRACE(helpers);
        TranscoderModel model(helpers);
        const auto uids = AddAndWait(model, {"clip.mp4", "crash-the-analysis.mp4", "picture.png", "tone.mp3",
                                             "crash-the-analysis.mp4", "clip.mp4"});
        ASSERT_EQ(uids.size(), 6u);
        const int expected[] = {Item::STATUS_READY, Item::STATUS_CANNOT_OPEN, Item::STATUS_READY,
                                Item::STATUS_READY, Item::STATUS_CANNOT_OPEN, Item::STATUS_READY};
        for (size_t i = 0; i < uids.size(); ++i) {
            const auto item = model.GetItem(uids[i]);
            EXPECT_EQ(int(item.GetStatus()), expected[i]) << i;
            if (expected[i] == Item::STATUS_CANNOT_OPEN) {
                EXPECT_EQ(item.GetErrorCode(), Proc::TE_CANNOT_OPEN_FILE);
                ASSERT_EQ(item.GetProcessingError().GetDetails().size(), 1u);
                EXPECT_NE(item.GetProcessingError().GetDetails()[0].find("crashed"), std::string::npos)
                    << item.GetProcessingError().GetDetails()[0];
            } else {
                EXPECT_TRUE(HasValidMetadata(item)) << i;
            }
        }
    }
}

TEST_F(AnalysisIsolationTest, AHelperThatHangsIsGivenUpAndTheNextFileIsAnalysed)
{
    TranscoderModel model(1);
    const auto first = AddAndWait(model, {"clip.mp4"});
    EXPECT_EQ(model.GetItem(first[0]).GetStatus(), Item::STATUS_READY);
    // A short limit only for the file that never ends.
    model.SetAnalysisTimeout(std::chrono::milliseconds(300));
    const auto hung = AddAndWait(model, {"hang-the-analysis.mp4"});
    model.SetAnalysisTimeout(std::chrono::seconds(60));
    const auto after = AddAndWait(model, {"picture.png", "tone.mp3"});
    const auto item = model.GetItem(hung[0]);
    EXPECT_EQ(item.GetStatus(), Item::STATUS_CANNOT_OPEN);
    ASSERT_EQ(item.GetProcessingError().GetDetails().size(), 1u);
    EXPECT_NE(item.GetProcessingError().GetDetails()[0].find("longer"), std::string::npos);
    for (const auto& uid : after)
        EXPECT_EQ(model.GetItem(uid).GetStatus(), Item::STATUS_READY);
}

TEST_F(AnalysisIsolationTest, FfmpegsMessagesReachOurLogAsWarnings)
{
    Brenic::Test::LogCapture warnings(google::GLOG_WARNING);
    TranscoderModel model(1);
    const auto uids = AddAndWait(model, {"truncated.mp4"});
    EXPECT_EQ(model.GetItem(uids[0]).GetStatus(), Item::STATUS_CANNOT_OPEN);
    EXPECT_TRUE(warnings.Has("Analysis of " + P("truncated.mp4").utf8string(), "moov atom not found"));
}
