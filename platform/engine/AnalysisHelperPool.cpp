/*
 * Pairs queued tasks with helper processes. Post appends an entry and posts one RunOne to the
 * thread pool; RunOne takes whichever entry is then at the front and a free helper, runs the task
 * without the lock and gives the helper back. m_mutex guards the queue, the free list, the running
 * count and the stop flag, and m_idle tells WaitIdle when nothing waits or runs.
 */
#include "engine/AnalysisHelperPool.h"

#include "core/AppLocations.h"

#include <glog/logging.h>

#include <QCoreApplication>
#include <QFileInfo>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <exception>

namespace Brenic {

AnalysisHelperPool::AnalysisHelperPool(unsigned helpers, std::string program) : m_threadCount(std::max(1u, helpers))
{
    // The same lower bound as for m_threadCount, so there are as many threads as helpers, which
    // RunOne relies on.
    helpers = std::max(1u, helpers);
    for (unsigned i = 0; i < helpers; ++i) {
        m_helpers.push_back(std::make_unique<AnalysisHelper>(program, DEFAULT_TIMEOUT));
        m_free.push_back(m_helpers.back().get());
    }
}

AnalysisHelperPool::~AnalysisHelperPool()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Stopping comes first, so that runs still in the thread pool find nothing to do; then
        // Abort makes the running calls fail, and the join can end soon.
        m_stop = true;
        m_queue.clear();
    }
    for (auto& helper : m_helpers)
        helper->Abort();
    // No task can make the threads any more (m_stop is set).
    if (m_threads)
        m_threads->join();
}

std::string AnalysisHelperPool::DefaultProgram()
{
    // Without an application object the folder comes from the running program's own link:
    // "/opt/app/bin/tool" gives "/opt/app/bin".
    const QString folder = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                        : QFileInfo("/proc/self/exe").canonicalFilePath().section('/', 0, -2);
    return Core::AppLocations::HelperProgram(folder, QStringLiteral("reelsmith-analyse")).toStdString();
}

void AnalysisHelperPool::Post(const std::string& key, Task task)
{
    boost::asio::thread_pool* threads = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop)
            return;
        m_queue.push_back(Entry{key, std::move(task)});
        if (!m_threads)
            m_threads = std::make_unique<boost::asio::thread_pool>(m_threadCount);
        threads = m_threads.get();
    }
    // One run per task posted; a run finding the queue empty (its task was cancelled) does nothing.
    boost::asio::post(*threads, [this] { RunOne(); });
}

void AnalysisHelperPool::Raise(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stable, so both groups keep their order: raising B turns A1 B1 A2 B2 into B1 B2 A1 A2.
    std::stable_partition(m_queue.begin(), m_queue.end(), [&](const Entry& e) { return e.key == key; });
}

void AnalysisHelperPool::Cancel(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.erase(std::remove_if(m_queue.begin(), m_queue.end(), [&](const Entry& e) { return e.key == key; }),
                  m_queue.end());
    // Dropping the last waiting task can itself make the pool idle, with no run left to say so.
    if (m_queue.empty() && m_running == 0)
        m_idle.notify_all();
}

void AnalysisHelperPool::CancelAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queue.clear();
    if (m_running == 0)
        m_idle.notify_all();
}

void AnalysisHelperPool::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && m_running == 0; });
}

void AnalysisHelperPool::SetTimeout(std::chrono::milliseconds timeout)
{
    // Needs no lock: the list is fixed after construction and the timeout is atomic. A call
    // already waiting keeps its old deadline.
    for (auto& helper : m_helpers)
        helper->SetTimeout(timeout);
}

void AnalysisHelperPool::RunOne()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // As many threads as helpers: a running task always finds a free one.
    if (m_stop || m_queue.empty() || m_free.empty())
        return;
    Entry entry = std::move(m_queue.front());
    m_queue.pop_front();
    // The helper returned last goes out first, so a process that is already running is preferred
    // to starting another.
    AnalysisHelper* helper = m_free.back();
    m_free.pop_back();
    ++m_running;
    lock.unlock();
    // An exception must not skip the lines below, or the helper and the running count would be
    // lost.
    try {
        entry.task(*helper);
    } catch (const std::exception& e) {
        LOG(ERROR) << "Analysis task failed: " << e.what();
    } catch (...) {
        LOG(ERROR) << "Analysis task failed with an unknown exception";
    }
    lock.lock();
    m_free.push_back(helper);
    --m_running;
    if (m_queue.empty() && m_running == 0)
        m_idle.notify_all();
}

} // namespace Brenic
