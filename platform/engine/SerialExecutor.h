// One thread that runs the tasks posted to it, one at a time, in the order they were posted: a
// boost::asio io_context with its own thread, the engine's one way of running work off the caller's
// thread. Posting never runs a task, so it may be done under the poster's own lock. The thread
// starts with the first task (or wait): an executor nobody uses costs no thread.
#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace Brenic {

class SerialExecutor {
public:
    // What the destructor does with tasks posted but not yet run.
    enum class AtEnd { RunQueued, DropQueued };

    // name: for the log, when a task throws.
    SerialExecutor(std::string name, AtEnd atEnd);
    // Runs or drops what is queued (see AtEnd), lets the running task end, then joins the thread.
    ~SerialExecutor();
    SerialExecutor(const SerialExecutor&) = delete;
    SerialExecutor& operator=(const SerialExecutor&) = delete;

    // A task that throws is logged; the tasks after it still run.
    void Post(std::function<void()> task);
    // Waits until every task posted so far has run. On the executor's own thread it would wait
    // for itself: there it logs and returns at once.
    void Flush();
    bool IsCurrentThread() const { return std::this_thread::get_id() == m_threadId.load(); }

private:
    void Start();

    std::string m_name;
    AtEnd m_atEnd;
    boost::asio::io_context m_context;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> m_work;
    std::once_flag m_started;
    // Set by the thread itself before it runs a task; no thread's id until then.
    std::atomic<std::thread::id> m_threadId{};
    std::thread m_thread;
};

} // namespace Brenic
