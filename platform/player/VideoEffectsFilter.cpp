/*
 * Runs pictures through a libavfilter graph that is built on demand and reused while the effects
 * and the input's size and pixel format stay the same. Initialize only swaps the settings under
 * the mutex; Process copies them, compares them with what the graph was built for and lets Build
 * replace it. The graph and its end points are used outside the lock, so Process belongs to one
 * thread.
 */
#include "player/VideoEffectsFilter.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <cmath>

namespace Brenic {
namespace Player {

int VideoEffects::QuarterTurns(int degrees)
{
    // The remainder of a negative number is negative, so -90 is lifted to 270 first and gives 315
    // / 90 = 3 turns; 350 gives 395 / 90 = 4, which the last % 4 folds to 0.
    const int normal = ((degrees % 360) + 360) % 360;
    return ((normal + 45) / 90) % 4;
}

VideoEffectsFilter::VideoEffectsFilter(VideoEffects effects) : m_effects(effects) {}

void VideoEffectsFilter::Initialize(const VideoEffects& effects)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_effects = effects;
}

VideoEffects VideoEffectsFilter::GetSettings() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_effects;
}

void VideoEffectsFilter::Build(const AVFrame* frame, const VideoEffects& effects)
{
    m_graph.reset();
    m_source = m_sink = nullptr;
    // Recorded before the graph exists: if a step below throws, m_graph stays null and the last
    // test in Process makes the next frame build again.
    m_built = effects;
    m_width = frame->width;
    m_height = frame->height;
    m_format = frame->format;
    if (effects.IsIdentity())
        return;
    auto graph = std::make_unique<Media::CompositionFilterGraph>();
    m_source = graph->Alloc("buffer");
    av_opt_set_int(m_source, "width", frame->width, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(m_source, "height", frame->height, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_pixel_fmt(m_source, "pix_fmt", AVPixelFormat(frame->format), AV_OPT_SEARCH_CHILDREN);
    av_opt_set_q(m_source, "time_base", AV_TIME_BASE_Q, AV_OPT_SEARCH_CHILDREN);
    const AVRational sar = frame->sample_aspect_ratio.num > 0 ? frame->sample_aspect_ratio : AVRational{1, 1};
    av_opt_set_q(m_source, "pixel_aspect", sar, AV_OPT_SEARCH_CHILDREN);
    // The buffer source checks its size, format and time base when initialised, so the options
    // have to be set before this.
    graph->Init(m_source);
    std::vector<AVFilterContext*> chain{m_source};
    // The conversion's filters, so that the output view shows what the conversion writes.
    effects.AddFilters(*graph, chain, frame->width, frame->height);
    m_sink = graph->Add("buffersink");
    chain.push_back(m_sink);
    graph->Chain(chain);
    graph->Configure();
    m_graph = std::move(graph);
}

Media::FramePtr VideoEffectsFilter::Process(const AVFrame* frame)
{
    const VideoEffects effects = GetSettings();
    if (!(effects == m_built) || frame->width != m_width || frame->height != m_height || frame->format != m_format ||
        (!m_graph && !effects.IsIdentity()))
        Build(frame, effects);
    Media::FramePtr out = Media::MakeFrame();
    // Without a graph the effects change nothing: the result shares the input's buffers through a
    // new reference and no pixels are copied.
    if (!m_graph) {
        if (av_frame_ref(out.get(), frame) < 0)
            throw Media::ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
        return out;
    }
    // These filters give one picture for each (the denoiser's memory and the auto contrast's
    // smoothing look back only): pushed and pulled at once, nothing stays inside.
    int rc = av_buffersrc_add_frame_flags(m_source, const_cast<AVFrame*>(frame), AV_BUFFERSRC_FLAG_KEEP_REF);
    if (rc >= 0)
        rc = av_buffersink_get_frame(m_sink, out.get());
    if (rc < 0)
        throw Media::ConversionError(Proc::TE_INTERNAL_ERROR, "The picture effects failed: " + Media::AvErrorText(rc));
    out->pts = frame->pts;
    return out;
}

} // namespace Player
} // namespace Brenic
