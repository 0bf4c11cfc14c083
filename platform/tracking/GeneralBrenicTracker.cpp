/*
 * Merges an event's parameters from several sources and passes the result to the recorder the
 * factory gives at that moment. Fillers, common parameters and the tracker's own keys are stored
 * beforehand. SendEvent checks the started and finished flags, then asks for the recorder, and
 * only then composes, so fillers do not run for an event that will not be recorded. No member is
 * locked here, so calls from several threads need ordering by the caller.
 */
#include "tracking/GeneralBrenicTracker.h"

#include "tracking/ApplicationTrackerFactory.h"

namespace Brenic {
namespace Tracking {

const std::string GeneralBrenicTracker::APP_FIRST_START = "APP_FIRST_START";
const std::string GeneralBrenicTracker::APP_EVERY_START = "APP_EVERY_START";
const std::string GeneralBrenicTracker::APP_EXIT = "APP_EXIT";
const std::string GeneralBrenicTracker::APP_FAILED = "APP_FAILED";
const std::string GeneralBrenicTracker::SID = "SID";
const std::string GeneralBrenicTracker::KEY_PRODUCT = "PRODUCT";
const std::string GeneralBrenicTracker::KEY_APP_VERSION = "APP_VERSION";
const std::string GeneralBrenicTracker::KEY_PLATFORM = "PLATFORM";

GeneralBrenicTracker::GeneralBrenicTracker() = default;
GeneralBrenicTracker::~GeneralBrenicTracker() = default;

void GeneralBrenicTracker::RegisterFiller(const std::string& event, std::shared_ptr<IDataFiller> filler)
{
    // Null fillers are dropped here, which lets Compose call each stored one without a check.
    if (filler)
        m_fillers[event].push_back(std::move(filler));
}

void GeneralBrenicTracker::ClearEvent(const std::string& event)
{
    m_fillers.erase(event);
}

void GeneralBrenicTracker::SetCommonParameters(const Params& params)
{
    m_common = params;
}

void GeneralBrenicTracker::StartTracking(const std::string& product, const std::string& version,
                                         const std::string& productText)
{
    m_own = {{KEY_PRODUCT, productText.empty() ? product : productText},
             {KEY_APP_VERSION, version},
             {KEY_PLATFORM, "linux"}};
    m_started = true;
}

void GeneralBrenicTracker::FinishTracking()
{
    // Nothing in this class clears the flag, so a later StartTracking does not resume sending.
    m_finished = true;
    m_fillers.clear();
}

GeneralBrenicTracker::Params GeneralBrenicTracker::Compose(const std::string& event, const Params& params) const
{
    Params all = params;
    const auto fillers = m_fillers.find(event);
    if (fillers != m_fillers.end()) {
        // Fillers work on the event's own map and run before the merge below, so a filler can
        // overwrite a value the event gave.
        for (const auto& filler : fillers->second)
            filler->appendParams(all);
    }
    // insert() does nothing for a key already present, so the order sets the priority: with
    // PRODUCT "A" in m_common and "B" in m_own, "A" is recorded.
    for (const Params* extra : {&m_common, &m_own}) {
        for (const auto& p : *extra)
            all.insert(p);  // keeps a value the event or a filler gave
    }
    return all;
}

void GeneralBrenicTracker::SendEvent(const std::string& event, const Params& params)
{
    if (!IsTracking())
        return;
    // Asked anew each time: no recorder once the user has withdrawn consent.
    const std::shared_ptr<IApplicationTracker> recorder = ApplicationTrackerFactory::GetApplicationTracker();
    if (!recorder)
        return;
    recorder->TrackEvent(event, Compose(event, params));
}

} // namespace Tracking
} // namespace Brenic
