/*
 * Runs keyed tasks on threads that live as long as the pool. Post queues a task and wakes a
 * worker; Run takes the front task, executes it without the lock and reports when the pool falls
 * idle. The queue, the running count and the stop flag are shared under m_mutex, with m_wake for
 * the workers and m_idle for WaitIdle.
 */
#include "engine/AnalysisPool.h"

#include <glog/logging.h>

#include <algorithm>
#include <exception>

namespace Brenic {

AnalysisPool::AnalysisPool(unsigned threads)
{
    // At least one thread, or posted tasks would wait for ever.
    threads = std::max(1u, threads);
    for (unsigned i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { Run(); });
}

AnalysisPool::~AnalysisPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the lock, so that a worker between testing its condition and sleeping cannot
        // miss the wake-up.
        m_stop = true;
        m_queue.clear();
    }
    m_wake.notify_all();
    for (auto& t : m_threads)
        t.join();
}

void AnalysisPool::Post(const std::string& key, std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        m_queue.push_back(Task{key, std::move(task)});
    }
    m_wake.notify_one();
}

void AnalysisPool::Raise(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The raised tasks keep their order among themselves, and so do the others.
    std::stable_partition(m_queue.begin(), m_queue.end(), [&](const Task& t) { return t.key == key; });
}

void AnalysisPool::Cancel(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [&](const Task& t) { return t.key == key; }),
                  m_queue.end());
    if (m_queue.empty() && m_running == 0)
        m_idle.notify_all();
}

void AnalysisPool::CancelAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    if (m_running == 0)
        m_idle.notify_all();
}

void AnalysisPool::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void AnalysisPool::Run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Checked before the queue, so a stop wins over waiting tasks.
        if (m_stop)
            return;
        Task task = std::move(m_queue.front());
        m_queue.pop_front();
        // Counted before the lock is released; otherwise WaitIdle could see an empty queue while
        // this task is about to start.
        ++m_running;
        lock.unlock();
        // An exception leaving a thread's function would end the process.
        try {
            task.fn();
        } catch (const std::exception& e) {
            LOG(ERROR) << "Analysis task failed: " << e.what();
        } catch (...) {
            LOG(ERROR) << "Analysis task failed with an unknown exception";
        }
        lock.lock();
        --m_running;
        if (m_queue.empty() && m_running == 0)
            m_idle.notify_all();
    }
}

} // namespace Brenic
