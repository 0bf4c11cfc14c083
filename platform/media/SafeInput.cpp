#include "media/SafeInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
}

#include <set>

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

AVFormatContext* OpenSafeInput(const ioPath& path, std::string& error, bool findStreamInfo)
{
    AVFormatContext* ctx = avformat_alloc_context();
    if (!ctx) {
        error = "Out of memory";
        return nullptr;
    }
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    av_dict_set(&options, "format_whitelist", DemuxerWhitelist().c_str(), 0);
    // image2: read exactly this file, never a numbered or globbed sequence.
    av_dict_set(&options, "pattern_type", "none", 0);
    const std::string url = MakeFileUrl(path);
    int rc = avformat_open_input(&ctx, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (rc < 0) {
        error = AvErrorText(rc);
        return nullptr;  // avformat_open_input frees ctx on failure
    }
    if (findStreamInfo) {
        rc = avformat_find_stream_info(ctx, nullptr);
        if (rc < 0) {
            error = AvErrorText(rc);
            avformat_close_input(&ctx);
            return nullptr;
        }
    }
    return ctx;
}

} // namespace Media
} // namespace Brenic
