/*
 * Keeps the tracking configuration in one process-wide state behind a mutex and hands out a shared
 * local tracker while consent allows it. Configure samples consent once; a later request needs
 * both that sample and a fresh yes, then creates the tracker on first demand and reuses it.
 * Wrappers sit in the same state as weak pointers, so being listed does not keep them alive.
 */
#include "tracking/ApplicationTrackerFactory.h"

#include "tracking/GeneralBrenicTracker.h"
#include "tracking/LocalApplicationTracker.h"

#include <mutex>

namespace Brenic {
namespace Tracking {

namespace {
struct State {
    std::mutex mutex;
    std::function<bool()> consent;
    std::string filePath;
    bool consentAtStart = false;
    std::shared_ptr<IApplicationTracker> tracker;
    std::vector<std::weak_ptr<GeneralBrenicTracker>> wrappers;
};
State& GetState()
{
    static State state;
    return state;
}
// An empty or throwing function counts as no consent. It runs with the state's mutex held, so it
// must not call back into the factory: the mutex is not recursive.
bool Ask(const std::function<bool()>& consent)
{
    try {
        return consent && consent();
    } catch (...) {
        return false;
    }
}
} // namespace

void ApplicationTrackerFactory::Configure(std::function<bool()> consent, std::string filePath)
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.consent = std::move(consent);
    s.filePath = std::move(filePath);
    s.consentAtStart = Ask(s.consent);
    // The next request then builds a tracker for the new path, while holders of the old one keep
    // it.
    s.tracker.reset();
}

void ApplicationTrackerFactory::Reset()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.consent = nullptr;
    s.filePath.clear();
    s.consentAtStart = false;
    s.tracker.reset();
    s.wrappers.clear();
}

std::shared_ptr<IApplicationTracker> ApplicationTrackerFactory::GetApplicationTracker()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // If consent was false at Configure and is true now, the answer stays nullptr until Configure
    // runs again.
    if (!s.consentAtStart || s.filePath.empty() || !Ask(s.consent))
        return nullptr;
    if (!s.tracker)
        s.tracker = std::make_shared<LocalApplicationTracker>(s.filePath);
    return s.tracker;
}

} // namespace Tracking
} // namespace Brenic

namespace Brenic {
namespace Tracking {

void ApplicationTrackerFactory::AddWrapper(const std::shared_ptr<GeneralBrenicTracker>& tracker)
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (tracker)
        s.wrappers.push_back(tracker);
}

std::vector<std::shared_ptr<GeneralBrenicTracker>> ApplicationTrackerFactory::GetWrappers()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<std::shared_ptr<GeneralBrenicTracker>> alive;
    for (const auto& w : s.wrappers) {
        // lock() gives null for a destroyed wrapper, which is left out; the others live at least
        // as long as the returned list.
        if (auto t = w.lock())
            alive.push_back(t);
    }
    return alive;
}

} // namespace Tracking
} // namespace Brenic
