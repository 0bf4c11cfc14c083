#include "Application/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <glog/logging.h>

#include <utility>
#include <vector>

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
        static QPointer<FirstPaintWatch> watch;
        if (!watch)
            watch = new FirstPaintWatch();
        return *watch;
    }

    void Add(QObject* context, std::function<void()> task)
    {
        if (m_painted) {
            QTimer::singleShot(0, context, std::move(task));
            return;
        }
        m_pending.push_back({context, std::move(task)});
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
    FirstPaintWatch() : QObject(qApp) {}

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
        std::vector<Pending> pending;
        pending.swap(m_pending);
        for (Pending& p : pending)
            if (p.context)
                p.task();
    }

    bool m_watching = false;
    bool m_painted = false;
    bool m_paintSeen = false;
    std::vector<Pending> m_pending;
};

} // namespace

void AfterFirstPaint(QObject* context, std::function<void()> task)
{
    FirstPaintWatch::Instance().Add(context, std::move(task));
}

} // namespace App
} // namespace Brenic
