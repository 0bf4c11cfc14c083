// What both sides of the start-up benchmark report: "shown" once the watched window has been
// painted for the first time, then, after an idle moment, "rss <KiB>", and the program quits. Uses Qt
// only, so that the minimal program links nothing else.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace StartupBench {

constexpr int kIdleMilliseconds = 1500;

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

// Prints "shown" once the first widget of the watched window has been painted, then, after an idle
// moment, "rss <KiB>", and quits.
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(QWidget* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_reported && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->window() == m_window) {
            m_reported = true;
            // Reported after the paint is through, from the next turn of the event loop.
            QTimer::singleShot(0, [] {
                std::printf("shown\n");
                std::fflush(stdout);
            });
            QTimer::singleShot(kIdleMilliseconds, [] {
                std::printf("rss %ld\n", ResidentKiB());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> m_window;
    bool m_reported = false;
};

} // namespace StartupBench
