/*
 * Functors handed over from a worker thread must run later on the thread that made the forwarder,
 * in the order given, and not at all once it is destroyed. The tests join the worker before
 * looking at results, so what remains is work waiting for the owner's event loop, which PumpUntil
 * then turns by hand. main makes the QCoreApplication first because event processing depends on
 * it.
 */
#include "util/FunctorExecutionForwarder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using Brenic::Util::FunctorExecutionForwarder;

namespace {
// Gives up silently after five seconds, so a lost functor fails the caller's own check afterwards
// instead of hanging the test.
void PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
}

TEST(FunctorExecutionForwarder, RunsOnOwnerThreadInForwardOrder)
{
    FunctorExecutionForwarder forwarder;
    std::vector<int> order;
    std::atomic<bool> wrongThread{false};
    QThread* const gui = QThread::currentThread();

    std::thread worker([&] {
        for (int i = 0; i < 200; ++i)
            forwarder.Forward([&, i] {
                if (QThread::currentThread() != gui)
                    wrongThread = true;
                // The vector has no lock: the worker only forwards, and the pushes belong to the
                // owner's thread.
                order.push_back(i);
            });
    });
    worker.join();
    EXPECT_TRUE(order.empty()) << "nothing may run before the owner's event loop does";
    PumpUntil([&] { return order.size() == 200; });
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[size_t(i)], i);
    EXPECT_FALSE(wrongThread);
}

TEST(FunctorExecutionForwarder, ForwardOnOwnerThreadIsQueuedNotReentrant)
{
    FunctorExecutionForwarder forwarder;
    bool ran = false;
    forwarder.Forward([&] { ran = true; });
    EXPECT_FALSE(ran);
    PumpUntil([&] { return ran; });
    EXPECT_TRUE(ran);
}

TEST(FunctorExecutionForwarder, NothingRunsAfterDestruction)
{
    auto forwarder = std::make_unique<FunctorExecutionForwarder>();
    std::atomic<int> runs{0};
    std::thread worker([&] {
        for (int i = 0; i < 50; ++i)
            forwarder->Forward([&] { ++runs; });
    });
    worker.join();
    // Destroyed while up to 50 functors are still waiting, since no events have been processed
    // yet.
    forwarder.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs.load(), 0);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
