// A libavfilter graph built filter by filter through the API: every option is set on its own with
// av_opt_set*, so no value (a path, a text) is ever parsed as graph syntax.
#pragma once

#include "media/FormatHandles.h"

#include <string>
#include <utility>
#include <vector>

namespace Brenic {
namespace Media {

class CompositionFilterGraph {
public:
    // Throws ConversionError (internal error) when the graph cannot be allocated.
    CompositionFilterGraph();
    CompositionFilterGraph(const CompositionFilterGraph&) = delete;
    CompositionFilterGraph& operator=(const CompositionFilterGraph&) = delete;

    using Options = std::vector<std::pair<std::string, std::string>>;

    // Creates, sets the options of and initialises one filter; throws ConversionError.
    AVFilterContext* Add(const char* filterName, const Options& options = {});
    // Creates a filter whose options the caller sets (typed av_opt_set_*), then Init.
    AVFilterContext* Alloc(const char* filterName);
    void Init(AVFilterContext* filter);
    // Links a's first output to b's first input.
    void Link(AVFilterContext* a, AVFilterContext* b);
    // Links the filters one after another.
    void Chain(const std::vector<AVFilterContext*>& filters);
    // Links a's output to the given input of b (a second input of a mixing filter).
    void LinkInput(AVFilterContext* a, AVFilterContext* b, unsigned input);
    void Configure();

    AVFilterGraph* Get() const { return m_graph.get(); }

private:
    FilterGraphPtr m_graph;
    int m_count = 0;
};

} // namespace Media
} // namespace Brenic
