#include "engine/ConversionJobLoad.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <fstream>
#include <sched.h>
#include <string>
#include <thread>

namespace Brenic {

namespace {

// What a worker holds beside its pictures: the program, FFmpeg's libraries, sound buffers.
const int64_t kWorkerBaseMemory = 48LL << 20;
// Cores a multi-threaded video encoder keeps busy. It starts many threads (x264 one and a half
// per core), but its lookahead and the worker's own loop (reading, decoding, scaling, the sound,
// writing) run on one thread each, so one job keeps only a few cores busy at any picture size:
// x264 "medium" alone on 15 cores used 2.9-3.2 of them at 720p and 3.4 at 1080p, less while it
// decodes a heavy input. So the estimate grows slowly with the picture, and stays a little below
// what a job uses at its best so that the jobs side by side keep every core busy through their
// serial stretches: two cores, one more per two million pixels (720p 2, 1080p 3, 2160p 6).
const int64_t kVideoBaseCores = 2;
const int64_t kPixelsPerExtraCore = 2000000;
// Frames a multi-threaded video encoder and its decoder keep in flight, in bytes per pixel.
const int64_t kBytesPerPixelInFlight = 1 + 64 * 3 / 2;
// How far multi-threaded jobs side by side may exceed the cores by their estimates. Each keeps its
// estimate busy on average, more when the others leave cores idle, less in its serial stretches;
// the kernel time-slices their threads, so more of them at once fill each other's gaps, where a
// job held back waits for the end of a running one and leaves the cores of the run's last jobs
// idle. Eight 720p H.264 jobs on eight cores: all at once took 27.1-27.4 s, four at a time
// 28.4 s. Twice the cores lets as many such jobs run as cores (720p, estimated at 2), fewer of
// larger pictures. A single-threaded job gains nothing from sharing a core.
const int kMultiThreadedCoreShare = 2;
// Share of the free memory that the jobs of a run may take together.
const double kMemoryShare = 0.75;

bool EncodesOnSeveralThreads(const std::string& name)
{
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    return codec &&
           (codec->capabilities & (AV_CODEC_CAP_FRAME_THREADS | AV_CODEC_CAP_SLICE_THREADS | AV_CODEC_CAP_OTHER_THREADS));
}

} // namespace

ConversionJobLoad ConversionJobLoad::Estimate(const Media::ConversionJob& job, int width, int height, bool rapidcopy,
                                              int machineCores)
{
    ConversionJobLoad load;
    load.memory = kWorkerBaseMemory;
    const Media::VideoOutputSettings& video = job.settings.video;
    const bool picture = !rapidcopy && video.enabled && !video.encoder.empty() && width > 0 && height > 0;
    if (!picture)
        return load;  // sound, or packets copied: one decoder and one encoder on one core
    const int64_t pixels = int64_t(width) * height;
    if (job.settings.singleImage || !EncodesOnSeveralThreads(video.encoder)) {
        load.memory += pixels * 16;
        return load;
    }
    load.cores = int(std::clamp<int64_t>(kVideoBaseCores + pixels / kPixelsPerExtraCore, 1, std::max(machineCores, 1)));
    load.memory += pixels * kBytesPerPixelInFlight;
    load.multiThreaded = true;
    return load;
}

bool ConversionJobLoad::FitsBeside(const std::vector<ConversionJobLoad>& running, const MachineCapacity& machine) const
{
    if (running.empty())
        return true;
    const int cores = std::max(machine.cores, 1);
    if (int(running.size()) >= cores)
        return false;
    int busy = 0;
    int64_t total = memory;
    for (const ConversionJobLoad& r : running) {
        busy += r.cores;
        total += r.memory;
    }
    if (busy >= (multiThreaded ? kMultiThreadedCoreShare * cores : cores))
        return false;
    return machine.availableMemory <= 0 || double(total) <= kMemoryShare * double(machine.availableMemory);
}

MachineCapacity MachineCapacity::Current()
{
    MachineCapacity machine;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0)
        machine.cores = std::max(1, CPU_COUNT(&set));
    else
        machine.cores = std::max(1u, std::thread::hardware_concurrency());
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    int64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value) {
        std::getline(meminfo, unit);
        if (key == "MemAvailable:") {
            machine.availableMemory = value * 1024;
            break;
        }
    }
    return machine;
}

} // namespace Brenic
