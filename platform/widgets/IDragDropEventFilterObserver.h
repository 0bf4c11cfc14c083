// Receives local files dragged onto or dropped on a view.
#pragma once

#include <string>

namespace Brenic {
namespace Gui {

class IDragDropEventFilterObserver {
public:
    virtual ~IDragDropEventFilterObserver() = default;
    // Whether a drag carrying this local file (UTF-8 path) may be dropped.
    virtual bool HandleFileDrag(const std::string& path) = 0;
    // The file was dropped; true when it was taken.
    virtual bool HandleFileDrop(const std::string& path) = 0;
};

} // namespace Gui
} // namespace Brenic
