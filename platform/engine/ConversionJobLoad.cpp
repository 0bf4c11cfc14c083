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
// Pixels of a frame that one core of a multi-threaded video encoder keeps up with: a 720p
// picture keeps about six cores of x264 busy, a 1080p picture most of the machine.
const int64_t kPixelsPerCore = 150000;
// Frames a multi-threaded video encoder and its decoder keep in flight, in bytes per pixel.
const int64_t kBytesPerPixelInFlight = 1 + 64 * 3 / 2;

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
    load.cores = int(std::clamp<int64_t>((pixels + kPixelsPerCore - 1) / kPixelsPerCore, 2, std::max(machineCores, 1)));
    load.memory += pixels * kBytesPerPixelInFlight;
    return load;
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
