#include "media/MediaDuration.h"

#include "media/FormatHandles.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace Brenic {
namespace Media {

namespace {

// The end of the last packet, in microseconds from the input's start; 0 when none has a time or
// the time bound runs out first.
int64_t ScanPacketsEnd(const ioPath& path)
{
    std::string error;
    InputFormatPtr input = OpenSafeInput(path, error, false);
    if (!input)
        return 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDurationScanLimitMs);
    PacketPtr packet = MakePacket();
    int64_t first = INT64_MAX;
    int64_t end = 0;
    for (unsigned n = 0;; ++n) {
        const int rc = av_read_frame(input.get(), packet.get());
        if (rc < 0)
            break;
        const AVStream* st = input->streams[packet->stream_index];
        const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
        if (ts != AV_NOPTS_VALUE) {
            const int64_t start = av_rescale_q(ts, st->time_base, AV_TIME_BASE_Q);
            const int64_t length = packet->duration > 0 ? av_rescale_q(packet->duration, st->time_base, AV_TIME_BASE_Q) : 0;
            first = std::min(first, start);
            end = std::max(end, start + length);
        }
        av_packet_unref(packet.get());
        if ((n & 255) == 255 && std::chrono::steady_clock::now() > deadline)
            return 0;
    }
    return first == INT64_MAX ? 0 : std::max<int64_t>(end - first, 0);
}

} // namespace

// FFmpeg's picture demuxers ("image2" and the "<codec>_pipe" ones) read still pictures, which have
// no duration of their own: the packet scan would give them one frame's.
bool IsStillPictureFormat(const AVFormatContext* ctx)
{
    const std::string name = ctx->iformat && ctx->iformat->name ? ctx->iformat->name : "";
    return name == "image2" || (name.size() > 5 && name.compare(name.size() - 5, 5, "_pipe") == 0);
}

bool IsDurationEstimated(const AVFormatContext* ctx)
{
    return ctx->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

int64_t MediaDuration(const AVFormatContext* ctx, const ioPath& path)
{
    const int64_t known = ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0 ? ctx->duration : 0;
    if (!IsDurationEstimated(ctx) || path.empty() || IsStillPictureFormat(ctx))
        return known;
    const int64_t scanned = ScanPacketsEnd(path);
    return scanned > 0 ? scanned : known;
}

InputReadEnd::InputReadEnd(const AVFormatContext* ctx)
{
    m_start = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
    if (ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0 &&
        ctx->duration_estimation_method == AVFMT_DURATION_FROM_STREAM && !IsStillPictureFormat(ctx) &&
        !(ctx->iformat && (ctx->iformat->flags & AVFMT_TS_DISCONT)))
        m_announced = ctx->duration;
}

void InputReadEnd::Note(const AVFormatContext* ctx, const AVPacket* packet)
{
    if (!m_announced || packet->stream_index < 0 || unsigned(packet->stream_index) >= ctx->nb_streams)
        return;
    const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (ts == AV_NOPTS_VALUE)
        return;
    const AVRational tb = ctx->streams[packet->stream_index]->time_base;
    const int64_t length = packet->duration > 0 ? av_rescale_q(packet->duration, tb, AV_TIME_BASE_Q) : 0;
    m_end = std::max(m_end, av_rescale_q(ts, tb, AV_TIME_BASE_Q) + length - m_start);
}

std::string InputReadEnd::Shortfall(const ioPath& path) const
{
    // Streams of one file end a little apart, and a header may round: only half a second and a
    // twentieth of the whole missing counts as cut short.
    const int64_t missing = m_announced - m_end;
    if (!m_announced || missing < 500000 || missing * 20 < m_announced)
        return std::string();
    char times[64];
    std::snprintf(times, sizeof times, "%.1f s of its %.1f s", std::max<int64_t>(m_end, 0) / 1e6, m_announced / 1e6);
    return "The input file " + path.utf8string() + " is damaged or incomplete: it ends after " + times +
           "; the rest is missing from the output";
}

} // namespace Media
} // namespace Brenic
