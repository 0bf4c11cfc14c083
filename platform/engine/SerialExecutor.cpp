/*
 * Runs tasks in order on one lazily started thread by posting them to an io_context. Post and
 * Flush both go through Start, and the work guard keeps run() from returning while the queue is
 * empty. The destructor releases that guard and then joins.
 */
#include "engine/SerialExecutor.h"

#include <boost/asio/post.hpp>
#include <glog/logging.h>

#include <exception>
#include <future>

namespace Brenic {

SerialExecutor::SerialExecutor(std::string name, AtEnd atEnd)
    : m_name(std::move(name)), m_atEnd(atEnd), m_work(boost::asio::make_work_guard(m_context))
{
}

void SerialExecutor::Start()
{
    std::call_once(m_started, [this] {
        m_thread = std::thread([this] {
            m_threadId = std::this_thread::get_id();
            m_context.run();
        });
    });
}

SerialExecutor::~SerialExecutor()
{
    // Without the work guard run() returns once the queue is empty; stop() makes it return after
    // the running task.
    m_work.reset();
    if (m_atEnd == AtEnd::DropQueued)
        m_context.stop();
    // Never started: nothing was posted.
    if (!m_thread.joinable())
        return;
    if (IsCurrentThread()) {
        LOG(ERROR) << "The " << m_name << " thread was released from one of its own tasks";
        m_context.stop();
        m_thread.detach();
        return;
    }
    m_thread.join();
}

void SerialExecutor::Post(std::function<void()> task)
{
    Start();
    // An exception that escaped the task would leave run() and terminate the process, so it is
    // caught here.
    boost::asio::post(m_context, [this, task = std::move(task)] {
        try {
            task();
        } catch (const std::exception& e) {
            LOG(ERROR) << "A task of the " << m_name << " thread failed: " << e.what();
        } catch (...) {
            LOG(ERROR) << "A task of the " << m_name << " thread failed with an unknown exception";
        }
    });
}

void SerialExecutor::Flush()
{
    if (IsCurrentThread()) {
        LOG(ERROR) << "The " << m_name << " thread was asked to wait for itself";
        return;
    }
    // Without a running thread the marker task below would never run and the wait would not end.
    Start();
    std::promise<void> done;
    std::future<void> ran = done.get_future();
    // Capturing done by reference works because this function stays in wait() until the promise is
    // set.
    boost::asio::post(m_context, [&done] { done.set_value(); });
    ran.wait();
}

} // namespace Brenic
