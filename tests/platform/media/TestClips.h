// Media fixtures made at test time with the ffmpeg program from its lavfi sources, in a
// temporary folder removed at the end.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace TestClips {

// Makes `path` (a file, or a folder that `make` fills) once per test run. Under ctest every test
// is a process of its own, and the run's clip store (the folder REELSMITH_CLIP_STORE names, emptied
// by a ctest fixture before the first test and removed after the last) keeps a copy of what the
// first process of a test program made under `key`; the program's other processes wait for it and
// copy it from there. Each process works on its own copy, so a test may change its files. Without
// a store (a test program run by hand) it is simply made. True when `path` holds what `make` made.
inline bool MadeOnce(const std::string& key, const std::filesystem::path& path, const std::function<bool()>& make)
{
    namespace fs = std::filesystem;
    const char* root = std::getenv("REELSMITH_CLIP_STORE");
    if (!root || !*root)
        return make();
    std::error_code ec;
    const fs::path program = fs::read_symlink("/proc/self/exe", ec).filename();
    const fs::path dir = fs::path(root) / (program.empty() ? fs::path("tests") : program);
    fs::create_directories(dir, ec);
    const fs::path kept = dir / key;
    // A test that runs again as an unprivileged user reads the store without writing to it.
    const std::string lockName = kept.string() + ".lock";
    int lock = ::open(lockName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lock < 0)
        lock = ::open(lockName.c_str(), O_RDONLY | O_CLOEXEC);
    if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
        if (lock >= 0)
            ::close(lock);
        return make();
    }
    constexpr auto copying = fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                             fs::copy_options::copy_symlinks;
    bool ok = false;
    if (fs::exists(kept, ec)) {
        fs::copy(kept, path, copying, ec);
        ok = !ec;
    }
    if (!ok) {
        ok = make();
        if (ok) {
            // Published whole or not at all: a process that dies half-way leaves only the partial copy.
            const fs::path partial = dir / (key + ".partial");
            fs::remove_all(partial, ec);
            if (fs::is_directory(path, ec))
                fs::create_directories(partial, ec);
            fs::copy(path, partial, copying, ec);
            if (!ec)
                fs::rename(partial, kept, ec);
            if (ec)
                fs::remove_all(partial, ec);
        }
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return ok;
}

inline bool HaveFfmpeg()
{
    return std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// Runs ffmpeg with the arguments (quoted by the caller where needed); true on success.
inline bool Ffmpeg(const std::string& args)
{
    const std::string cmd = "ffmpeg -nostdin -v error -y " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The display-matrix rotation of the first video stream as ffprobe reports it; 0 when none.
inline int ProbeRotation(const std::string& file)
{
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries stream_side_data=rotation "
                            "-of default=noprint_wrappers=1:nokey=1 '" + file + "'";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    if (!pipe)
        return 0;
    char line[64] = {0};
    const bool got = std::fgets(line, sizeof(line), pipe) != nullptr;
    ::pclose(pipe);
    return got ? std::atoi(line) : 0;
}

class Folder {
public:
    Folder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "reelsmith-clips-XXXXXX").string();
        char* made = ::mkdtemp(tmpl.data());
        m_path = made ? std::filesystem::path(made) : std::filesystem::path();
    }
    ~Folder()
    {
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }
    std::string Quoted(const std::string& name) const { return "'" + File(name) + "'"; }

    // A picture-and-tone clip: testsrc 320x240 at 25 fps with a 440 Hz tone.
    bool MakeClip(const std::string& name, double seconds, const std::string& codecs) const
    {
        const std::string d = std::to_string(seconds);
        return Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=" + d + " -f lavfi -i sine=frequency=440:duration=" + d +
                      " " + codecs + " -shortest " + Quoted(name));
    }

    // A DVD folder name/VIDEO_TS authored with dvdauthor: one PAL title of a clip of that length
    // (testsrc with a tone).
    bool MakeDvd(const std::string& name, double seconds) const
    {
        const std::string d = std::to_string(seconds);
        if (!Ffmpeg("-f lavfi -i testsrc=size=720x576:rate=25:duration=" + d +
                    " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + d + " -target pal-dvd " +
                    Quoted(name + ".mpg")))
            return false;
        WriteText(name + ".xml", "<dvdauthor><vmgm/><titleset><titles><pgc><vob file=\"" + File(name + ".mpg") +
                                     "\"/></pgc></titles></titleset></dvdauthor>\n");
        const std::string cmd = "VIDEO_FORMAT=PAL dvdauthor -o " + Quoted(name) + " -x " + Quoted(name + ".xml") +
                                " >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0;
    }

    void WriteText(const std::string& name, const std::string& text) const
    {
        std::ofstream out(File(name), std::ios::binary);
        out << text;
    }

    // A copy of the first half of a file: a clip cut short, an MP4 without its index.
    void CopyFirstHalf(const std::string& from, const std::string& to) const
    {
        std::filesystem::copy_file(File(from), File(to), std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(File(to), std::filesystem::file_size(File(from)) / 2);
    }

private:
    std::filesystem::path m_path;
};

} // namespace TestClips
