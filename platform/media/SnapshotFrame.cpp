/*
 * Decodes one picture of a media file at a given time and returns it as tightly packed RGBA.
 * DecodeSnapshotFrame opens the input, takes the first video stream that has a decoder, seeks back
 * to a point before the time and lets DecodeShownFrame decode forward to the picture on display
 * then. An interlaced picture passes through Deinterlace, and swscale then converts the result to
 * RGBA at even dimensions. Failures while opening, decoding or converting leave the thumbnail
 * empty and set the error text, whereas a failed deinterlace just keeps the picture as decoded.
 */
#include "media/SnapshotFrame.h"

#include "media/CompositionFilterGraph.h"
#include "media/MediaDuration.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <exception>

namespace Brenic {
namespace Media {

namespace {

// Packets of every stream count towards this limit, not only those of the chosen one.
constexpr int MAX_PACKETS = 5000;  // bounds the work on a damaged file

// Decodes from where the input stands; returns the last picture that starts at or before target
// (stream time base), or the first picture when none does.
FramePtr DecodeShownFrame(AVFormatContext* ctx, AVCodecContext* dec, int streamIndex, int64_t target)
{
    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr shown;
    if (!pkt || !frame)
        return nullptr;
    bool flushing = false;
    for (int n = 0; n < MAX_PACKETS;) {
        if (!flushing) {
            if (av_read_frame(ctx, pkt.get()) < 0) {
                flushing = true;
                // A null packet puts the decoder into draining mode, so it hands out the pictures
                // it still holds back for reordering and then reports AVERROR_EOF.
                avcodec_send_packet(dec, nullptr);
            } else {
                ++n;
                const bool ours = pkt->stream_index == streamIndex;
                if (ours)
                    avcodec_send_packet(dec, pkt.get());
                av_packet_unref(pkt.get());
                if (!ours)
                    continue;
            }
        }
        // One packet can release several pictures or none, so the decoder is emptied before the
        // next packet is sent.
        for (;;) {
            const int rc = avcodec_receive_frame(dec, frame.get());
            if (rc == AVERROR_EOF)
                return shown;
            if (rc < 0)
                break;
            const int64_t pts = frame->best_effort_timestamp;
            // The picture before this one was still on display at target. With target 100 and
            // pictures at 0, 40, 80 and 120, the one at 120 ends the search and the one at 80 is
            // returned. A picture without a timestamp never ends it and simply becomes the latest
            // candidate.
            if (shown && pts != AV_NOPTS_VALUE && pts > target)
                return shown;
            shown.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
            if (pts != AV_NOPTS_VALUE && pts > target)
                return shown;  // the first picture starts after the time
        }
        if (flushing)
            break;
    }
    return shown;
}

// The interlaced picture through yadif (one picture out per picture in; the fields are blended
// spatially and temporally from the picture itself at the end of the stream).
FramePtr Deinterlace(const AVFrame* frame, AVRational timeBase)
{
    CompositionFilterGraph graph;
    AVFilterContext* source = graph.Alloc("buffer");
    av_opt_set_int(source, "width", frame->width, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(source, "height", frame->height, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_pixel_fmt(source, "pix_fmt", AVPixelFormat(frame->format), AV_OPT_SEARCH_CHILDREN);
    av_opt_set_q(source, "time_base", timeBase.num > 0 ? timeBase : AVRational{1, 25}, AV_OPT_SEARCH_CHILDREN);
    const AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
    av_opt_set_q(source, "pixel_aspect", sar, AV_OPT_SEARCH_CHILDREN);
    graph.Init(source);
    AVFilterContext* yadif = graph.Add("yadif", {{"mode", "send_frame"}, {"parity", "auto"}, {"deint", "interlaced"}});
    AVFilterContext* sink = graph.Add("buffersink");
    graph.Chain({source, yadif, sink});
    graph.Configure();
    FramePtr copy(av_frame_clone(frame));
    // The null frame marks the end of the stream. yadif normally waits for the following picture
    // before it outputs the current one, so without this mark the sink would have nothing to give.
    if (!copy || av_buffersrc_add_frame(source, copy.get()) < 0 || av_buffersrc_add_frame(source, nullptr) < 0)
        return nullptr;
    FramePtr out(av_frame_alloc());
    if (!out || av_buffersink_get_frame(sink, out.get()) < 0)
        return nullptr;
    return out;
}

} // namespace

Thumbnail DecodeSnapshotFrame(const ioPath& sourcePath, int64_t timeUs, std::string& error)
{
    Thumbnail out;
    InputFormatPtr input = OpenSafeInput(sourcePath, error);
    if (!input)
        return out;
    AVFormatContext* ctx = input.get();
    int streamIndex = -1;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* st = ctx->streams[i];
        // Streams without an available decoder are passed over, so a later video stream can still
        // be used.
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && avcodec_find_decoder(st->codecpar->codec_id)) {
            streamIndex = int(i);
            break;
        }
    }
    if (streamIndex < 0) {
        error = "no video stream";
        return out;
    }
    AVStream* st = ctx->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0 ||
        avcodec_open2(dec.get(), codec, nullptr) < 0) {
        error = "the video decoder cannot be opened";
        return out;
    }
    // Container timestamps need not begin at zero, so the start time is added to the requested
    // one. With a start of 1400000 and timeUs 2000000, atUs is 3400000, which is 306000 in a
    // 1/90000 time base.
    const int64_t startUs = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
    const int64_t atUs = startUs + std::max<int64_t>(timeUs, 0);
    const bool still = IsStillPictureFormat(ctx) || (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    if (!still && timeUs > 0) {
        // Stream index -1 means the time is in AV_TIME_BASE units. The backward flag asks for a
        // position at or before the time, because decoding has to begin at a key frame and run
        // forward to target. The result is not checked: if the seek fails, decoding goes on from
        // where the input stands.
        av_seek_frame(ctx, -1, atUs, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(dec.get());
    }
    const int64_t target = av_rescale_q(atUs, AVRational{1, AV_TIME_BASE}, st->time_base);
    // For a still picture the requested time has no effect, as target is then 0.
    FramePtr frame = DecodeShownFrame(ctx, dec.get(), streamIndex, still ? 0 : target);
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        error = "no picture could be decoded";
        return out;
    }
    if (frame->interlaced_frame) {
        // Both a null result and an exception from the filter graph leave frame untouched.
        try {
            if (FramePtr progressive = Deinterlace(frame.get(), st->time_base))
                frame = std::move(progressive);
        } catch (const std::exception&) {
            // The interlaced picture is kept.
        }
    }

    const int w = EvenSize(frame->width), h = EvenSize(frame->height);
    const SwsContextPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), w, h,
                                           AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr));
    uint8_t* dstData[4] = {nullptr};
    int dstLines[4] = {0};
    // Rows are aligned to 32 bytes, so dstLines[0] can exceed w * 4: a width of 1278 needs 5112
    // bytes per row but gets 5120.
    if (!sws || av_image_alloc(dstData, dstLines, w, h, AV_PIX_FMT_RGBA, 32) < 0) {
        error = "the picture cannot be converted";
        return out;
    }
    const MemoryPtr image(dstData[0]);
    if (sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dstData, dstLines) != h) {
        error = "the picture cannot be converted";
        return out;
    }
    // The alignment padding is dropped by copying row by row, which makes linesize exactly w * 4.
    out.rgba.assign(size_t(w) * 4 * h, '\0');
    for (int y = 0; y < h; ++y)
        std::memcpy(&out.rgba[size_t(y) * w * 4], image.get() + size_t(y) * dstLines[0], size_t(w) * 4);
    out.width = w;
    out.height = h;
    out.linesize = w * 4;
    return out;
}

} // namespace Media
} // namespace Brenic
