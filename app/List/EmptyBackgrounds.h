// The styled backgrounds of a hidden form's widgets that draw nothing, left out while the form is
// rendered. Qt asks the style sheet for the background of every widget that has one at each render,
// and where the theme gives a widget a transparent colour it still fills the widget's area with it
// (a row's containers cover the row several times over): none of that changes a pixel. Whether a
// widget's background draws nothing is found out by drawing it once, as Qt would, into an empty
// picture, for the state the widget is in (enabled, pointer, focus, active window, direction,
// palette, style, its and its ancestors' names and dynamic properties); a widget in another state,
// or grown past the size it was drawn at, is drawn again, and one whose background draws anything
// keeps it.
// A plain frame among them (a QFrame or QStackedWidget as such) draws its frame at each paint
// besides: one whose painting of its own (background and frame, its children left out) draws
// nothing is not painted at all while the form is rendered.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QVector>
#include <QWidget>

#include <cstdint>

namespace Brenic {

class EmptyBackgrounds {
public:
    // Forgets every widget's finding (the style sheet changed).
    void Forget();
    // Clears the styled background of each shown widget under `top` (not `top` itself) whose
    // background draws nothing in its present state, until Restore.
    void SetAside(QWidget* top, qreal ratio);
    void Restore();
    // How many widgets the last SetAside cleared.
    int SetAsideCount() const { return m_setAside.size(); }
    // Whether a plain frame is kept from painting in this render.
    bool Silenced(const QWidget* widget) const { return m_paintStop.silenced.contains(widget); }

private:
    struct State {
        QSize size;
        unsigned flags = 0;
        qint64 palette = 0;
        const void* style = nullptr;
        std::uint64_t names = 0;
        int frame = 0;
    };
    struct Finding {
        QPointer<QWidget> widget;
        State state;
        bool empty = false;
        bool watched = false;
    };
    struct Aside {
        QPointer<QWidget> widget;
        bool styled = false;
    };
    // Keeps the paint events of the silenced frames from them.
    class PaintStop : public QObject {
    public:
        bool eventFilter(QObject* watched, QEvent* event) override;
        QVector<const QObject*> silenced;
    };

    void Visit(QWidget* parent, std::uint64_t inherited, unsigned windowFlags, qreal ratio);
    static bool DrawsNothing(QWidget* widget, bool plainFrame, qreal ratio);

    QHash<const QWidget*, Finding> m_findings;
    QVector<Aside> m_setAside;
    PaintStop m_paintStop;
};

// Sets the empty backgrounds under a widget aside for as long as it lives.
class EmptyBackgroundsSetAside {
public:
    EmptyBackgroundsSetAside(EmptyBackgrounds& backgrounds, QWidget* top, qreal ratio) : m_backgrounds(backgrounds)
    {
        m_backgrounds.SetAside(top, ratio);
    }
    ~EmptyBackgroundsSetAside() { m_backgrounds.Restore(); }
    EmptyBackgroundsSetAside(const EmptyBackgroundsSetAside&) = delete;
    EmptyBackgroundsSetAside& operator=(const EmptyBackgroundsSetAside&) = delete;

private:
    EmptyBackgrounds& m_backgrounds;
};

} // namespace Brenic
