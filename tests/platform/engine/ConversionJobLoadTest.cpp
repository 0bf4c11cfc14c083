// How much of the machine a conversion job keeps busy, and which jobs a run may start side by side.
#include "engine/ConversionJobLoad.h"

#include <gtest/gtest.h>

using namespace Brenic;

namespace {

Media::ConversionJob VideoJob(const std::string& encoder)
{
    Media::ConversionJob job;
    job.settings.video.encoder = encoder;
    job.settings.audio.encoder = "aac";
    return job;
}

Media::ConversionJob SoundJob()
{
    Media::ConversionJob job;
    job.settings.video.enabled = false;
    job.settings.audio.encoder = "libmp3lame";
    return job;
}

std::vector<ConversionJobLoad> Times(int n, const ConversionJobLoad& load)
{
    return std::vector<ConversionJobLoad>(size_t(n), load);
}

const int64_t MiB = 1 << 20;

} // namespace

TEST(ConversionJobLoad, EstimatesTheCoresAndTheThreadsOfEachKindOfJob)
{
    struct Case {
        const char* what;
        Media::ConversionJob job;
        int width, height;
        bool rapidcopy;
        int cores;
        bool multiThreaded;
    } cases[] = {
        {"sound", SoundJob(), 0, 0, false, 1, false},
        {"packet copy of a picture", VideoJob("libx264"), 1280, 720, true, 1, false},
        {"single-threaded picture encoder", VideoJob("gif"), 1280, 720, false, 1, false},
        {"H.264 720p", VideoJob("libx264"), 1280, 720, false, 2, true},
        {"H.264 1080p", VideoJob("libx264"), 1920, 1080, false, 3, true},
        {"H.264 2160p", VideoJob("libx264"), 3840, 2160, false, 6, true},
    };
    for (const Case& c : cases) {
        const ConversionJobLoad load = ConversionJobLoad::Estimate(c.job, c.width, c.height, c.rapidcopy, 15);
        EXPECT_EQ(load.cores, c.cores) << c.what;
        EXPECT_EQ(load.multiThreaded, c.multiThreaded) << c.what;
        EXPECT_GT(load.memory, 0) << c.what;
    }
    // The estimate never exceeds the machine.
    EXPECT_EQ(ConversionJobLoad::Estimate(VideoJob("libx264"), 3840, 2160, false, 4).cores, 4);
}

TEST(ConversionJobLoad, JobsStartSideBySideByTheirCoresAndMemory)
{
    const MachineCapacity fifteen{15, 20000 * MiB};
    const ConversionJobLoad sound{1, 48 * MiB, false};
    const ConversionJobLoad video720{2, 137 * MiB, true};
    const ConversionJobLoad video1080{3, 250 * MiB, true};
    struct Case {
        const char* what;
        std::vector<ConversionJobLoad> running;
        ConversionJobLoad next;
        MachineCapacity machine;
        bool fits;
    } cases[] = {
        {"the first job, however large", {}, {15, 100000 * MiB, true}, fifteen, true},
        {"a song while a core is idle", Times(14, sound), sound, fifteen, true},
        {"a song on a full machine", Times(15, sound), sound, fifteen, false},
        // Multi-threaded encoders share the cores by time slices, up to twice the cores...
        {"the eighth 720p clip", Times(7, video720), video720, fifteen, true},
        {"the fifteenth 720p clip", Times(14, video720), video720, fifteen, true},
        {"the tenth 1080p clip", Times(9, video1080), video1080, fifteen, true},
        {"the eleventh 1080p clip", Times(10, video1080), video1080, fifteen, false},
        // ...but never more workers than cores,
        {"a sixteenth worker", Times(15, {1, 48 * MiB, true}), {1, 48 * MiB, true}, fifteen, false},
        // and a single-threaded job does not squeeze in among them.
        {"a song beside eight 720p clips", Times(8, video720), sound, fifteen, false},
        {"a 720p clip beside fourteen songs", Times(14, sound), video720, fifteen, true},
        // On eight cores all eight 720p clips run at once, not four and then four.
        {"the eighth 720p clip on eight cores", Times(7, video720), video720, {8, 20000 * MiB}, true},
        {"a second job on one core", Times(1, video720), video720, {1, 20000 * MiB}, false},
        // Memory: the jobs together keep within three quarters of the free memory.
        {"a job beyond the memory", Times(1, {2, 8000 * MiB, true}), {2, 8000 * MiB, true}, fifteen, false},
        {"a job within the memory", Times(1, {2, 7000 * MiB, true}), {2, 7000 * MiB, true}, fifteen, true},
        {"memory unknown", Times(1, {2, 8000 * MiB, true}), {2, 8000 * MiB, true}, {15, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.next.FitsBeside(c.running, c.machine), c.fits) << c.what;
}
