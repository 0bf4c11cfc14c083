// The application's usage tracker: events with parameter maps, per-event fillers and common
// parameters, handed to the local event recorder of ApplicationTrackerFactory. The recorder is
// asked for at every event, so a withdrawn consent stops the recording at once; nothing is kept
// back for later.
#pragma once

#include "tracking/IDataFiller.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Brenic {
namespace Tracking {

class IApplicationTracker;

class GeneralBrenicTracker {
public:
    using Params = std::map<std::string, std::string>;

    static const std::string APP_FIRST_START;
    static const std::string APP_EVERY_START;
    static const std::string APP_EXIT;
    static const std::string APP_FAILED;
    // The key of the application session id.
    static const std::string SID;
    // Keys the tracker itself adds to every event once it has been started.
    static const std::string KEY_PRODUCT;
    static const std::string KEY_APP_VERSION;
    static const std::string KEY_PLATFORM;

    GeneralBrenicTracker();
    ~GeneralBrenicTracker();
    GeneralBrenicTracker(const GeneralBrenicTracker&) = delete;
    GeneralBrenicTracker& operator=(const GeneralBrenicTracker&) = delete;

    // Every later sending of the event also carries what the filler adds, in registration order.
    void RegisterFiller(const std::string& event, std::shared_ptr<IDataFiller> filler);
    // Drops the fillers registered for the event so far.
    void ClearEvent(const std::string& event);
    // These parameters go with every event from now on; an event's own value of the key wins.
    void SetCommonParameters(const Params& params);
    // Ready to send. product: the product's short name; version: its version text; productText:
    // the product's title.
    void StartTracking(const std::string& product, const std::string& version, const std::string& productText);
    // Nothing is sent after this.
    void FinishTracking();
    bool IsTracking() const { return m_started && !m_finished; }

    // Records the event with its map, then the fillers' parameters, then the common ones. Does
    // nothing before StartTracking, after FinishTracking, or while the factory gives no recorder
    // (the user does not allow statistics).
    void SendEvent(const std::string& event, const Params& params);

    // The parameters the event would be recorded with now (for tests and SendEvent).
    Params Compose(const std::string& event, const Params& params) const;

private:
    std::map<std::string, std::vector<std::shared_ptr<IDataFiller>>> m_fillers;
    Params m_common;
    Params m_own;
    bool m_started = false;
    bool m_finished = false;
};

} // namespace Tracking
} // namespace Brenic
