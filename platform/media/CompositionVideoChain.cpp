/*
 * Brings decoded frames to the target's effects, rate, size and pixel format through a libavfilter
 * graph, or hands them on unchanged when IsNeeded finds nothing to do. The constructor decides
 * this once: a null m_graph turns Push and Pull into a slot for one frame. In both modes the
 * caller pushes a frame, pulls until EAGAIN, and at the end pushes null and pulls until EOF.
 * Pulled frames are timed in OutputTimeBase, which can differ from the source's.
 */
#include "media/CompositionVideoChain.h"

#include "media/ConversionError.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/frame.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <string>

namespace Brenic {
namespace Media {

namespace {

std::string Text(int v)
{
    return std::to_string(v);
}

std::string Text(AVRational r)
{
    return std::to_string(r.num) + "/" + std::to_string(r.den);
}

bool SameRate(AVRational a, AVRational b)
{
    // An unknown rate equals nothing, not even another unknown one. Values are compared, so 50/2
    // matches 25/1.
    return a.num > 0 && b.num > 0 && av_cmp_q(a, b) == 0;
}

} // namespace

bool CompositionVideoChain::IsNeeded(const CompositionVideoSource& source, const CompositionVideoTarget& target)
{
    if (!target.effects.IsIdentity())
        return true;
    const CompositionGeometry& g = target.geometry;
    if (g.width != source.width || g.height != source.height || g.IsPadded())
        return true;
    if (target.pixelFormat != source.pixelFormat)
        return true;
    // A target rate of 0 asks for no change, while a set target with an unknown source rate does
    // need the graph.
    if (target.frameRate.num > 0 && !SameRate(target.frameRate, source.frameRate))
        return true;
    return false;
}

CompositionVideoChain::CompositionVideoChain(const CompositionVideoSource& source,
                                             const CompositionVideoTarget& target)
    : m_timeBase(source.timeBase)
{
    if (!IsNeeded(source, target))
        return;
    m_graph = std::make_unique<CompositionFilterGraph>();
    CompositionFilterGraph& graph = *m_graph;

    // Allocated without initialising, because the buffer source checks its size, format and time
    // base in Init, after they are set.
    m_source = graph.Alloc("buffer");
    av_opt_set_int(m_source, "width", source.width, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_int(m_source, "height", source.height, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_pixel_fmt(m_source, "pix_fmt", source.pixelFormat, AV_OPT_SEARCH_CHILDREN);
    av_opt_set_q(m_source, "time_base", source.timeBase, AV_OPT_SEARCH_CHILDREN);
    AVRational sar = source.sampleAspect.num > 0 ? source.sampleAspect : AVRational{1, 1};
    av_opt_set_q(m_source, "pixel_aspect", sar, AV_OPT_SEARCH_CHILDREN);
    if (source.frameRate.num > 0)
        av_opt_set_q(m_source, "frame_rate", source.frameRate, AV_OPT_SEARCH_CHILDREN);
    graph.Init(m_source);

    std::vector<AVFilterContext*> chain{m_source};
    // The item's effects first: the rest of the chain sees the picture they make.
    target.effects.AddFilters(graph, chain, source.width, source.height);
    // The size after the effects is what scaling starts from: if they turn 1920x1080 into
    // 1080x1920, the tests below must compare with the latter.
    int width = source.width, height = source.height;
    AVRational effectSar{};
    target.effects.OutputSize(source.width, source.height, sar, width, height, effectSar);
    if (target.frameRate.num > 0 && !SameRate(target.frameRate, source.frameRate)) {
        chain.push_back(graph.Add("fps", {{"fps", Text(target.frameRate)}}));
        // One output frame in source ticks, the unit Push compares with: 25 fps at 1/90000 gives
        // 3600.
        m_outputFrameTime = av_rescale_q(1, av_inv_q(target.frameRate), source.timeBase);
    }
    const CompositionGeometry& g = target.geometry;
    if (g.contentWidth != width || g.contentHeight != height) {
        chain.push_back(graph.Add("scale", {{"w", Text(g.contentWidth)}, {"h", Text(g.contentHeight)},
                                            {"flags", "bicubic"}}));
    }
    // The picture is centred: 1440x1080 in a 1920x1080 frame gets x 240 and y 0.
    if (g.IsPadded()) {
        chain.push_back(graph.Add("pad", {{"width", Text(g.width)},
                                          {"height", Text(g.height)},
                                          {"x", Text((g.width - g.contentWidth) / 2)},
                                          {"y", Text((g.height - g.contentHeight) / 2)},
                                          {"color", "black"}}));
    }
    // The scale filter changes the pixel aspect to keep the displayed shape, so square output
    // needs it set back to 1.
    if (g.squarePixels && (g.contentWidth != width || g.contentHeight != height || g.IsPadded()))
        chain.push_back(graph.Add("setsar", {{"sar", "1"}}));
    if (target.pixelFormat != source.pixelFormat)
        chain.push_back(graph.Add("format", {{"pix_fmts", av_get_pix_fmt_name(target.pixelFormat)}}));
    m_sink = graph.Add("buffersink");
    chain.push_back(m_sink);
    graph.Chain(chain);
    graph.Configure();
    // Known only after Configure, as filters such as fps set a time base of their own.
    m_timeBase = av_buffersink_get_time_base(m_sink);
}

int CompositionVideoChain::Push(AVFrame* frame)
{
    if (m_graph) {
        if (!frame && m_lastFrameEnd != INT64_MIN) {
            // For example, a lone frame at 0 ending at 1000 with an output frame of 3600 ticks is
            // closed at 3600.
            int64_t end = m_lastFrameEnd;
            // A single picture (a still, a one-frame video) shorter than one frame of the forced
            // rate would be dropped by the rate filter: it lasts at least one output frame.
            if (m_pushed == 1 && m_outputFrameTime > 0 && m_firstPts != INT64_MIN)
                end = std::max(end, m_firstPts + m_outputFrameTime);
            return av_buffersrc_close(m_source, end, AV_BUFFERSRC_FLAG_PUSH);
        }
        if (frame) {
            if (m_pushed++ == 0)
                m_firstPts = frame->pts;
        }
        // KEEP_REF leaves the caller's frame with the caller. A null frame arrives here when no
        // end time is known, and ends the stream plainly.
        return av_buffersrc_add_frame_flags(m_source, frame, AV_BUFFERSRC_FLAG_KEEP_REF);
    }
    if (!frame) {
        m_ended = true;
        return 0;
    }
    if (!m_pending)
        m_pending.reset(av_frame_alloc());
    else if (m_pending->buf[0])
        return AVERROR(EAGAIN);  // the previous frame was not pulled yet
    if (!m_pending)
        return AVERROR(ENOMEM);
    // Takes a new reference to the same picture data, so the caller may release its own frame.
    return av_frame_ref(m_pending.get(), frame);
}

int CompositionVideoChain::Pull(AVFrame* frame)
{
    if (m_graph)
        return av_buffersink_get_frame(m_sink, frame);
    if (m_pending && m_pending->buf[0]) {
        // The move empties the slot, which is what lets the next Push succeed.
        av_frame_move_ref(frame, m_pending.get());
        return 0;
    }
    // The end is reported after the waiting frame was handed out, so a last frame pushed just
    // before null is not lost.
    return m_ended ? AVERROR_EOF : AVERROR(EAGAIN);
}

AVRational CompositionVideoChain::OutputTimeBase() const
{
    return m_timeBase;
}

} // namespace Media
} // namespace Brenic
