// The conversion journal: what an ended process recorded and did not strike out is removed at the
// next start, and nothing else: not what it struck out, not what a live process recorded, not a
// path that no longer holds what was recorded there.
#include "engine/ConversionJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace Brenic;
namespace fs = std::filesystem;
using Kind = ConversionJournal::Kind;

namespace {

class ConversionJournalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "reelsmith-journal-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        journals = root / "journal";
        fs::create_directories(root / "out");
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static void Touch(const fs::path& p) { std::ofstream(p) << "data"; }
    size_t JournalFiles() const
    {
        size_t n = 0;
        std::error_code ec;
        for (auto it = fs::directory_iterator(journals, ec); !ec && it != fs::directory_iterator(); ++it)
            ++n;
        return n;
    }

    // Runs the recording in a process that then ends without cleaning up, as a killed one does.
    void RecordInEndedProcess(const std::function<void(ConversionJournal&)>& record)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto* journal = new ConversionJournal(ioPath(journals));  // never destroyed
            record(*journal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    fs::path root;
    fs::path journals;
};

} // namespace

TEST_F(ConversionJournalTest, TheNextStartRemovesWhatAnEndedProcessLeftAndNothingElse)
{
    const fs::path left = root / "out" / ".clip.part-a1.mp4";
    const fs::path spaced = root / "out" / ".my clip\n100%.part-b2.mkv";
    const fs::path folder = root / "reelsmith-job-c3";
    const fs::path renamed = root / "out" / ".done.part-d4.mp4";  // struck out: became the output
    const fs::path neighbour = root / "out" / ".other.part-e5.mp4";  // never recorded
    const fs::path nowAFolder = root / "out" / ".was.part-f6.mp4";
    const fs::path foreignName = root / "out" / "clip.mp4";
    RecordInEndedProcess([&](ConversionJournal& j) {
        j.Record(Kind::TemporaryOutput, left);
        Touch(left);
        j.Record(Kind::TemporaryOutput, spaced);
        Touch(spaced);
        j.Record(Kind::JobFolder, folder);
        fs::create_directories(folder);
        Touch(folder / "job.json");
        j.Record(Kind::TemporaryOutput, renamed);
        Touch(renamed);
        j.Forget(renamed);
        j.Record(Kind::TemporaryOutput, nowAFolder);
        j.Record(Kind::TemporaryOutput, foreignName);
    });
    Touch(neighbour);
    fs::create_directories(nowAFolder);  // something else took the recorded name meanwhile
    Touch(foreignName);
    ASSERT_TRUE(fs::exists(left) && fs::exists(spaced) && fs::exists(folder));
    ASSERT_EQ(JournalFiles(), 1u);

    ConversionJournal::RemoveLeftovers(ioPath(journals));
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(spaced));
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(renamed));
    EXPECT_TRUE(fs::exists(neighbour));
    EXPECT_TRUE(fs::is_directory(nowAFolder));
    EXPECT_TRUE(fs::exists(foreignName));
    EXPECT_EQ(JournalFiles(), 0u);
}

TEST_F(ConversionJournalTest, ARunningProcesssJournalIsLeftAlone)
{
    const fs::path output = root / "out" / ".live.part-a1.mp4";
    {
        ConversionJournal live{ioPath(journals)};
        ASSERT_FALSE(live.GetFile().empty());
        live.Record(Kind::TemporaryOutput, output);
        Touch(output);
        // Another instance starting meanwhile sweeps the folder.
        ConversionJournal other{ioPath(journals)};
        EXPECT_TRUE(fs::exists(output));
        EXPECT_TRUE(fs::exists(live.GetFile().native()));
        EXPECT_EQ(JournalFiles(), 2u);
    }
    // Both ended cleanly: their journals went, what they did not strike out stays for the next start.
    EXPECT_EQ(JournalFiles(), 0u);
    EXPECT_TRUE(fs::exists(output));
}

// Only the names the runner makes are removed: ".<name>.part-<tag><extension>" or ".<tag>.part"
// for a temporary output, "reelsmith-job-<tag>" for a job folder, the tag a random number in base
// 36; a recorded path whose name merely looks like one (a user's file, a damaged journal) stays.
TEST_F(ConversionJournalTest, OnlyTheNamesTheRunnerMakesAreTakenForLeftovers)
{
    const struct {
        const char* name;
        bool output;
        bool folder;
    } cases[] = {
        {".clip.part-1z141z3.mp4", true, false},
        {".clip.part-0", true, false},
        {".my clip\n100%.part-b2.mkv", true, false},
        {"..part-k9.webm", true, false},
        {".x4.part", true, false},
        {"reelsmith-job-3w5e11264sgsf", false, true},
        {"reelsmith-job-0", false, true},
        {".notes.part-of-my-week.txt", false, false},
        {".clip.part-a1.mp4.bak", false, false},
        {".clip.part-A1.mp4", false, false},
        {".clip.part-12345678.mp4", false, false},
        {".clip.parts.mp4", false, false},
        {".clip.part-.mp4", false, false},
        {".part", false, false},
        {"clip.part-a1.mp4", false, false},
        {"reelsmith-job-", false, false},
        {"reelsmith-job-my-photos", false, false},
        {"reelsmith-job-3w5e11264sgsf0", false, false},
        {"reelsmith-jobs", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ConversionJournal::IsTemporaryOutputName(c.name), c.output);
        EXPECT_EQ(ConversionJournal::IsJobFolderName(c.name), c.folder);
    }

    // Through the sweep: recorded, but not a name of ours.
    const fs::path notes = root / "out" / ".notes.part-of-my-week.txt";
    const fs::path photos = root / "reelsmith-job-my-photos";
    RecordInEndedProcess([&](ConversionJournal& j) {
        j.Record(Kind::TemporaryOutput, notes);
        j.Record(Kind::JobFolder, photos);
    });
    Touch(notes);
    fs::create_directories(photos);
    Touch(photos / "holiday.jpg");
    ConversionJournal::RemoveLeftovers(ioPath(journals));
    EXPECT_TRUE(fs::exists(notes));
    EXPECT_TRUE(fs::exists(photos / "holiday.jpg"));
}
