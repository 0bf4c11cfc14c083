// Analysis outside the application process: a helper that crashes or hangs on one file costs that
// file ("Cannot Open"), the helper starts again and the other files are analysed; FFmpeg's own
// messages reach our log at warning level; a DVD's tables are read there too. The tests' copy of
// the helper crashes on files (and DVD folders) named "crash-the-analysis..." and hangs on
// "hang-the-analysis...".
#include "engine/AnalysisHelper.h"
#include "engine/AnalysisHelperPool.h"
#include "engine/TranscoderModel.h"
#include "support/ClipSuite.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <glog/logging.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

using namespace Brenic;
namespace fs = std::filesystem;
using Item = ITranscoderDataItemInfo;

namespace {

class AnalysisIsolationTest : public Test::ClipSuite<AnalysisIsolationTest> {
public:
    static bool MakeClips(const TestClips::Folder& d)
    {
        if (!d.MakeClip("clip.mp4", 1, "-c:v libx264 -pix_fmt yuv420p -c:a aac") ||
            !TestClips::Ffmpeg("-f lavfi -i testsrc=size=64x48 -frames:v 1 " + d.Quoted("picture.png")) ||
            !TestClips::Ffmpeg("-f lavfi -i sine=duration=1 -c:a libmp3lame " + d.Quoted("tone.mp3")))
            return false;
        for (const char* name : {"crash-the-analysis.mp4", "hang-the-analysis.mp4", "flood-the-analysis.mp4"})
            fs::copy_file(d.File("clip.mp4"), d.File(name));
        // No index: FFmpeg says so, in the helper.
        d.CopyFirstHalf("clip.mp4", "truncated.mp4");
        return d.MakeDvd("disc", 1) && MakeDamagedDvds();
    }

protected:
    // Copies of the authored DVD whose tables are damaged the ways a bad disc or a crafted folder
    // would be: each table is damaged in its backup copy (.BUP) too, which the reader falls back on.
    static bool MakeDamagedDvds()
    {
        const auto copy = [](const std::string& name) {
            std::error_code ec;
            fs::copy(s_dir->File("disc"), s_dir->File(name), fs::copy_options::recursive, ec);
            return !ec;
        };
        const auto overwrite = [](const std::string& file, size_t at, size_t count, char byte) {
            std::fstream f(s_dir->File(file), std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(std::streamoff(at));
            f << std::string(count, byte);
            return bool(f);
        };
        if (!copy("crash-the-analysis-disc") || !copy("hang-the-analysis-disc") || !copy("cut-tables") || !copy("lying-title-table") ||
            !copy("overwritten-title-set"))
            return false;
        bool ok = true;
        for (const char* ext : {"IFO", "BUP"}) {
            const std::string e(ext);
            // The disc's table cut off in its first sector.
            fs::resize_file(s_dir->File("cut-tables/VIDEO_TS/VIDEO_TS." + e), 100);
            // The title table (its sector named at byte 0xC4) claims 65535 titles and more bytes
            // than the file holds: libdvdread corrupts its own heap on it and the process aborts,
            // which in the application's process would take the window with it.
            ok = ok && overwrite("lying-title-table/VIDEO_TS/VIDEO_TS." + e, 2048, 2048, '\xff');
            // The title set's tables, header and all, overwritten.
            ok = ok && overwrite("overwritten-title-set/VIDEO_TS/VTS_01_0." + e, 0, 12288, '\x5a');
        }
        return ok;
    }

    // Adds the DVDs and the files, waits for their analysis and gives the folders of the DVDs
    // that were refused, with their codes.
    static std::vector<std::pair<std::string, Proc::TranscodingErrors>> AddDvdsAndWait(
        TranscoderModel& model, const std::vector<std::string>& dvds, const std::vector<std::string>& files)
    {
        std::mutex mutex;
        std::vector<std::pair<std::string, Proc::TranscodingErrors>> refused;
        for (const auto& dvd : dvds)
            model.AddDVD(P(dvd), ioPath(s_dir->File("out")), {}, [&](const ioPath& folder, Proc::TranscodingErrors code) {
                std::lock_guard<std::mutex> lock(mutex);
                refused.emplace_back(folder.filename().utf8string(), code);
            });
        AddAndWait(model, files);
        std::lock_guard<std::mutex> lock(mutex);
        std::sort(refused.begin(), refused.end());
        return refused;
    }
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
};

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

TEST_F(AnalysisIsolationTest, ADvdWhoseTablesAreDamagedIsRefusedAndTheOthersAreAnalysed)
{
    for (unsigned helpers : {1u, 3u}) {
        SCOPED_TRACE(helpers);
        Brenic::Test::LogCapture warnings(google::GLOG_WARNING);
        TranscoderModel model(helpers);
        const auto refused = AddDvdsAndWait(model, {"cut-tables", "disc", "lying-title-table", "overwritten-title-set"},
                                            {"clip.mp4", "picture.png"});
        const std::vector<std::pair<std::string, Proc::TranscodingErrors>> expected = {
            {"cut-tables", Proc::TE_DVD_OPEN_FAILED},
            {"lying-title-table", Proc::TE_DVD_OPEN_FAILED},
            {"overwritten-title-set", Proc::TE_DVD_OPEN_FAILED}};
        EXPECT_EQ(refused, expected);
        for (const auto& r : expected)
            EXPECT_TRUE(warnings.Has("Cannot open the DVD in " + P(r.first).utf8string())) << r.first;
        // The sound DVD and the files, whatever order the helpers finished in.
        ASSERT_EQ(model.GetItemCount(), 3u);
        int dvds = 0;
        for (const auto& uid : model.GetItemUids()) {
            const auto item = model.GetItem(uid);
            EXPECT_EQ(item.GetStatus(), Item::STATUS_READY) << item.GetSourcePath().utf8string();
            if (item.IsDVD()) {
                ++dvds;
                EXPECT_EQ(item.GetSourcePath(), ioPath(s_dir->Path() / "disc" / "VIDEO_TS"));
                EXPECT_NEAR(model.GetMediaDuration(uid) / 1e6, 1.0, 0.1);
            }
        }
        EXPECT_EQ(dvds, 1);
    }
}

TEST_F(AnalysisIsolationTest, AHelperThatCrashesOrHangsOnADvdCostsOnlyThatDvd)
{
    Brenic::Test::LogCapture warnings(google::GLOG_WARNING);
    TranscoderModel model(1);
    // The DVD and the file after the crash need the restarted helper.
    auto refused = AddDvdsAndWait(model, {"crash-the-analysis-disc", "disc"}, {"clip.mp4"});
    const std::vector<std::pair<std::string, Proc::TranscodingErrors>> crashed = {
        {"crash-the-analysis-disc", Proc::TE_DVD_OPEN_FAILED}};
    EXPECT_EQ(refused, crashed);
    EXPECT_TRUE(warnings.Has("Cannot open the DVD in " + P("crash-the-analysis-disc").utf8string(), "crashed"));
    // A short limit only for the DVD that never ends.
    model.SetAnalysisTimeout(std::chrono::milliseconds(300));
    refused = AddDvdsAndWait(model, {"hang-the-analysis-disc"}, {});
    model.SetAnalysisTimeout(std::chrono::seconds(60));
    const std::vector<std::pair<std::string, Proc::TranscodingErrors>> hung = {
        {"hang-the-analysis-disc", Proc::TE_DVD_OPEN_FAILED}};
    EXPECT_EQ(refused, hung);
    EXPECT_TRUE(warnings.Has("Cannot open the DVD in " + P("hang-the-analysis-disc").utf8string(), "longer"));
    EXPECT_TRUE(AddDvdsAndWait(model, {"disc"}, {"picture.png"}).empty());

    ASSERT_EQ(model.GetItemCount(), 4u);
    const auto uids = model.GetItemUids();
    for (const auto& uid : uids)
        EXPECT_EQ(model.GetItem(uid).GetStatus(), Item::STATUS_READY);
    EXPECT_EQ(std::count_if(uids.begin(), uids.end(), [&](const std::string& uid) { return model.GetItem(uid).IsDVD(); }),
              2);
}

// libdvdread prints a notice for every disc it opens; however many DVDs one helper reads, its
// answers stay readable (a notice on the helper's standard output landed inside a later reply and
// the application refused a sound disc), and the notices reach our log.
TEST_F(AnalysisIsolationTest, OneHelperReadsManyDvdsAndLibdvdreadsNoticesReachTheLog)
{
    Brenic::Test::LogCapture warnings(google::GLOG_WARNING);
    AnalysisHelper helper(AnalysisHelperPool::DefaultProgram(), std::chrono::seconds(60));
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE(i);
        Media::DvdInfo dvd;
        Media::ProbeResult mainTitle;
        std::string error;
        ASSERT_TRUE(helper.ProbeDvd(P("disc"), {}, dvd, mainTitle, error)) << error;
        EXPECT_EQ(mainTitle.outcome, Media::ProbeOutcome::OK) << mainTitle.reason;
    }
    EXPECT_TRUE(warnings.Has("libdvdread: ")) << "libdvdread's notices are not in the log";
}

// A helper that sends a reply swollen far beyond what an answer needs (a hundred thousand values)
// costs that file: the reply is refused, the helper starts again and the next file is analysed.
TEST_F(AnalysisIsolationTest, ASwollenReplyIsRefusedAndCostsOnlyItsFile)
{
    Brenic::Test::LogCapture warnings(google::GLOG_WARNING);
    TranscoderModel model(1);
    const auto uids = AddAndWait(model, {"flood-the-analysis.mp4", "clip.mp4"});
    ASSERT_EQ(uids.size(), 2u);
    const auto flooded = model.GetItem(uids[0]);
    EXPECT_EQ(flooded.GetStatus(), Item::STATUS_CANNOT_OPEN);
    EXPECT_TRUE(warnings.Has("no readable answer"));
    EXPECT_EQ(model.GetItem(uids[1]).GetStatus(), Item::STATUS_READY);
}
