// Waiting for events in the tests: the event loop runs until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QObject>
#include <functional>

namespace Brenic {
namespace Test {

// Processes events until the condition holds (queued events, worker threads reporting back);
// false after a generous safety limit, which only a fault reaches (a whole conversion passes a
// longer one).
inline bool WaitUntil(const std::function<bool()>& condition, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Delivers the events posted to this thread so far: a marker posted behind them arrives only after
// them (a thread's posted events keep their order), and the loop runs until it has. What those
// events post in turn (a queued follow-up, a zero timer) arrives in the next of the rounds.
inline bool DeliverPosted(int rounds = 2)
{
    for (int round = 0; round < rounds; ++round) {
        bool arrived = false;
        QObject marker;
        QMetaObject::invokeMethod(&marker, [&arrived] { arrived = true; }, Qt::QueuedConnection);
        if (!WaitUntil([&arrived] { return arrived; }))
            return false;
    }
    return true;
}

} // namespace Test
} // namespace Brenic
