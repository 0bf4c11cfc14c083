// Analysis speed of the item model against the ffmpeg programs doing the same work: 60 distinct
// generated files of six kinds, each with its own picture, tone, size and length; the model (its
// helper processes started afresh each run) against, file by file, ffprobe for the container and
// streams plus ffmpeg for one thumbnail, run as many at a time as the model analyses and decoding
// with one thread as the helpers do. Paired runs in alternating order; prints each side's median,
// minimum and maximum and the median ratio with its range; the baseline's ffmpeg run also measures
// the sound's peak over the opening seconds (volumedetect), as the helpers do. Then the model's memory with 1,000 items.
#include "engine/TranscoderModel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

using namespace Brenic;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int RUNS = 7;
constexpr int VARIANTS = 10;  // distinct files of each kind
constexpr int ITEMS = 1000;
constexpr int LEVEL_SECONDS = 5;  // the opening seconds whose sound level the helpers measure

struct Clip {
    fs::path path;
    double seconds;
};

bool Shell(const std::string& cmd)
{
    return std::system(cmd.c_str()) == 0;
}

// Runs a program with its arguments (no shell), output discarded; true on exit code 0.
bool Run(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Distinct clips of several kinds, sizes and lengths, as a user's folder holds them: each file has
// its own picture source, tone, frame size and length.
bool MakeFiles(const fs::path& dir, std::vector<Clip>& clips)
{
    struct Kind {
        const char* ext;
        const char* codecs;
        int width, height;
        double seconds;  // the longest of the kind; the variants run from a tenth of it up
    };
    const Kind kinds[] = {
        {"mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac", 320, 240, 8},
        {"mkv", "-c:v mpeg4 -pix_fmt yuv420p -c:a libmp3lame", 640, 360, 20},
        {"mov", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac", 1280, 720, 30},
        {"avi", "-c:v mpeg4 -pix_fmt yuv420p -c:a libmp3lame", 320, 240, 60},
        {"webm", "-c:v libvpx -deadline realtime -cpu-used 8 -b:v 500k -pix_fmt yuv420p -c:a libopus", 640, 360, 10},
        {"mp3", "-vn -c:a libmp3lame", 320, 240, 240},
    };
    const char* pictures[] = {"testsrc", "testsrc2", "smptebars", "smptehdbars", "rgbtestsrc",
                              "yuvtestsrc", "pal75bars", "pal100bars", "testsrc", "testsrc2"};
    for (const Kind& kind : kinds) {
        for (int v = 0; v < VARIANTS; ++v) {
            const double seconds = kind.seconds * (0.1 + 0.9 * v / (VARIANTS - 1));
            // Sizes from half to the full size, even numbers.
            const int w = (kind.width * (2 + v % 3) / 4) & ~1, h = (kind.height * (2 + v % 3) / 4) & ~1;
            const fs::path file = dir / ("file" + std::to_string(clips.size()) + "." + kind.ext);
            const std::string d = std::to_string(seconds);
            const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i " + std::string(pictures[v]) + "=size=" +
                                    std::to_string(w) + "x" + std::to_string(h) + ":rate=" + std::to_string(20 + v) +
                                    ":duration=" + d + " -f lavfi -i sine=frequency=" + std::to_string(220 + 110 * v) +
                                    ":duration=" + d + " " + kind.codecs + " -shortest '" + file.string() + "'";
            if (!Shell(cmd))
                return false;
            clips.push_back({file, seconds});
        }
    }
    return true;
}

// The same facts and a thumbnail from the ffmpeg programs, `threads` files at a time.
double BaselineRun(const std::vector<Clip>& clips, unsigned threads, int& failures)
{
    std::atomic<size_t> next{0};
    std::atomic<int> failed{0};
    const auto start = Clock::now();
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            for (size_t i; (i = next++) < clips.size();) {
                const std::string file = clips[i].path.string();
                bool ok = Run({"ffprobe", "-v", "error", "-show_format", "-show_streams", file});
                // One ffmpeg run, one decoding thread, as the helpers work: the thumbnail from a
                // tenth into the file (audio-only files have no picture to take) and the sound's
                // peak over its opening seconds.
                std::vector<std::string> ffmpeg{"ffmpeg", "-nostdin", "-v", "error", "-threads", "1", "-filter_threads", "1"};
                const bool picture = clips[i].path.extension() != ".mp3";
                if (picture)
                    ffmpeg.insert(ffmpeg.end(), {"-ss", std::to_string(clips[i].seconds * 0.1), "-threads", "1", "-i", file});
                ffmpeg.insert(ffmpeg.end(), {"-t", std::to_string(LEVEL_SECONDS), "-threads", "1", "-i", file});
                if (picture)
                    ffmpeg.insert(ffmpeg.end(), {"-map", "0:v:0", "-frames:v", "1", "-vf",
                                                 "scale=146:105:force_original_aspect_ratio=decrease", "-pix_fmt", "rgba",
                                                 "-f", "rawvideo", "-y", "/dev/null"});
                ffmpeg.insert(ffmpeg.end(), {"-map", picture ? "1:a:0" : "0:a:0", "-af", "volumedetect", "-f", "null", "-"});
                ok = Run(ffmpeg) && ok;
                if (!ok)
                    ++failed;
            }
        });
    for (auto& t : pool)
        t.join();
    failures = failed;
    return Seconds(start);
}

double ModelRun(const PathList& files, const fs::path& out, unsigned threads, size_t& ready)
{
    const auto start = Clock::now();
    TranscoderModel model(threads);
    model.AddListItems(files, ioPath(out), {});
    model.WaitForAnalysis();
    const double seconds = Seconds(start);
    ready = 0;
    for (const auto& uid : model.GetItemUids())
        ready += model.GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_READY;
    return seconds;
}

struct Spread {
    double median, min, max;
};

Spread Of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v[v.size() / 2], v.front(), v.back()};
}

} // namespace

int main()
{
    if (!Shell("ffmpeg -version >/dev/null 2>&1") || !Shell("ffprobe -version >/dev/null 2>&1")) {
        std::cerr << "the ffmpeg and ffprobe programs are needed\n";
        return 2;
    }
    std::string tmpl = (fs::temp_directory_path() / "reelsmith-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::cerr << "cannot make a temporary folder\n";
        return 2;
    }
    const fs::path dir(tmpl);
    std::vector<Clip> clips;
    if (!MakeFiles(dir, clips)) {
        std::cerr << "cannot generate the clips\n";
        fs::remove_all(dir);
        return 2;
    }
    PathList files;
    uintmax_t bytes = 0;
    for (const auto& c : clips) {
        files.emplace_back(c.path);
        bytes += fs::file_size(c.path);
    }
    // Warm the page cache for both sides.
    Shell("cat '" + dir.string() + "'/file* >/dev/null");

    const unsigned threads = TranscoderModel::DefaultAnalysisThreads();
    std::vector<double> base, model, ratio;
    size_t ready = 0;
    int failures = 0;
    for (int run = 0; run < RUNS; ++run) {
        // Alternating order, so that neither side always runs on a machine the other warmed.
        double b, m;
        if (run % 2) {
            m = ModelRun(files, dir / "out", threads, ready);
            b = BaselineRun(clips, threads, failures);
        } else {
            b = BaselineRun(clips, threads, failures);
            m = ModelRun(files, dir / "out", threads, ready);
        }
        base.push_back(b);
        model.push_back(m);
        ratio.push_back(b / m);
    }
    const Spread sb = Of(base), sm = Of(model), sr = Of(ratio);
    std::printf("%zu distinct files (%.1f MiB; 0.8 s to 240 s; 160x120 to 1280x720; mp4 mkv mov avi webm mp3), "
                "%u at a time, one decoding thread each, %d paired runs\n",
                files.size(), bytes / 1048576.0, threads, RUNS);
    std::printf("model analysed %zu of %zu (streams, thumbnail, sound level); ffmpeg programs failed on %d\n",
                ready, files.size(), failures);
    std::printf("ffprobe + ffmpeg thumbnail + level:   median %.3f s (min %.3f, max %.3f)\n", sb.median, sb.min, sb.max);
    std::printf("model in its helpers:                 median %.3f s (min %.3f, max %.3f)\n", sm.median, sm.min, sm.max);
    std::printf("speed-up (paired):                    median %.1fx (min %.1fx, max %.1fx), goal >= 5x: %s\n",
                sr.median, sr.min, sr.max, sr.median >= 5.0 ? "met" : "NOT met");

    {
        const long before = ResidentKiB();
        TranscoderModel m;
        PathList many;
        for (int i = 0; i < ITEMS; ++i)
            many.push_back(files[size_t(i) % files.size()]);
        m.AddListItems(many, ioPath(dir / "out"), {});
        const long added = ResidentKiB();
        m.WaitForAnalysis();
        const long analysed = ResidentKiB();
        std::printf("memory with %d items: %.1f MiB just added, %.1f MiB analysed (%.1f KiB per item)\n", ITEMS,
                    (added - before) / 1024.0, (analysed - before) / 1024.0, double(analysed - before) / ITEMS);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return sr.median >= 5.0 ? 0 : 1;
}
