// A fixed number of worker threads that analyse items one task each; tasks wait in a queue that
// can move one item to the front.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Brenic {

class AnalysisPool {
public:
    explicit AnalysisPool(unsigned threads);
    // Drops waiting tasks and joins the workers (running tasks finish).
    ~AnalysisPool();
    AnalysisPool(const AnalysisPool&) = delete;
    AnalysisPool& operator=(const AnalysisPool&) = delete;

    void Post(const std::string& key, std::function<void()> task);
    // Moves the waiting tasks of that key to the front.
    void Raise(const std::string& key);
    // Drops the waiting tasks of that key.
    void Cancel(const std::string& key);
    void CancelAll();
    // Waits until no task waits or runs.
    void WaitIdle();

private:
    struct Task {
        std::string key;
        std::function<void()> fn;
    };
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Task> m_queue;
    unsigned m_running = 0;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};

} // namespace Brenic
