#include "media/SafeInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

namespace Brenic {
namespace Media {

namespace {

// Demuxers that open further files named inside the input.
const std::set<std::string>& BlockedDemuxers()
{
    static const std::set<std::string> blocked{"hls", "concat", "dash", "imf", "tty", "webm_dash_manifest"};
    return blocked;
}

// Every registered demuxer except the blocked ones, as a format_whitelist text.
const std::string& DemuxerWhitelist()
{
    static const std::string list = [] {
        std::string out;
        void* opaque = nullptr;
        while (const AVInputFormat* fmt = av_demuxer_iterate(&opaque)) {
            if (BlockedDemuxers().count(fmt->name))
                continue;
            if (!out.empty())
                out += ',';
            out += fmt->name;
        }
        return out;
    }();
    return list;
}

// The blocked demuxer that would read the file, judged from its name and first bytes as FFmpeg
// probes them (probing only looks at the bytes); empty when none would.
std::string ReferencingFormat(const ioPath& path)
{
    std::ifstream file(path.native(), std::ios::binary);
    if (!file)
        return std::string();
    std::vector<unsigned char> bytes(4096 + AVPROBE_PADDING_SIZE, 0);
    file.read(reinterpret_cast<char*>(bytes.data()), 4096);
    const std::string head(reinterpret_cast<const char*>(bytes.data()), size_t(file.gcount()));
    // Playlists that FFmpeg itself would not take (no stream tags, another kind of list).
    for (const char* mark : {"#EXTM3U", "[playlist]", "[Reference]"}) {
        if (head.rfind(mark, 0) == 0)
            return "playlist";
    }
    const std::string name = path.utf8string();
    AVProbeData probe{};
    probe.filename = name.c_str();
    probe.buf = bytes.data();
    probe.buf_size = int(file.gcount());
    int score = 0;
    const AVInputFormat* format = av_probe_input_format2(&probe, 1, &score);
    if (!format)
        return std::string();
    // A demuxer may have several comma-separated names.
    const std::string names = format->name;
    for (const std::string& blocked : BlockedDemuxers()) {
        if (("," + names + ",").find("," + blocked + ",") != std::string::npos)
            return blocked;
    }
    return std::string();
}

// Why a file that FFmpeg refused cannot be read, in words a user understands.
std::string OpenFailureText(const ioPath& path, int averror)
{
    std::error_code ec;
    if (!std::filesystem::exists(path.native(), ec))
        return "No such file";
    if (!ReferencingFormat(path).empty())
        return "The file is a playlist or list that refers to other files; add the files it names instead";
    return AvErrorText(averror);
}

} // namespace

std::string MakeFileUrl(const ioPath& path)
{
    return "file:" + path.absolute().utf8string();
}

std::string AvErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof(text));
    return text;
}

InputFormatPtr OpenSafeInput(const ioPath& path, std::string& error, bool findStreamInfo)
{
    // Asked first: FFmpeg takes a name with "%d" in it for a numbered sequence and then reports a
    // missing file as an input/output error.
    std::error_code ec;
    if (!std::filesystem::exists(path.native(), ec)) {
        error = "No such file";
        return nullptr;
    }
    const std::string url = MakeFileUrl(path);
    Dictionary options;
    options.Set("protocol_whitelist", "file");
    options.Set("format_whitelist", DemuxerWhitelist().c_str());
    // image2: read exactly this file, never a numbered or globbed sequence.
    options.Set("pattern_type", "none");
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened) {
        error = "Out of memory";
        return nullptr;
    }
    // avformat_open_input frees the context when it fails.
    const int rc = avformat_open_input(&opened, url.c_str(), nullptr, options.Address());
    if (rc < 0) {
        error = OpenFailureText(path, rc);
        return nullptr;
    }
    InputFormatPtr input(opened);
    return findStreamInfo ? ReadStreamInfo(std::move(input), error) : std::move(input);
}

std::string SafePictureFormat(const ioPath& path)
{
    std::string error;
    const InputFormatPtr input = OpenSafeInput(path, error, true);
    if (!input || input->nb_streams < 1)
        return std::string();
    const AVCodecParameters* picture = input->streams[0]->codecpar;
    if (picture->codec_type != AVMEDIA_TYPE_VIDEO || picture->width <= 0 || picture->height <= 0)
        return std::string();
    const std::string names = input->iformat->name;
    const std::string first = names.substr(0, names.find(','));
    if (first != "image2")
        return first;
    // The sequence reader would take a "%d" in the name for a number: the reader that the file's
    // bytes alone (not its name) choose reads exactly this file.
    std::ifstream file(path.native(), std::ios::binary);
    std::vector<unsigned char> bytes(4096 + AVPROBE_PADDING_SIZE, 0);
    file.read(reinterpret_cast<char*>(bytes.data()), 4096);
    AVProbeData probe{};
    probe.filename = "";
    probe.buf = bytes.data();
    probe.buf_size = int(file.gcount());
    int score = 0;
    const AVInputFormat* byContent = av_probe_input_format2(&probe, 1, &score);
    if (!byContent)
        return std::string();
    const std::string name = byContent->name;
    const std::string pipe = "_pipe";
    return name.size() > pipe.size() && name.compare(name.size() - pipe.size(), pipe.size(), pipe) == 0 ? name
                                                                                                      : std::string();
}

InputFormatPtr ReadStreamInfo(InputFormatPtr input, std::string& error)
{
    const int rc = avformat_find_stream_info(input.get(), nullptr);
    if (rc < 0) {
        error = AvErrorText(rc);
        return nullptr;
    }
    return input;
}

} // namespace Media
} // namespace Brenic
