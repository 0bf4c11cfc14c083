/*
 * Runs sound frames through a libavfilter graph built lazily by Push and rebuilt when the effects
 * or the channel count change. Push feeds the graph, Drain moves what comes out to a queue, and
 * Pull takes from its front; with identity effects there is no graph and frames go straight to the
 * queue. The mutex guards the requested settings alone, so Push, Pull and Reset must stay on one
 * thread.
 */
#include "player/AudioVolumeFilter.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"
#include "player/AudioFormat.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
}

namespace Brenic {
namespace Player {

AudioVolumeFilter::AudioVolumeFilter(Media::CompositionAudioEffects effects) : m_effects(effects) {}

void AudioVolumeFilter::Initialize(const Media::CompositionAudioEffects& effects)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_effects = effects;
}

Media::CompositionAudioEffects AudioVolumeFilter::GetSettings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_effects;
}

void AudioVolumeFilter::Reset()
{
    m_graph.reset();
    // The graph owns both filter contexts, so these pointers are cleared whenever it goes.
    m_source = m_sink = nullptr;
    m_ready.clear();
}

void AudioVolumeFilter::Build(const AVFrame* frame, const Media::CompositionAudioEffects& effects)
{
    // What the old filters still hold comes out first.
    if (m_graph && av_buffersrc_add_frame_flags(m_source, nullptr, 0) >= 0)
        Drain();
    m_graph.reset();
    m_source = m_sink = nullptr;
    // Recorded before the identity return, so that Push finds the settings unchanged and does not
    // come back here for every frame.
    m_built = effects;
    m_channels = frame->ch_layout.nb_channels;
    if (effects.IsIdentity())
        return;
    auto graph = std::make_unique<Media::CompositionFilterGraph>();
    m_source = graph->Alloc("abuffer");
    // Frames arrive with their pts in microseconds, so the source has to count in the same unit.
    av_opt_set_q(m_source, "time_base", AV_TIME_BASE_Q, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(m_source, "sample_rate", frame->sample_rate, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_sample_fmt(m_source, "sample_fmt", AVSampleFormat(frame->format), AV_OPT_SEARCH_CHILDREN);
    char layout[64] = {};
    av_channel_layout_describe(&frame->ch_layout, layout, sizeof(layout));
    av_opt_set(m_source, "channel_layout", layout, AV_OPT_SEARCH_CHILDREN);
    graph->Init(m_source);
    std::vector<AVFilterContext*> chain{m_source};
    // The conversion's filters, so that the output view plays what the conversion writes.
    effects.AddFilters(*graph, chain);
    // Back to what the sound device takes.
    chain.push_back(graph->Add("aformat", {{"sample_fmts", av_get_sample_fmt_name(AVSampleFormat(frame->format))},
                                           {"sample_rates", std::to_string(frame->sample_rate)},
                                           {"channel_layouts", layout}}));
    m_sink = graph->Add("abuffersink");
    chain.push_back(m_sink);
    graph->Chain(chain);
    graph->Configure();
    m_graph = std::move(graph);
}

void AudioVolumeFilter::Drain()
{
    for (;;) {
        Media::FramePtr out = Media::MakeFrame();
        const int rc = av_buffersink_get_frame(m_sink, out.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0)
            throw Media::ConversionError(Proc::TE_INTERNAL_ERROR, "The sound effects failed: " + Media::AvErrorText(rc));
        // The sink may count in another unit than the source: with a time base of 1/48000, a pts
        // of 24000 becomes 500000 microseconds.
        if (out->pts != AV_NOPTS_VALUE)
            out->pts = av_rescale_q(out->pts, av_buffersink_get_time_base(m_sink), AV_TIME_BASE_Q);
        m_ready.push_back(std::move(out));
    }
}

void AudioVolumeFilter::Push(Media::FramePtr frame)
{
    if (!frame) {
        if (m_graph) {
            if (av_buffersrc_add_frame_flags(m_source, nullptr, 0) >= 0)
                Drain();
            // What is ready stays to be pulled.
            m_graph.reset();
            m_source = m_sink = nullptr;
        }
        return;
    }
    // One copy serves both the comparison and Build, so an Initialize in between takes effect with
    // the next frame.
    const Media::CompositionAudioEffects effects = GetSettings();
    // The last condition covers a graph dropped by Reset or by the end of the sound: the settings
    // still equal m_built then, yet a new graph is needed.
    if (!(effects == m_built) || frame->ch_layout.nb_channels != m_channels || (!m_graph && !effects.IsIdentity()))
        Build(frame.get(), effects);
    if (!m_graph) {
        m_ready.push_back(std::move(frame));
        return;
    }
    // Without a keep-reference flag the graph takes over the frame's data, so the frame must not
    // be used after this call.
    const int rc = av_buffersrc_add_frame_flags(m_source, frame.get(), 0);
    if (rc < 0)
        throw Media::ConversionError(Proc::TE_INTERNAL_ERROR, "The sound effects failed: " + Media::AvErrorText(rc));
    Drain();
}

Media::FramePtr AudioVolumeFilter::Pull()
{
    if (m_ready.empty())
        return nullptr;
    Media::FramePtr frame = std::move(m_ready.front());
    m_ready.pop_front();
    return frame;
}

} // namespace Player
} // namespace Brenic
