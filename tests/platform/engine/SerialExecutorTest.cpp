// The engine's task thread: order, failing tasks, the end of the queue and waits on itself.
#include "engine/SerialExecutor.h"

#include <gtest/gtest.h>

#include <future>
#include <numeric>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Brenic;

TEST(SerialExecutorTest, RunsTasksOneAtATimeInPostingOrderOnItsOwnThread)
{
    std::vector<int> ran;
    std::set<std::thread::id> threads;
    SerialExecutor executor("test", SerialExecutor::AtEnd::DropQueued);
    for (int i = 0; i < 1000; ++i) {
        executor.Post([&, i] {
            ran.push_back(i);
            threads.insert(std::this_thread::get_id());
            // The number is recorded before the throw, so the ten failing tasks (7, 107, up to
            // 907) still appear in the expected sequence.
            if (i % 100 == 7)
                throw std::runtime_error("a failing task");
        });
    }
    // Neither container is locked: reading them here is sound because Flush returns after the
    // posted tasks have run.
    executor.Flush();
    std::vector<int> expected(1000);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected);  // the failing tasks kept none of the later ones from running
    ASSERT_EQ(threads.size(), 1u);
    EXPECT_NE(*threads.begin(), std::this_thread::get_id());
}

TEST(SerialExecutorTest, RunQueuedDeliversEverythingPostedBeforeTheEnd)
{
    std::vector<int> ran;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        SerialExecutor executor("test", SerialExecutor::AtEnd::RunQueued);
        // Holds the executor's thread, so the 200 tasks pile up behind it until the release.
        executor.Post([released] { released.wait(); });
        for (int i = 0; i < 200; ++i)
            executor.Post([&ran, i] { ran.push_back(i); });
        // Has to come before the scope closes: the destructor runs the queue to its end, and a
        // first task still waiting would block it for good.
        release.set_value();
    }
    EXPECT_EQ(ran.size(), 200u);
}

TEST(SerialExecutorTest, AWaitFromItsOwnTaskReturnsInsteadOfWaitingForItself)
{
    bool returned = false;
    SerialExecutor executor("test", SerialExecutor::AtEnd::RunQueued);
    executor.Post([&] {
        // Were this to wait for the queue, it would wait for the very task it is in, and the outer
        // Flush would hang too.
        executor.Flush();
        returned = true;
    });
    executor.Flush();
    EXPECT_TRUE(returned);
}
