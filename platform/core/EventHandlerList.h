// A thread-safe observer list. With SyncExecutePolicy the handlers are called under an execution
// mutex, so UnregisterEventHandler returns only when no call to that handler is running; after it
// returns no further call arrives.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

namespace Brenic {
namespace Core {

struct SyncExecutePolicy {};

template <class Handler, class Policy = SyncExecutePolicy>
class EventHandlerList {
public:
    // Ignores null handlers and handlers already registered.
    void RegisterEventHandler(Handler* handler)
    {
        if (!handler)
            return;
        std::lock_guard<std::mutex> lock(m_listMutex);
        if (std::find(m_handlers.begin(), m_handlers.end(), handler) == m_handlers.end())
            m_handlers.push_back(handler);
    }

    // Removes the first match; waits for calls in flight (on other threads).
    void UnregisterEventHandler(Handler* handler)
    {
        std::lock_guard<std::recursive_mutex> exec(m_execMutex);
        std::lock_guard<std::mutex> lock(m_listMutex);
        auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
        if (it != m_handlers.end())
            m_handlers.erase(it);
    }

    // Calls fn(handler) for each registered handler, in registration order. A handler that was
    // unregistered by an earlier handler of the same pass is skipped.
    template <class Fn>
    void PerformForEachEventHandler(Fn&& fn)
    {
        std::lock_guard<std::recursive_mutex> exec(m_execMutex);
        std::vector<Handler*> snapshot;
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            snapshot = m_handlers;
        }
        for (Handler* h : snapshot) {
            if (!Contains(h))
                continue;
            fn(h);
        }
    }

    bool Contains(Handler* handler) const
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
    }

    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_listMutex);
        return m_handlers.size();
    }

private:
    mutable std::mutex m_listMutex;
    std::recursive_mutex m_execMutex;
    std::vector<Handler*> m_handlers;
};

} // namespace Core
} // namespace Brenic
