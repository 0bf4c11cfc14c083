// What both sides of the start-up benchmark report: "shown" once the watched window has been
// painted for the first time, with "cpu <ms>", the CPU time the process had used by then (all its
// threads, user and system; the machine's other work does not count), "libraries <n>", the shared
// libraries mapped by then, and "platform <name>", the Qt platform it draws on; then, after an idle
// moment, "rss <KiB>", and the GUI thread's holds in the first kHoldWindowMs after the paint, and the
// program quits. Uses Qt only, so that the minimal program links
// nothing else.
#pragma once

#include "common/HoldTicker.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>
#include <sys/resource.h>

namespace StartupBench {

constexpr int kIdleMilliseconds = 1500;
// How long after the first paint the GUI thread's holds are measured.
constexpr int kHoldWindowMs = 2000;

// The CPU time the process has used so far, user and system, in milliseconds.
inline double ProcessCpuMs()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The shared libraries (and plugins) mapped into the process.
inline int MappedLibraries()
{
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int path = line.indexOf('/');
        if (path >= 0 && line.indexOf(".so", path) >= 0)
            files.insert(line.mid(path));
    }
    return files.size();
}

inline long ResidentKiB()
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Prints "shown" once the first widget of the watched window has been painted; then measures the
// GUI thread's holds (HoldTicker) for kHoldWindowMs and prints, after an idle moment, "rss <KiB>",
// and at the window's end "hold <ms>" (the longest hold in the thread's CPU time), "stall <ms>" (the
// longest in wall time) and "answer <ms>" (when, after the first paint, the last hold of more than a
// frame ended: from then on the thread answers within a frame; 0 when no hold was that long), and
// quits. With REELSMITH_BENCH_EXIT_AT_PAINT set in the environment the
// process ends at once after "shown" and its lines, so that a profiler's record of it (perf,
// callgrind) holds the start up to the first paint and nothing after.
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_reported && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_reported = true;
            // Reported after the paint is through, from the next turn of the event loop; this
            // application's own event filter runs before those installed earlier, so the report
            // comes before the work that waits for the first paint, which the holds then cover.
            QTimer::singleShot(0, this, [this] {
                const double cpu = ProcessCpuMs();
                std::printf("shown\ncpu %.1f\nlibraries %d\nplatform %s\n", cpu, MappedLibraries(),
                            qPrintable(QGuiApplication::platformName()));
                std::fflush(stdout);
                if (qEnvironmentVariableIsSet("REELSMITH_BENCH_EXIT_AT_PAINT"))
                    _exit(0);
                m_holds.Start();
                QTimer::singleShot(kIdleMilliseconds, [] {
                    std::printf("rss %ld\n", ResidentKiB());
                    std::fflush(stdout);
                });
                QTimer::singleShot(kHoldWindowMs, this, [this] {
                    m_holds.Stop();
                    std::printf("hold %.1f\nstall %lld\nanswer %lld\n", m_holds.longestHoldCpu,
                                static_cast<long long>(m_holds.longestStall),
                                static_cast<long long>(m_holds.lastFrameHoldEnd));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    bool m_reported = false;
    Brenic::Bench::HoldTicker m_holds;
};

} // namespace StartupBench
