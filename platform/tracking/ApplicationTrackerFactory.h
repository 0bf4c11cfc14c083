// Gives the usage tracker, or nothing when the user does not allow statistics. Consent is asked
// anew on every call (withdrawing it stops recording at once); giving it takes effect at the next
// start, because the start-up consent is fixed once per run.
#pragma once

#include "tracking/IApplicationTracker.h"

#include <vector>

#include <functional>
#include <memory>

namespace Brenic {
namespace Tracking {

class ApplicationTrackerFactory {
public:
    // consent: whether statistics are allowed now; an empty function means "unknown", and no tracker
    // is given. filePath: where the local tracker appends its lines.
    static void Configure(std::function<bool()> consent, std::string filePath);
    // Forgets the configuration and the tracker (the next Configure starts a new run).
    static void Reset();
    static std::shared_ptr<IApplicationTracker> GetApplicationTracker();
    // The event trackers that record through this factory (kept until Reset, not owned).
    static void AddWrapper(const std::shared_ptr<class GeneralBrenicTracker>& tracker);
    static std::vector<std::shared_ptr<class GeneralBrenicTracker>> GetWrappers();
};

} // namespace Tracking
} // namespace Brenic
