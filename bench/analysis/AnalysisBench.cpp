// Analysis speed and memory of the item model: 200 small generated files analysed by the model
// against ffprobe run on them one after another, and the model's memory with 1,000 items.
#include "engine/TranscoderModel.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

using namespace Brenic;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int FILES = 200;
constexpr int ITEMS = 1000;

bool Run(const std::string& cmd)
{
    return std::system(cmd.c_str()) == 0;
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

// Small clips of a few kinds, as a user's folder would hold them.
bool MakeFiles(const fs::path& dir, PathList& files)
{
    const char* kinds[][2] = {
        {"mp4", "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac"},
        {"mkv", "-c:v mpeg4 -c:a libmp3lame"},
        {"mov", "-c:v mpeg4 -c:a aac"},
        {"avi", "-c:v mpeg4 -c:a libmp3lame"},
    };
    const std::string seed = (dir / "seed").string();
    for (int k = 0; k < 4; ++k) {
        const std::string out = seed + "." + kinds[k][0];
        const std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i testsrc=size=320x240:rate=25:duration=2 "
                                "-f lavfi -i sine=duration=2 " + std::string(kinds[k][1]) + " -shortest '" + out + "'";
        if (!Run(cmd))
            return false;
    }
    for (int i = 0; i < FILES; ++i) {
        const char* ext = kinds[i % 4][0];
        const fs::path file = dir / ("file" + std::to_string(i) + "." + ext);
        fs::copy_file(seed + "." + ext, file, fs::copy_options::overwrite_existing);
        files.emplace_back(file);
    }
    return true;
}

} // namespace

int main()
{
    if (!Run("ffmpeg -version >/dev/null 2>&1") || !Run("ffprobe -version >/dev/null 2>&1")) {
        std::cerr << "the ffmpeg and ffprobe programs are needed\n";
        return 2;
    }
    std::string tmpl = (fs::temp_directory_path() / "reelsmith-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::cerr << "cannot make a temporary folder\n";
        return 2;
    }
    const fs::path dir(tmpl);
    PathList files;
    if (!MakeFiles(dir, files)) {
        std::cerr << "cannot generate the clips\n";
        fs::remove_all(dir);
        return 2;
    }

    // Warm the page cache for both sides.
    for (const auto& f : files)
        Run("cat '" + f.utf8string() + "' >/dev/null");

    auto start = Clock::now();
    for (const auto& f : files)
        Run("ffprobe -v error -show_format -show_streams '" + f.utf8string() + "' >/dev/null");
    const double ffprobe = Seconds(start);

    double model = 0;
    {
        TranscoderModel m;
        start = Clock::now();
        m.AddListItems(files, ioPath(dir / "out"), {});
        m.WaitForAnalysis();
        model = Seconds(start);
        size_t ready = 0;
        for (const auto& uid : m.GetItemUids())
            ready += m.GetItem(uid).GetStatus() == ITranscoderDataItemInfo::STATUS_READY;
        std::printf("analysed %zu of %d files (thumbnails included), %u threads\n", ready, FILES,
                    TranscoderModel::DefaultAnalysisThreads());
    }
    std::printf("ffprobe one after another: %.3f s\n", ffprobe);
    std::printf("model:                     %.3f s\n", model);
    std::printf("model / ffprobe:           %.3f (goal <= 0.5)\n", model / ffprobe);

    {
        const long before = ResidentKiB();
        TranscoderModel m;
        PathList many;
        for (int i = 0; i < ITEMS; ++i)
            many.push_back(files[i % files.size()]);
        m.AddListItems(many, ioPath(dir / "out"), {});
        const long added = ResidentKiB();
        m.WaitForAnalysis();
        const long analysed = ResidentKiB();
        std::printf("memory with %d items: %.1f MiB just added, %.1f MiB analysed (%.1f KiB per item)\n", ITEMS,
                    (added - before) / 1024.0, (analysed - before) / 1024.0, double(analysed - before) / ITEMS);
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
