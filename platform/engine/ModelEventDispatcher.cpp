/*
 * Queues model events on a serial thread and hands each one to the registered observers there, so
 * the poster never waits for them.
 */
#include "engine/ModelEventDispatcher.h"

#include <glog/logging.h>

#include <exception>

namespace Brenic {

ModelEventDispatcher::ModelEventDispatcher() : m_thread("model events", SerialExecutor::AtEnd::RunQueued) {}

void ModelEventDispatcher::Post(Event event)
{
    // The task owns the event, because it usually runs after Post has returned.
    m_thread.Post([this, event = std::move(event)] {
        // One observer that throws does not keep the event from the others.
        m_handlers.PerformForEachEventHandler([&](ITranscoderModelEvent* h) {
            try {
                event(*h);
            } catch (const std::exception& e) {
                LOG(ERROR) << "A model observer threw: " << e.what();
            } catch (...) {
                LOG(ERROR) << "A model observer threw an unknown exception";
            }
        });
    });
}

} // namespace Brenic
