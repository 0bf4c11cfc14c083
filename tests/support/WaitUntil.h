// Waiting for events in the tests: the event loop runs until a condition holds.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <functional>

namespace Brenic {
namespace Test {

// Processes events until the condition holds (queued events, worker threads reporting back);
// false after a generous safety limit, which only a fault reaches.
inline bool WaitUntil(const std::function<bool()>& condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 20000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace Test
} // namespace Brenic
