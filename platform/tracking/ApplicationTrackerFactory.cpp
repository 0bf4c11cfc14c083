#include "tracking/ApplicationTrackerFactory.h"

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
};
State& GetState()
{
    static State state;
    return state;
}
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
}

std::shared_ptr<IApplicationTracker> ApplicationTrackerFactory::GetApplicationTracker()
{
    State& s = GetState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.consentAtStart || s.filePath.empty() || !Ask(s.consent))
        return nullptr;
    if (!s.tracker)
        s.tracker = std::make_shared<LocalApplicationTracker>(s.filePath);
    return s.tracker;
}

} // namespace Tracking
} // namespace Brenic
