/*
 * Builds a libavfilter graph step by step and turns each failed call into a ConversionError.
 * Filters are added first, then linked, and Configure comes last, when the graph checks its links
 * and settles the formats. The graph owns its filters, so the pointers handed out are valid only
 * as long as this object lives.
 */
#include "media/CompositionFilterGraph.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavfilter/avfilter.h>
#include <libavutil/opt.h>
}

namespace Brenic {
namespace Media {

CompositionFilterGraph::CompositionFilterGraph() : m_graph(avfilter_graph_alloc())
{
    if (!m_graph)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot allocate a filter graph");
    // The codecs already use every core; one filter thread keeps the pipeline's copies low.
    m_graph->nb_threads = 1;
}

AVFilterContext* CompositionFilterGraph::Alloc(const char* filterName)
{
    const AVFilter* filter = avfilter_get_by_name(filterName);
    if (!filter)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, std::string("The filter ") + filterName + " is missing");
    // The counter runs over all filters of the graph, so two of a kind get different names, such
    // as scale_0 and scale_2, and a link error tells them apart.
    const std::string name = std::string(filterName) + "_" + std::to_string(m_count++);
    AVFilterContext* ctx = avfilter_graph_alloc_filter(m_graph.get(), filter, name.c_str());
    if (!ctx)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, std::string("Cannot create the filter ") + filterName);
    return ctx;
}

void CompositionFilterGraph::Init(AVFilterContext* filter)
{
    // No option text is passed: the options must already be set on the context, as initialising
    // reads them.
    const int rc = avfilter_init_str(filter, nullptr);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR,
                              std::string("Cannot set up the filter ") + filter->filter->name + ": " + AvErrorText(rc));
}

AVFilterContext* CompositionFilterGraph::Add(const char* filterName, const Options& options)
{
    AVFilterContext* ctx = Alloc(filterName);
    for (const auto& [key, value] : options) {
        // A filter's own options live in its private child object; without the search flag only
        // the generic ones of the context would be found.
        const int rc = av_opt_set(ctx, key.c_str(), value.c_str(), AV_OPT_SEARCH_CHILDREN);
        if (rc < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, std::string("Cannot set the option ") + key + " of " +
                                                               filterName + ": " + AvErrorText(rc));
    }
    Init(ctx);
    return ctx;
}

void CompositionFilterGraph::Link(AVFilterContext* a, AVFilterContext* b)
{
    const int rc = avfilter_link(a, 0, b, 0);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, std::string("Cannot link ") + a->name + " to " + b->name);
}

void CompositionFilterGraph::LinkInput(AVFilterContext* a, AVFilterContext* b, unsigned input)
{
    // Inputs count from 0, so the second input of an overlay is 1.
    const int rc = avfilter_link(a, 0, b, input);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, std::string("Cannot link ") + a->name + " to " + b->name);
}

void CompositionFilterGraph::Chain(const std::vector<AVFilterContext*>& filters)
{
    // An empty list or a single filter links nothing.
    for (size_t i = 1; i < filters.size(); ++i)
        Link(filters[i - 1], filters[i]);
}

void CompositionFilterGraph::Configure()
{
    const int rc = avfilter_graph_config(m_graph.get(), nullptr);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot configure the filter graph: " + AvErrorText(rc));
}

} // namespace Media
} // namespace Brenic
