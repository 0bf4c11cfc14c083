/*
 * Builds and configures the whole filter graph in the constructor; afterwards Push feeds decoded
 * frames into its source and Pull takes converted ones from its sink. Filters may buffer or split
 * sound, so one push can yield no frame or several, and the caller should pull until it gets an
 * error code.
 */
#include "media/CompositionAudioChain.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <string>

namespace Brenic {
namespace Media {

namespace {

std::string LayoutText(const AVChannelLayout& layout)
{
    char text[128] = {0};
    if (av_channel_layout_describe(&layout, text, sizeof(text)) < 0)
        return std::string();
    return text;
}

} // namespace

CompositionAudioChain::CompositionAudioChain(const CompositionAudioFormat& source, AVRational timeBase,
                                             const CompositionAudioFormat& target,
                                             const CompositionAudioEffects& effects)
{
    m_source = m_graph.Alloc("abuffer");
    // The source's options must be set between Alloc and Init, because abuffer reads them when it
    // is initialised.
    av_opt_set_q(m_source, "time_base", timeBase, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(m_source, "sample_rate", source.sampleRate, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_sample_fmt(m_source, "sample_fmt", source.sampleFormat, AV_OPT_SEARCH_CHILDREN);
    av_opt_set(m_source, "channel_layout", LayoutText(source.layout).c_str(), AV_OPT_SEARCH_CHILDREN);
    m_graph.Init(m_source);

    std::vector<AVFilterContext*> chain{m_source};
    effects.AddFilters(m_graph, chain);
    chain.push_back(m_graph.Add("aresample"));
    // aformat converts nothing itself: it restricts what may pass, which makes aresample before it
    // produce exactly the target, for example 48000 Hz from 44100 Hz input.
    AVFilterContext* format = m_graph.Add("aformat", {{"sample_fmts", av_get_sample_fmt_name(target.sampleFormat)},
                                                      {"sample_rates", std::to_string(target.sampleRate)},
                                                      {"channel_layouts", LayoutText(target.layout)}});
    chain.push_back(format);
    m_sink = m_graph.Add("abuffersink");
    chain.push_back(m_sink);
    m_graph.Chain(chain);
    m_graph.Configure();
}

int CompositionAudioChain::Push(AVFrame* frame)
{
    // Without KEEP_REF the source would take over the frame's reference and leave the caller's
    // frame empty.
    return av_buffersrc_add_frame_flags(m_source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
}

int CompositionAudioChain::Pull(AVFrame* frame)
{
    return av_buffersink_get_frame(m_sink, frame);
}

AVRational CompositionAudioChain::OutputTimeBase() const
{
    // Pulled frames' pts count in this unit, which can differ from the timeBase given for pushed
    // ones.
    return av_buffersink_get_time_base(m_sink);
}

} // namespace Media
} // namespace Brenic
