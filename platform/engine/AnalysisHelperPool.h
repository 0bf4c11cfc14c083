// Analysis outside the application process: a small pool of long-lived helper processes, each
// working one file at a time on its own thread of a boost::asio thread pool. Tasks wait in one
// queue that can move a key's tasks to the front; a task gets the helper it runs with. The threads
// start with the first task: a program that analyses nothing (or not yet) has none of them.
#pragma once

#include "engine/AnalysisHelper.h"

#include <boost/asio/thread_pool.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Brenic {

class AnalysisHelperPool {
public:
    using Task = std::function<void(AnalysisHelper&)>;

    // A file whose analysis takes longer is given up (the helper is killed and restarted).
    static constexpr std::chrono::milliseconds DEFAULT_TIMEOUT{30000};

    AnalysisHelperPool(unsigned helpers, std::string program);
    // Drops the waiting tasks, interrupts the running ones (their calls fail), ends the helpers.
    ~AnalysisHelperPool();
    AnalysisHelperPool(const AnalysisHelperPool&) = delete;
    AnalysisHelperPool& operator=(const AnalysisHelperPool&) = delete;

    // reelsmith-analyse where the application keeps its helper programs.
    static std::string DefaultProgram();

    void Post(const std::string& key, Task task);
    // Moves the waiting tasks of that key to the front.
    void Raise(const std::string& key);
    // Drops the waiting tasks of that key.
    void Cancel(const std::string& key);
    void CancelAll();
    // Waits until no task waits or runs.
    void WaitIdle();
    void SetTimeout(std::chrono::milliseconds timeout);

private:
    struct Entry {
        std::string key;
        Task task;
    };
    void RunOne();

    std::mutex m_mutex;
    std::condition_variable m_idle;
    std::deque<Entry> m_queue;
    std::vector<std::unique_ptr<AnalysisHelper>> m_helpers;
    std::vector<AnalysisHelper*> m_free;
    unsigned m_running = 0;
    bool m_stop = false;
    const unsigned m_threadCount;
    // Made under m_mutex by the first Post, never replaced; joined by the destructor.
    std::unique_ptr<boost::asio::thread_pool> m_threads;
};

} // namespace Brenic
