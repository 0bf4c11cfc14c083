#include "engine/ModelEventDispatcher.h"

#include <glog/logging.h>

#include <exception>

namespace Brenic {

ModelEventDispatcher::ModelEventDispatcher() : m_thread([this] { Run(); }) {}

ModelEventDispatcher::~ModelEventDispatcher()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ModelEventDispatcher::Post(Event event)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(event));
    }
    m_wake.notify_one();
}

void ModelEventDispatcher::Flush()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void ModelEventDispatcher::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        if (m_queue.empty()) {
            if (m_stop)
                return;
            continue;
        }
        Event event = std::move(m_queue.front());
        m_queue.pop_front();
        m_busy = true;
        lock.unlock();
        m_handlers.PerformForEachEventHandler([&](ITranscoderModelEvent* h) {
            try {
                event(*h);
            } catch (const std::exception& e) {
                LOG(ERROR) << "A model observer threw: " << e.what();
            } catch (...) {
                LOG(ERROR) << "A model observer threw an unknown exception";
            }
        });
        lock.lock();
        m_busy = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

} // namespace Brenic
