#include "media/AudioLevel.h"

#include "media/FormatHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

#include <cmath>
#include <limits>
#include <vector>

namespace Brenic {
namespace Media {

namespace {

constexpr int MAX_PACKETS = 4000;

} // namespace

bool MeasurePeakDb(AVFormatContext* ctx, int streamIndex, int64_t windowUs, double& peakDb)
{
    if (!ctx || streamIndex < 0 || unsigned(streamIndex) >= ctx->nb_streams)
        return false;
    AVStream* st = ctx->streams[streamIndex];
    const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
    if (!codec)
        return false;
    const CodecContextPtr dec(avcodec_alloc_context3(codec));
    const FramePtr frame(av_frame_alloc());
    const PacketPtr pkt(av_packet_alloc());
    SwrContextPtr swr;
    if (!dec || !frame || !pkt || avcodec_parameters_to_context(dec.get(), st->codecpar) < 0)
        return false;
    dec->thread_count = 1;
    if (avcodec_open2(dec.get(), codec, nullptr) < 0)
        return false;
    av_seek_frame(ctx, -1, ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0, AVSEEK_FLAG_BACKWARD);

    int64_t seenUs = 0;
    float peak = 0.f;
    bool decoded = false;
    std::vector<float> buffer;

    // The resampler is made for one frame layout, sample format and rate; a damaged or spliced file
    // can change any of them from one frame to the next (stereo MP2 sound turning mono), so it is
    // made again whenever the frame's differ from what it was made for.
    AVChannelLayout swrLayout{};
    int swrFormat = -1;
    int swrRate = 0;
    auto makeResampler = [&](const AVFrame* f) -> bool {
        swr.reset();
        av_channel_layout_uninit(&swrLayout);
        if (f->ch_layout.nb_channels <= 0 || f->sample_rate <= 0 || av_channel_layout_copy(&swrLayout, &f->ch_layout) < 0)
            return false;
        swrFormat = f->format;
        swrRate = f->sample_rate;
        // Downmixing would hide a loud channel: read all channels interleaved as float.
        SwrContext* made = nullptr;
        const int rc = swr_alloc_set_opts2(&made, &swrLayout, AV_SAMPLE_FMT_FLT, f->sample_rate, &swrLayout,
                                           AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
        swr.reset(made);
        return rc >= 0 && swr && swr_init(swr.get()) >= 0;
    };

    auto consume = [&](AVFrame* f) -> bool {
        if (!swr || f->format != swrFormat || f->sample_rate != swrRate ||
            av_channel_layout_compare(&f->ch_layout, &swrLayout) != 0) {
            if (!makeResampler(f))
                return false;
        }
        // Sized from what the resampler will write, for all of its output channels.
        const int channels = swrLayout.nb_channels;
        const int capacity = swr_get_out_samples(swr.get(), f->nb_samples);
        if (capacity < 0)
            return false;
        buffer.resize(size_t(capacity) * size_t(channels));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer.data())};
        const int n = swr_convert(swr.get(), out, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (n < 0)
            return false;
        for (size_t i = 0; i < size_t(n) * size_t(channels); ++i)
            peak = std::max(peak, std::fabs(buffer[i]));
        decoded = true;
        seenUs += av_rescale(n, AV_TIME_BASE, swrRate);
        return seenUs < windowUs;
    };

    bool more = true;
    for (int packets = 0; more && packets < MAX_PACKETS; ++packets) {
        const int rc = av_read_frame(ctx, pkt.get());
        if (rc < 0)
            break;
        if (pkt->stream_index == streamIndex && avcodec_send_packet(dec.get(), pkt.get()) >= 0) {
            while (more && avcodec_receive_frame(dec.get(), frame.get()) >= 0) {
                more = consume(frame.get());
                av_frame_unref(frame.get());
            }
        }
        av_packet_unref(pkt.get());
    }
    av_channel_layout_uninit(&swrLayout);
    if (!decoded)
        return false;
    peakDb = peak > 0.f ? 20.0 * std::log10(double(peak)) : -std::numeric_limits<double>::infinity();
    return true;
}

} // namespace Media
} // namespace Brenic
