// The mutated-file sweep: clips of the common kinds, each damaged a dozen ways (bytes overwritten at
// random places, with a fixed seed so that every run reads the same files), go through the
// analysis helper one after another, and those it reads through the conversion worker too. Whatever
// each file becomes (analysed, damaged, cannot open, converted or failed), neither helper crashes or
// hangs on it.
#include "../conversion/ConversionTestSupport.h"

#include "engine/AnalysisHelper.h"
#include "engine/AnalysisHelperPool.h"
#include "support/ClipSuite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

using namespace Brenic;

namespace {

class MutatedFilesTest : public Test::ClipSuite<MutatedFilesTest> {
public:
    static bool MakeClips(const TestClips::Folder& d)
    {
        return d.MakeClip("clip.mp4", 1, "-c:v libx264 -pix_fmt yuv420p -c:a aac") &&
               d.MakeClip("clip.mkv", 1, "-c:v libx264 -pix_fmt yuv420p -c:a libvorbis") &&
               d.MakeClip("clip.mpg", 1, "-c:v mpeg2video -c:a mp2") &&
               d.MakeClip("clip.ts", 1, "-c:v mpeg2video -ac 2 -c:a mp2") &&
               d.MakeClip("clip.webm", 1, "-c:v libvpx -b:v 200k -c:a libopus") &&
               TestClips::Ffmpeg("-f lavfi -i sine=duration=1 -c:a libmp3lame " + d.Quoted("clip.mp3"));
    }
};

// The clip with bytes overwritten at random places: from a few bytes to a few hundred, spread or in
// one run.
std::string Mutated(std::string bytes, std::mt19937& random)
{
    const size_t count = size_t(1) << (random() % 9);
    const bool run = random() % 2 == 0;
    size_t at = random() % bytes.size();
    for (size_t k = 0; k < count; ++k) {
        bytes[at] = char(random() & 0xFF);
        at = run ? (at + 1) % bytes.size() : random() % bytes.size();
    }
    return bytes;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(MutatedFilesTest, NoMutatedFileCrashesOrHangsTheAnalysis)
{
    std::mt19937 random(31);
    AnalysisHelper helper(AnalysisHelperPool::DefaultProgram(), std::chrono::seconds(60));
    int analysed = 0;
    for (const char* clip : {"clip.mp4", "clip.mkv", "clip.mpg", "clip.ts", "clip.webm", "clip.mp3"}) {
        const std::string original = ReadAll(File(clip));
        ASSERT_GT(original.size(), 1000u) << clip;
        for (int i = 0; i < 12; ++i) {
            const std::string bytes = Mutated(original, random);
            const std::string name = "mutated-" + std::to_string(i) + "-" + clip;
            std::ofstream(File(name), std::ios::binary) << bytes;
            SCOPED_TRACE(name);
            const Media::ProbeResult result = helper.ProbeMedia(P(name), {});
            EXPECT_EQ(result.reason.find("crashed"), std::string::npos) << result.reason;
            EXPECT_EQ(result.reason.find("longer than"), std::string::npos) << result.reason;
            if (result.outcome == Media::ProbeOutcome::OK)
                ++analysed;
        }
    }
    // Most damage leaves a readable file: the sweep read real media, not only refusals.
    EXPECT_GT(analysed, 20);
}

TEST_F(MutatedFilesTest, NoMutatedFileThatTheAnalysisReadsCrashesOrHangsTheWorker)
{
    ConversionTest::EnsureCoreApplication();
    std::mt19937 random(3131);
    AnalysisHelper helper(AnalysisHelperPool::DefaultProgram(), std::chrono::seconds(60));
    int converted = 0, tried = 0;
    for (const char* clip : {"clip.mp4", "clip.mkv", "clip.mpg", "clip.ts", "clip.webm", "clip.mp3"}) {
        const std::string original = ReadAll(File(clip));
        for (int i = 0; i < 6; ++i) {
            const std::string name = "worker-" + std::to_string(i) + "-" + clip;
            std::ofstream(File(name), std::ios::binary) << Mutated(original, random);
            SCOPED_TRACE(name);
            // Only what the list would offer for conversion: a file the analysis read.
            const Media::ProbeResult probed = helper.ProbeMedia(P(name), {});
            if (probed.outcome != Media::ProbeOutcome::OK)
                continue;
            Media::ConversionJob job;
            Media::ConversionInput input;
            input.path = P(name);
            const auto videos = probed.info->GetStreamsOfType(ClientAPI::MEDIA_TYPE_VIDEO);
            const auto audios = probed.info->GetStreamsOfType(ClientAPI::MEDIA_TYPE_AUDIO);
            input.videoStream = videos.empty() ? -1 : videos.front()->GetIndex();
            if (!audios.empty())
                input.audioStreams.push_back(audios.front()->GetIndex());
            job.inputs.push_back(input);
            job.settings = ConversionTest::Mp4Settings();
            job.settings.video.enabled = input.videoStream >= 0;
            job.outputPath = P(name + ".mp4");
            job.temporaryOutputPath = job.outputPath;
            ++tried;
            const ConversionTest::WorkerResult r =
                ConversionTest::RunWorker(job, QString::fromStdString(File(name + ".job")));
            EXPECT_FALSE(r.crashed) << r.errors;
            EXPECT_NE(r.exitCode, -1) << "the worker did not end";
            if (r.exitCode == 0)
                ++converted;
        }
    }
    RecordProperty("converted", converted);
    RecordProperty("tried", tried);
    // The sweep converted real media, not only refusals.
    EXPECT_GT(tried, 10);
    EXPECT_GT(converted, 5);
}
