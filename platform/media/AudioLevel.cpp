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

    const int64_t maxSamples = av_rescale(windowUs, dec->sample_rate > 0 ? dec->sample_rate : 48000, AV_TIME_BASE);
    int64_t seen = 0;
    float peak = 0.f;
    bool decoded = false;
    std::vector<float> buffer;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;

    auto consume = [&](AVFrame* f) -> bool {
        if (!swr) {
            // Downmixing would hide a loud channel: read all channels interleaved as float.
            AVChannelLayout out;
            if (av_channel_layout_copy(&out, &f->ch_layout) < 0 || out.nb_channels <= 0)
                av_channel_layout_copy(&out, &mono);
            SwrContext* made = nullptr;
            const int rc = swr_alloc_set_opts2(&made, &out, AV_SAMPLE_FMT_FLT, f->sample_rate, &f->ch_layout,
                                               AVSampleFormat(f->format), f->sample_rate, 0, nullptr);
            swr.reset(made);
            av_channel_layout_uninit(&out);
            if (rc < 0 || swr_init(swr.get()) < 0)
                return false;
        }
        const int channels = std::max(1, f->ch_layout.nb_channels);
        buffer.resize(size_t(f->nb_samples) * channels + 64);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(buffer.data())};
        const int n = swr_convert(swr.get(), out, f->nb_samples, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
        if (n < 0)
            return false;
        for (int i = 0; i < n * channels; ++i)
            peak = std::max(peak, std::fabs(buffer[size_t(i)]));
        decoded = true;
        seen += n;
        return seen < maxSamples;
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
    if (!decoded)
        return false;
    peakDb = peak > 0.f ? 20.0 * std::log10(double(peak)) : -std::numeric_limits<double>::infinity();
    return true;
}

} // namespace Media
} // namespace Brenic
