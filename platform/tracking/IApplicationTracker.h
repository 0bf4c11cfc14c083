// The usage tracker: named events with text parameters, and error reports.
#pragma once

#include <map>
#include <string>

namespace Brenic {
namespace Tracking {

class IApplicationTracker {
public:
    virtual ~IApplicationTracker() = default;
    virtual void TrackEvent(const std::string& name, const std::map<std::string, std::string>& parameters) = 0;
    // An error event with a short description (an exception's what()); diagnostic details belong in
    // the local log, not in a tracker report.
    virtual void ReportError(const std::string& name, const std::string& description) = 0;
};

} // namespace Tracking
} // namespace Brenic
