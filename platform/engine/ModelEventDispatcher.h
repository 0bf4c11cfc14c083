// Delivers the model's events to its observers on one engine thread, in the order they were
// posted. Posting never calls an observer, so the model may post under its own lock.
#pragma once

#include "core/EventHandlerList.h"
#include "engine/ITranscoderModelEvent.h"
#include "engine/SerialExecutor.h"

#include <functional>

namespace Brenic {

class ModelEventDispatcher {
public:
    using Event = std::function<void(ITranscoderModelEvent&)>;

    ModelEventDispatcher();
    // Delivers what is queued, then stops.
    ~ModelEventDispatcher() = default;
    ModelEventDispatcher(const ModelEventDispatcher&) = delete;
    ModelEventDispatcher& operator=(const ModelEventDispatcher&) = delete;

    void Register(ITranscoderModelEvent* handler) { m_handlers.RegisterEventHandler(handler); }
    // Returns when no call to the handler runs and none will follow.
    void Unregister(ITranscoderModelEvent* handler) { m_handlers.UnregisterEventHandler(handler); }

    void Post(Event event);
    // Waits until every event posted so far was delivered (not from an observer).
    void Flush() { m_thread.Flush(); }

private:
    Core::EventHandlerList<ITranscoderModelEvent> m_handlers;
    // Last: its thread ends before the handler list goes.
    SerialExecutor m_thread;
};

} // namespace Brenic
