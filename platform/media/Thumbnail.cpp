/*
 * Makes a thumbnail in four steps: choose a position, decode a frame there, scale it to RGBA and
 * turn it upright. MakeThumbnail runs them on a demuxer the caller has opened, and moves that
 * demuxer's read position. If decoding at the position gives no frame, it tries again from the
 * beginning. A failed step returns a Thumbnail that is still empty.
 */
#include "media/Thumbnail.h"

#include "media/FormatHandles.h"
#include "media/MediaDuration.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace Brenic {
namespace Media {

namespace {

constexpr int MAX_PACKETS = 3000;  // bounds the work on a damaged file

// Reads packets of the stream and returns the first frame at or after target (stream time base);
// the last decoded frame when none reaches it.
FramePtr DecodeFrameAt(AVFormatContext* ctx, AVCodecContext* dec, int streamIndex, int64_t target)
{
    PacketPtr pkt(av_packet_alloc());
    FramePtr frame(av_frame_alloc());
    FramePtr last;
    if (!pkt || !frame)
        return nullptr;
    bool flushing = false;
    // Packets of other streams count as well, so the limit also holds when the wanted stream has
    // few packets among many.
    for (int n = 0; n < MAX_PACKETS;) {
        if (!flushing) {
            int rc = av_read_frame(ctx, pkt.get());
            if (rc < 0) {
                // A read error is treated like the end of the file: the null packet makes the
                // decoder hand out the frames it still holds.
                flushing = true;
                avcodec_send_packet(dec, nullptr);
            } else {
                ++n;
                if (pkt->stream_index != streamIndex) {
                    av_packet_unref(pkt.get());
                    continue;
                }
                rc = avcodec_send_packet(dec, pkt.get());
                av_packet_unref(pkt.get());
                if (rc < 0 && rc != AVERROR(EAGAIN))
                    continue;
            }
        }
        // One packet can yield no frame or several. Draining the decoder here makes room for the
        // next packet.
        for (;;) {
            int rc = avcodec_receive_frame(dec, frame.get());
            if (rc == AVERROR_EOF)
                return last;
            if (rc < 0)
                break;
            const int64_t pts = frame->best_effort_timestamp;
            // A frame without a timestamp cannot be compared with target, so it is accepted as it
            // is. A target of 0 or less takes the first frame.
            if (target <= 0 || pts == AV_NOPTS_VALUE || pts >= target)
                return FramePtr(frame.release());
            // The clone holds its own reference to the picture, so frame can be cleared and used
            // again.
            last.reset(av_frame_clone(frame.get()));
            av_frame_unref(frame.get());
        }
        if (flushing)
            break;
    }
    return last;
}

// Turns a tightly packed RGBA picture clockwise by 90, 180 or 270 degrees.
std::string RotateRgba(const std::string& src, int w, int h, int rotation, int& outW, int& outH)
{
    outW = (rotation == 90 || rotation == 270) ? h : w;
    outH = (rotation == 90 || rotation == 270) ? w : h;
    std::string dst(src.size(), '\0');
    const auto* s = reinterpret_cast<const uint32_t*>(src.data());
    auto* d = reinterpret_cast<uint32_t*>(dst.data());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // For a 3 x 2 picture turned by 90, the output is 2 x 3 and the top left pixel (0,0)
            // goes to dx = 2 - 1 - 0 = 1, dy = 0, the top right.
            int dx = x, dy = y;
            if (rotation == 90) {
                dx = h - 1 - y;
                dy = x;
            } else if (rotation == 180) {
                dx = w - 1 - x;
                dy = h - 1 - y;
            } else if (rotation == 270) {
                dx = y;
                dy = w - 1 - x;
            }
            std::memcpy(d + size_t(dy) * outW + dx, s + size_t(y) * w + x, 4);
        }
    }
    return dst;
}

} // namespace

int64_t ThumbnailPosition(int64_t durationUs, const ThumbnailParams& params)
{
    if (durationUs < SHORT_CLIP_US)
        return 0;
    // Dividing first keeps the product within the duration, so it cannot overflow. At 10 percent,
    // 60 s gives 600000 * 10 = 6000000, and a limitUs of 5000000 then lowers it to 5 s.
    int64_t pos = durationUs / 100 * std::clamp(params.percent, 0, 100);
    if (params.limitUs > 0)
        pos = std::min(pos, params.limitUs);
    return pos;
}

void ThumbnailSize(int w, int h, int sarNum, int sarDen, int rotation, const ThumbnailParams& params,
                   int& outW, int& outH)
{
    double dw = w, dh = h;
    // An unknown aspect such as 0/1 leaves the pixels square. 720 x 576 with 16/15 becomes 768 x
    // 576.
    if (sarNum > 0 && sarDen > 0)
        dw = dw * sarNum / sarDen;
    if (rotation == 90 || rotation == 270)
        std::swap(dw, dh);
    // The tighter side decides: 768 x 576 in a 146 x 105 box has ratios of about 0.190 and 0.182,
    // so the result is 140 x 105. Small pictures are enlarged the same way.
    const double scale = std::min(params.width / dw, params.height / dh);
    // Very long or flat pictures would round to 0 on one side; the lower bound keeps at least one
    // pixel.
    outW = std::clamp(int(std::lround(dw * scale)), 1, params.width);
    outH = std::clamp(int(std::lround(dh * scale)), 1, params.height);
}

Thumbnail MakeThumbnail(AVFormatContext* ctx, int streamIndex, int rotation, int64_t durationUs,
                        const ThumbnailParams& params)
{
    Thumbnail out;
    if (!ctx || streamIndex < 0 || unsigned(streamIndex) >= ctx->nb_streams || params.width <= 0 ||
        params.height <= 0)
        return out;
    AVStream* st = ctx->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return out;
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0)
        return out;
    dec->thread_count = 1;  // already on a worker of the analysis pool
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return out;

    FramePtr frame;
    // An attached picture has no timeline to seek in, so it goes straight to decoding from the
    // beginning.
    const bool still = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    const int64_t posUs = still ? 0 : ThumbnailPosition(durationUs, params);
    if (posUs > 0) {
        const int64_t startUs = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
        if (av_seek_frame(ctx, -1, startUs + posUs, AVSEEK_FLAG_BACKWARD) >= 0) {
            avcodec_flush_buffers(dec.get());
            // The seek on stream -1 counts in microseconds, but frame timestamps use the stream's
            // time base: 6 s at 1/90000 is 540000.
            const int64_t target = av_rescale_q(startUs + posUs, AVRational{1, AV_TIME_BASE}, st->time_base);
            frame = DecodeFrameAt(ctx, dec.get(), streamIndex, target);
        }
    }
    // Reached for position 0, after a failed seek, and when decoding at the position gave no
    // frame.
    if (!frame) {
        // Decode from the beginning: the first picture.
        av_seek_frame(ctx, -1, ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0, AVSEEK_FLAG_BACKWARD);
        // A picture demuxer reads the whole file as its one packet, and its seek leaves the file
        // where the stream analysis stopped reading: at the end, so nothing would be read again.
        if (IsStillPictureFormat(ctx) && ctx->pb)
            avio_seek(ctx->pb, 0, SEEK_SET);
        // The first attempt may have drained the decoder, which accepts no more packets until it
        // is flushed.
        avcodec_flush_buffers(dec.get());
        frame = DecodeFrameAt(ctx, dec.get(), streamIndex, 0);
    }
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return out;

    AVRational sar = frame->sample_aspect_ratio.num ? frame->sample_aspect_ratio : st->sample_aspect_ratio;
    int tw = 0, th = 0;
    ThumbnailSize(frame->width, frame->height, sar.num, sar.den, rotation, params, tw, th);
    // Scale to the upright size's unrotated form, then turn.
    const bool swap = rotation == 90 || rotation == 270;
    // A 1920 x 1080 picture turned by 90 has the upright size 59 x 105, so it is scaled to 105 x
    // 59 first.
    const int sw = swap ? th : tw, sh = swap ? tw : th;
    const SwsContextPtr sws(sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), sw, sh,
                                           AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!sws)
        return out;
    uint8_t* dstData[4] = {nullptr};
    int dstLines[4] = {0};
    if (av_image_alloc(dstData, dstLines, sw, sh, AV_PIX_FMT_RGBA, 32) < 0)
        return out;
    const MemoryPtr image(dstData[0]);  // the one plane of RGBA
    const int rows = sws_scale(sws.get(), frame->data, frame->linesize, 0, frame->height, dstData, dstLines);
    if (rows != sh)
        return out;
    std::string packed(size_t(sw) * 4 * sh, '\0');
    // The scaled rows are padded to the alignment of 32: at width 146 a row holds 584 bytes of
    // pixels but takes 608. Copying row by row drops the padding.
    for (int y = 0; y < sh; ++y)
        std::memcpy(&packed[size_t(y) * sw * 4], image.get() + size_t(y) * dstLines[0], size_t(sw) * 4);

    // Other angles leave the picture unturned, which matches ThumbnailSize: it swaps the sides for
    // 90 and 270 alone.
    if (rotation == 90 || rotation == 180 || rotation == 270) {
        int rw = 0, rh = 0;
        out.rgba = RotateRgba(packed, sw, sh, rotation, rw, rh);
        out.width = rw;
        out.height = rh;
    } else {
        out.rgba = std::move(packed);
        out.width = sw;
        out.height = sh;
    }
    out.linesize = out.width * 4;
    return out;
}

} // namespace Media
} // namespace Brenic
