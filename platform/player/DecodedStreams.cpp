/*
 * Turns the packets of one stream into decoded frames timed in microseconds from the source's
 * start. NextFrame holds the common loop: it asks the decoder for a frame, feeds it packets from
 * the shared MediaSource when it wants more, and drops what ends before a seek's time. The video
 * stream keeps a reference to its last picture for Reprocess; the audio stream converts each frame
 * to the player's format. RequestSeek only stores a time, DoSeek moves the source, and the decoder
 * is flushed at the next read if the source's generation has changed.
 */
#include "player/DecodedStreams.h"

#include "player/AudioFormat.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace Brenic {
namespace Player {

namespace {

// How far before a seek's time pictures may be left undecoded (microseconds): clear of the
// asked picture and the one before it at any usual rate.
const int64_t kCatchUpMargin = 200000;

// Frame threads hold back as many pictures as there are threads before the first comes out, which
// every seek waits for; a few threads decode faster than real time and keep a seek short.
int DecoderThreads()
{
    return 4;
}

} // namespace

// The decoder is built from m_source, not from the moved parameter, which relies on m_source being
// declared before m_decoder. Use makes the source queue this stream's packets from here on.
DecodedStreamBase::DecodedStreamBase(std::shared_ptr<MediaSource> source, int stream)
    : m_source(std::move(source)), m_stream(stream), m_decoder(m_source->Context()->streams[stream], DecoderThreads())
{
    m_source->Use(stream);
    m_generation = m_source->Generation();
}

Media::FramePtr DecodedStreamBase::NextFrame()
{
    AVCodecContext* ctx = m_decoder.Get();
    const AVStream* st = m_source->Context()->streams[m_stream];
    // A jump made by either stream empties the queues of both, so each decoder must forget its old
    // reference pictures. The flush also lets a drained decoder take packets again. When the
    // source reaches the time by reading on, the generation stays and so does the decoder's state.
    if (m_source->Generation() != m_generation) {
        m_generation = m_source->Generation();
        avcodec_flush_buffers(ctx);
        m_drained = false;
    }
    Media::FramePtr frame = Media::MakeFrame();
    for (;;) {
        const int rc = avcodec_receive_frame(ctx, frame.get());
        if (rc == 0) {
            // A frame without a timestamp is taken to follow the one before it, or to start at the
            // seek's time if it is the first.
            int64_t t = m_next;
            if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
                t = av_rescale_q(frame->best_effort_timestamp, st->time_base, AV_TIME_BASE_Q) - m_source->StartTime();
            const int64_t duration = FrameDuration(frame.get());
            m_next = t + duration;
            // A frame is dropped when it ends at or before the target. With 40000 per frame and a
            // target of 1010000, the frame at 960000 ends at 1000000 and goes; the one at 1000000
            // ends at 1040000 and is returned. That clears the target, so later frames are not
            // compared.
            if (m_seekTarget != INT64_MIN && t + duration <= m_seekTarget) {
                av_frame_unref(frame.get());
                continue;
            }
            m_seekTarget = INT64_MIN;
            frame->pts = t;
            frame->time_base = AV_TIME_BASE_Q;
            m_position = t;
            return frame;
        }
        // EAGAIN means that the decoder wants input. Once it has been drained there is none to
        // give.
        if (rc != AVERROR(EAGAIN) || m_drained)
            return nullptr;
        Media::PacketPtr packet = m_source->ReadPacket(m_stream);
        if (!packet) {
            // The end of the file: the frames still inside the decoder come out.
            avcodec_send_packet(ctx, nullptr);
            m_drained = true;
            continue;
        }
        if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            // Catching up with a seek's time, pictures well before it that no other picture refers
            // to are not decoded at all: they would be dropped.
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            // For a target of 5000000, pictures before 4800000 count as early. Reference pictures
            // are still decoded, since later ones are built from them.
            const bool early = m_seekTarget != INT64_MIN && ts != AV_NOPTS_VALUE &&
                               av_rescale_q(ts, st->time_base, AV_TIME_BASE_Q) - m_source->StartTime() <
                                   m_seekTarget - kCatchUpMargin;
            // Set for every packet, so that full decoding returns as soon as the margin is
            // reached.
            ctx->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
        }
        avcodec_send_packet(ctx, packet.get());  // a damaged packet is skipped, as players do
    }
}

DecodedVideoStream::DecodedVideoStream(std::shared_ptr<MediaSource> source, int stream)
    : DecodedStreamBase(std::move(source), stream)
{
    AVFormatContext* ctx = m_source->Context();
    AVStream* st = ctx->streams[stream];
    // At 25 pictures a second the frame time is 40000; at 30000/1001 it is 33367.
    const AVRational rate = av_guess_frame_rate(ctx, st, nullptr);
    if (rate.num > 0 && rate.den > 0)
        m_frameTime = av_rescale(AV_TIME_BASE, rate.den, rate.num);
    m_still = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
}

int64_t DecodedVideoStream::GetDuration() const
{
    const AVStream* st = m_source->Context()->streams[m_stream];
    if (m_still)
        return m_frameTime;
    if (st->duration > 0)
        return av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q);
    return m_source->Duration();
}

Media::FramePtr DecodedVideoStream::Read()
{
    if (m_terminated)
        return nullptr;
    if (m_still) {
        // A cover picture is one frame, read once after every seek.
        if (m_stillShown && m_source->Generation() == m_generation)
            return nullptr;
        // Stills bypass NextFrame, so the generation is brought up to date here.
        m_generation = m_source->Generation();
        m_stillShown = true;
        const AVStream* st = m_source->Context()->streams[m_stream];
        Media::PacketPtr packet = Media::MakePacket();
        if (av_packet_ref(packet.get(), &st->attached_pic) < 0)
            return nullptr;
        // The previous showing left the decoder drained, and it takes no new packet until it is
        // flushed. The null packet after the picture makes the decoder give it out at once instead
        // of waiting for more input.
        avcodec_flush_buffers(m_decoder.Get());
        avcodec_send_packet(m_decoder.Get(), packet.get());
        avcodec_send_packet(m_decoder.Get(), nullptr);
        Media::FramePtr frame = Media::MakeFrame();
        if (avcodec_receive_frame(m_decoder.Get(), frame.get()) < 0)
            return nullptr;
        frame->pts = 0;
        m_position = 0;
        m_last = Media::MakeFrame();
        av_frame_ref(m_last.get(), frame.get());
        return frame;
    }
    Media::FramePtr frame = NextFrame();
    if (frame) {
        // A second reference to the same picture data, not a copy of the pixels.
        m_last = Media::MakeFrame();
        av_frame_ref(m_last.get(), frame.get());
    }
    return frame;
}

// Hands out the last picture again without touching the decoder or the position; null until one
// has been read.
Media::FramePtr DecodedVideoStream::Reprocess()
{
    if (!m_last)
        return nullptr;
    Media::FramePtr frame = Media::MakeFrame();
    av_frame_ref(frame.get(), m_last.get());
    return frame;
}

void DecodedVideoStream::DoSeek()
{
    // Reset here because a seek need not raise the generation, and the cover picture must be shown
    // again even then.
    m_stillShown = false;
    m_source->Seek(m_requested);
    m_seekTarget = m_requested;
    m_next = m_requested;
}

// The shape as displayed: 720 by 576 with a sample aspect of 16:15 gives 768 / 576, about 1.33.
// Unknown dimensions give 0, an unknown sample aspect counts as square.
double DecodedVideoStream::GetDisplayAspect() const
{
    const AVCodecParameters* par = m_source->Context()->streams[m_stream]->codecpar;
    if (par->width <= 0 || par->height <= 0)
        return 0;
    double sar = par->sample_aspect_ratio.num > 0 ? av_q2d(par->sample_aspect_ratio) : 1.0;
    return par->width * sar / par->height;
}

DecodedAudioStream::DecodedAudioStream(std::shared_ptr<MediaSource> source, int stream)
    : DecodedStreamBase(std::move(source), stream)
{
}

DecodedAudioStream::~DecodedAudioStream()
{
    av_channel_layout_uninit(&m_layout);
}

// 1024 samples at 48000 Hz last 21333 microseconds. A frame without a rate counts as having no
// length.
int64_t DecodedAudioStream::FrameDuration(const AVFrame* frame) const
{
    return frame->sample_rate > 0 ? av_rescale(frame->nb_samples, AV_TIME_BASE, frame->sample_rate) : 0;
}

int64_t DecodedAudioStream::GetDuration() const
{
    const AVStream* st = m_source->Context()->streams[m_stream];
    if (st->duration > 0)
        return av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q);
    return m_source->Duration();
}

// Builds the conversion chain for the first frame and again when the rate, sample format or layout
// differs. Null means that the chain has no output yet, and Read goes on to the next frame.
Media::FramePtr DecodedAudioStream::Convert(AVFrame* frame)
{
    if (!m_chain || frame->sample_rate != m_rate || frame->format != m_format ||
        av_channel_layout_compare(&frame->ch_layout, &m_layout)) {
        m_rate = frame->sample_rate;
        m_format = AVSampleFormat(frame->format);
        av_channel_layout_uninit(&m_layout);
        if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
            av_channel_layout_default(&m_layout, std::max(frame->ch_layout.nb_channels, 1));
        else
            av_channel_layout_copy(&m_layout, &frame->ch_layout);
        Media::CompositionAudioFormat from;
        from.sampleRate = m_rate;
        from.sampleFormat = m_format;
        from.layout = m_layout;
        Media::CompositionAudioFormat to;
        to.sampleRate = kAudioSampleRate;
        to.sampleFormat = kAudioSampleFormat;
        av_channel_layout_default(&to.layout, kAudioChannels);
        m_chain = std::make_unique<Media::CompositionAudioChain>(from, AV_TIME_BASE_Q, to);
        av_channel_layout_uninit(&to.layout);
    }
    // The frame must name the same layout that the chain was built for, so the default chosen
    // above is written into it.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_uninit(&frame->ch_layout);
        av_channel_layout_copy(&frame->ch_layout, &m_layout);
    }
    // Kept before the push, so that the time does not depend on what the chain leaves in the
    // frame.
    const int64_t pts = frame->pts;
    m_chain->Push(frame);
    Media::FramePtr out = Media::MakeFrame();
    if (m_chain->Pull(out.get()) < 0)
        return nullptr;
    // The resampler keeps a few samples back; the time is the input's.
    out->pts = pts;
    return out;
}

Media::FramePtr DecodedAudioStream::Read()
{
    if (m_terminated)
        return nullptr;
    for (;;) {
        Media::FramePtr frame = NextFrame();
        if (!frame)
            return nullptr;
        if (frame->sample_rate <= 0 || frame->nb_samples <= 0)
            continue;
        Media::FramePtr out = Convert(frame.get());
        if (out)
            return out;
    }
}

void DecodedAudioStream::DoSeek()
{
    m_source->Seek(m_requested);
    m_seekTarget = m_requested;
    m_next = m_requested;
    m_chain.reset();  // no samples from before the seek
}

} // namespace Player
} // namespace Brenic
