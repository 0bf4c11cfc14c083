#include "Application/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <glog/logging.h>

#include <deque>
#include <utility>

namespace Brenic {
namespace App {

namespace {

struct Pending {
    QPointer<QObject> context;
    std::function<void()> task;
};

// Watches the application's events for the first paint, then runs what waits for it.
class FirstPaintWatch : public QObject {
public:
    // One per application object (a process may make several in turn, as tests do).
    static FirstPaintWatch& Instance()
    {
        if (!Current())
            Current() = new FirstPaintWatch();
        return *Current();
    }
    // The application object's watch, if it has one.
    static QPointer<FirstPaintWatch>& Current()
    {
        static QPointer<FirstPaintWatch> watch;
        return watch;
    }

    bool IsPainted() const { return m_painted; }

    void Add(QObject* context, std::function<void()> task)
    {
        m_pending.push_back({context, std::move(task)});
        if (m_painted) {
            // Behind what still waits, in a later turn.
            ScheduleNext();
            return;
        }
        if (!m_watching) {
            m_watching = true;
            qApp->installEventFilter(this);
            QTimer::singleShot(kWithoutWindowMs, this, [this] { Painted(false); });
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A window's first paint sends one paint event to each of its widgets: the work is posted
        // once, behind all of them.
        if (!m_painted && !m_paintSeen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            m_paintSeen = true;
            QTimer::singleShot(0, this, [this] { Painted(true); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FirstPaintWatch() : QObject(qApp)
    {
        m_next.setSingleShot(true);
        m_next.setInterval(0);
        connect(&m_next, &QTimer::timeout, this, [this] {
            m_scheduled = false;
            RunNext();
        });
    }

    void Painted(bool painted)
    {
        if (m_painted)
            return;
        m_painted = true;
        if (painted)
            LOG(INFO) << "The first window has been painted";
        else
            LOG(INFO) << "No window painted within " << kWithoutWindowMs << " ms: the work that waited for one starts";
        qApp->removeEventFilter(this);
        RunNext();
    }

    // Runs the first task that waits (one whose context is gone is dropped) and leaves the next for
    // a later turn of the event loop, so that their costs do not add up into one hold.
    void RunNext()
    {
        while (!m_pending.empty()) {
            Pending p = std::move(m_pending.front());
            m_pending.pop_front();
            if (!p.context)
                continue;
            p.task();
            break;
        }
        if (!m_pending.empty())
            ScheduleNext();
    }

    // The next task waits for the events posted so far (a task's own among them) and then for a zero
    // timer, which fires once the window system's events and the timers due before it have been
    // handled: input, paints and timers get their turns between two tasks.
    void ScheduleNext()
    {
        if (m_scheduled)
            return;
        m_scheduled = true;
        QMetaObject::invokeMethod(this, [this] { m_next.start(); }, Qt::QueuedConnection);
    }

    bool m_watching = false;
    bool m_painted = false;
    bool m_paintSeen = false;
    std::deque<Pending> m_pending;
    QTimer m_next;
    bool m_scheduled = false;
};

} // namespace

void AfterFirstPaint(QObject* context, std::function<void()> task)
{
    FirstPaintWatch::Instance().Add(context, std::move(task));
}

bool FirstPaintPast()
{
    const QPointer<FirstPaintWatch>& watch = FirstPaintWatch::Current();
    return watch && watch->IsPainted();
}

} // namespace App
} // namespace Brenic
