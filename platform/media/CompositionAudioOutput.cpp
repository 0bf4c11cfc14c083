/*
 * Collects sound in a FIFO and hands it to the encoder in frames of the size it takes. m_queued
 * counts the samples ever put in, padding included, and so marks where the sound ends; m_sent
 * counts those passed on and supplies the pts. Write and PadTo both finish with Encode, which
 * sends full chunks only; Flush sends the rest and must come last. Nothing here converts, so
 * frames must already have the encoder's sample format, rate and layout.
 */
#include "media/CompositionAudioOutput.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavutil/audio_fifo.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace Brenic {
namespace Media {

namespace {

// Gaps shorter than this are resampler jitter, not missing sound.
const int64_t kGapTolerance = 20000;

} // namespace

CompositionAudioOutput::CompositionAudioOutput(std::unique_ptr<CompositionEncoder> encoder, CompositionMuxer& muxer,
                                               int streamIndex)
    : m_encoder(std::move(encoder)), m_muxer(muxer), m_stream(streamIndex)
{
    AVCodecContext* ctx = m_encoder->Get();
    // Owned from the start, so that nothing is left behind when the constructor throws.
    m_fifo.reset(av_audio_fifo_alloc(ctx->sample_fmt, ctx->ch_layout.nb_channels, std::max(ctx->frame_size, 1024)));
    m_frame.reset(av_frame_alloc());
    m_packet.reset(av_packet_alloc());
    if (!m_fifo || !m_frame || !m_packet)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
}

int64_t CompositionAudioOutput::EndTime() const
{
    // For example, 96000 samples queued at 48000 Hz end at 2000000 microseconds.
    return av_rescale(m_queued, AV_TIME_BASE, m_encoder->Get()->sample_rate);
}

void CompositionAudioOutput::PadTo(int64_t outputTime)
{
    AVCodecContext* ctx = m_encoder->Get();
    // With outputTime 500000, 48000 Hz and 9600 samples queued, 24000 - 9600 = 14400 are missing,
    // written as three chunks of 4096 and one of 2112. A time already reached gives zero or less
    // and adds nothing.
    int64_t missing = av_rescale(outputTime, ctx->sample_rate, AV_TIME_BASE) - m_queued;
    while (missing > 0) {
        const int chunk = int(std::min<int64_t>(missing, 4096));
        av_frame_unref(m_frame.get());
        m_frame->nb_samples = chunk;
        m_frame->format = ctx->sample_fmt;
        av_channel_layout_copy(&m_frame->ch_layout, &ctx->ch_layout);
        if (av_frame_get_buffer(m_frame.get(), 0) < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
        // A new frame buffer holds arbitrary data, and silence is not zero bytes in every sample
        // format.
        av_samples_set_silence(m_frame->extended_data, 0, chunk, ctx->ch_layout.nb_channels, ctx->sample_fmt);
        if (av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(m_frame->extended_data), chunk) < chunk)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
        m_queued += chunk;
        missing -= chunk;
    }
    av_frame_unref(m_frame.get());
    Encode(false);
}

void CompositionAudioOutput::Write(const AVFrame* frame, int64_t outputTime)
{
    // At the very start any gap counts: the sound must not begin before the picture does.
    if (outputTime > EndTime() + (m_queued == 0 ? 0 : kGapTolerance))
        PadTo(outputTime);
    // The FIFO grows when it is full, so a short write means that memory ran out.
    if (av_audio_fifo_write(m_fifo.get(), reinterpret_cast<void**>(frame->extended_data), frame->nb_samples) <
        frame->nb_samples)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    m_queued += frame->nb_samples;
    Encode(false);
}

void CompositionAudioOutput::Flush()
{
    Encode(true);
    // The null frame tells the encoder that the stream has ended, so it must follow the last
    // samples sent by Encode(true).
    m_encoder->EncodeInto(nullptr, m_muxer, m_stream, m_packet.get());
}

void CompositionAudioOutput::Encode(bool all)
{
    AVCodecContext* ctx = m_encoder->Get();
    const int fixed = m_encoder->FixedFrameSize();
    // Without a fixed size, 4096 is used. With a fixed size of 1024 and 2500 samples waiting, two
    // frames go out and 452 samples stay for the next call, or leave as a short last frame when
    // all is set.
    const int chunk = fixed > 0 ? fixed : 4096;
    for (;;) {
        const int available = av_audio_fifo_size(m_fifo.get());
        if (available <= 0 || (available < chunk && !all))
            return;
        const int count = std::min(available, chunk);
        // The encoder may still hold the previous buffer, so the frame drops its reference and
        // gets a new one; size, format and layout must be set before the buffer is allocated.
        av_frame_unref(m_frame.get());
        m_frame->nb_samples = count;
        m_frame->format = ctx->sample_fmt;
        m_frame->sample_rate = ctx->sample_rate;
        av_channel_layout_copy(&m_frame->ch_layout, &ctx->ch_layout);
        if (av_frame_get_buffer(m_frame.get(), 0) < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
        av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(m_frame->extended_data), count);
        // Counting samples keeps the pts free of jumps, because gaps have already been filled with
        // silence.
        m_frame->pts = m_sent;  // time base 1/sample_rate
        m_sent += count;
        m_encoder->EncodeInto(m_frame.get(), m_muxer, m_stream, m_packet.get());
    }
}

} // namespace Media
} // namespace Brenic
