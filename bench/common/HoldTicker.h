// How long the GUI thread is held between two turns of its event loop: a timer of 1 ms fires at
// every turn that finds it due, and the time between two of its ticks is a hold, in the thread's own
// CPU time (the machine's other work does not count) and in wall time. Uses Qt and the C library
// only, so that any benchmark program can link it.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <ctime>

namespace Brenic {
namespace Bench {

// The calling thread's own CPU time in milliseconds.
inline double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

class HoldTicker {
public:
    // A hold of more than this keeps the thread from answering within a frame.
    static constexpr double kFrameMs = 16;

    HoldTicker()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { Tick(); });
    }
    HoldTicker(const HoldTicker&) = delete;
    HoldTicker& operator=(const HoldTicker&) = delete;

    // Starts measuring from now (a clock of the caller's, or one of its own from zero).
    void Start(const QElapsedTimer* clock = nullptr)
    {
        if (clock) {
            m_clock = clock;
        } else {
            m_ownClock.start();
            m_clock = &m_ownClock;
        }
        m_lastTick = m_clock->elapsed();
        m_lastTickCpu = ThreadCpuMs();
        m_ticker.start();
    }
    void Stop() { m_ticker.stop(); }

    // The longest hold in CPU time and when it ended (ms on the clock).
    double longestHoldCpu = 0;
    qint64 longestHoldEnd = 0;
    // The longest in wall time and when it ended.
    qint64 longestStall = 0;
    qint64 longestStallEnd = 0;
    // When the last hold of more than a frame of CPU time ended (0 when none did).
    qint64 lastFrameHoldEnd = 0;

private:
    void Tick()
    {
        const qint64 now = m_clock->elapsed();
        const double cpu = ThreadCpuMs();
        if (now - m_lastTick > longestStall) {
            longestStall = now - m_lastTick;
            longestStallEnd = now;
        }
        if (cpu - m_lastTickCpu > longestHoldCpu) {
            longestHoldCpu = cpu - m_lastTickCpu;
            longestHoldEnd = now;
        }
        if (cpu - m_lastTickCpu > kFrameMs)
            lastFrameHoldEnd = now;
        m_lastTick = now;
        m_lastTickCpu = cpu;
    }

    QTimer m_ticker;
    QElapsedTimer m_ownClock;
    const QElapsedTimer* m_clock = nullptr;
    qint64 m_lastTick = 0;
    double m_lastTickCpu = 0;
};

} // namespace Bench
} // namespace Brenic
