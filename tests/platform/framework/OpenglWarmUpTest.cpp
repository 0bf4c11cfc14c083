#include "framework/OpenglSupport.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace Brenic::App;

namespace {

// A stand-in for the driver's load: it ends when the test lets it and notes the thread it ran on.
struct FakeLoad {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<QThread*> ranOn{nullptr};

    std::function<void()> Body()
    {
        return [this, released = released] {
            ranOn = QThread::currentThread();
            released.wait();
        };
    }
};

void HandleWaitingEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

TEST(OpenglWarmUp, TheCheckRunsOnTheGuiThreadOnceTheLoadOnItsOwnThreadHasEnded)
{
    FakeLoad load;
    QObject context;
    int checks = 0;
    QThread* checkedOn = nullptr;
    BeginOpenglWarmUp(load.Body(), &context, [&] {
        ++checks;
        checkedOn = QThread::currentThread();
    });
    // The GUI thread goes on answering while the load runs; the check waits for it.
    HandleWaitingEvents();
    EXPECT_EQ(0, checks);
    load.release.set_value();
    WaitForOpenglWarmUp();
    ASSERT_NE(nullptr, load.ranOn.load());
    EXPECT_NE(QThread::currentThread(), load.ranOn.load());
    // The check is queued to the GUI thread, not run from the load's thread.
    EXPECT_EQ(0, checks);
    HandleWaitingEvents();
    EXPECT_EQ(1, checks);
    EXPECT_EQ(QThread::currentThread(), checkedOn);
    HandleWaitingEvents();
    EXPECT_EQ(1, checks);
}

TEST(OpenglWarmUp, WhatUsesOpenglOnTheGuiThreadWaitsUntilTheLoadHasEnded)
{
    auto load = std::make_shared<FakeLoad>();
    std::atomic<bool> loadEnded{false};
    QObject context;
    BeginOpenglWarmUp(
        [load, &loadEnded] {
            load->Body()();
            loadEnded = true;
        },
        &context, [] {});
    // Released from another thread while this one waits: the wait returns only after the load.
    std::thread releaser([load] { load->release.set_value(); });
    WaitForOpenglWarmUp();
    EXPECT_TRUE(loadEnded);
    releaser.join();
    // Without a load under way the wait returns at once.
    WaitForOpenglWarmUp();
    HandleWaitingEvents();
}

TEST(OpenglWarmUp, ACheckWhoseContextIsGoneIsDropped)
{
    FakeLoad load;
    load.release.set_value();
    int checks = 0;
    auto context = std::make_unique<QObject>();
    BeginOpenglWarmUp(load.Body(), context.get(), [&] { ++checks; });
    WaitForOpenglWarmUp();
    context.reset();
    HandleWaitingEvents();
    EXPECT_EQ(0, checks);
}

TEST(OpenglWarmUp, WorkThatWaitsItsTurnBehindTheLoadComesBackOnceItHasEnded)
{
    QObject context;
    int early = 0;
    // Without a load under way it comes right behind what waits already, never from within the call.
    AfterOpenglWarmUp(&context, [&] { ++early; });
    EXPECT_EQ(0, early);
    HandleWaitingEvents();
    EXPECT_EQ(1, early);

    FakeLoad load;
    std::vector<std::string> order;
    BeginOpenglWarmUp(load.Body(), &context, [&] { order.push_back("check"); });
    AfterOpenglWarmUp(&context, [&] { order.push_back("view"); });
    auto gone = std::make_unique<QObject>();
    AfterOpenglWarmUp(gone.get(), [&] { order.push_back("gone"); });
    gone.reset();
    HandleWaitingEvents();
    EXPECT_TRUE(order.empty());
    load.release.set_value();
    WaitForOpenglWarmUp();
    HandleWaitingEvents();
    EXPECT_EQ((std::vector<std::string>{"check", "view"}), order);
}

} // namespace
