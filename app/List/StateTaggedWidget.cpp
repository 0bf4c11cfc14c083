/*
 * Translates a button's own mouse and focus events into the "stateTag" property that the style
 * sheet selects on. A subclass installs the object as its own event filter, so eventFilter sees
 * each event before the widget's handlers do. Availability is tested first and overrides the
 * mouse; m_hovered remembers whether a release returns to hover or normal.
 */
#include "List/StateTaggedWidget.h"

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QStyle>

namespace Brenic {

namespace {
const char* const STATE_TAG = "stateTag";
}

// UpdateState is left to the subclass constructor: it calls the pure virtual
// IsReferenceLabelAvailable, which cannot be called from here.
StateTaggedWidget::StateTaggedWidget(QWidget* parent)
    : QWidget(parent)
{
}

void StateTaggedWidget::UpdateState()
{
    setStateTag(IsAvailable() ? QStringLiteral("normal") : QStringLiteral("disabled"));
}

void StateTaggedWidget::setStateTag(QString tag)
{
    if (property(STATE_TAG).toString() == tag)
        return;
    setProperty(STATE_TAG, tag);
    // The style sheet reads the tag when a widget is polished: a widget not polished yet (a form
    // being built) takes it up then, so only polished ones are polished again.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (!child->testAttribute(Qt::WA_WState_Polished))
            continue;
        child->style()->unpolish(child);
        child->style()->polish(child);
    }
    if (testAttribute(Qt::WA_WState_Polished)) {
        style()->unpolish(this);
        style()->polish(this);
    }
}

bool StateTaggedWidget::IsUnderCursor() const
{
    // QRect built from two corners includes both, hence the - 1: a 100 pixel wide button covers x
    // offsets 0 to 99.
    const QRect screenRect(mapToGlobal(QPoint(0, 0)), mapToGlobal(QPoint(width() - 1, height() - 1)));
    return screenRect.contains(QCursor::pos());
}

bool StateTaggedWidget::eventFilter(QObject* watched, QEvent* event)
{
    const bool result = QWidget::eventFilter(watched, event);
    if (watched != this)
        return result;
    if (!IsAvailable()) {
        setStateTag(QStringLiteral("disabled"));
        return result;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        // buttons() holds all buttons now down, so a right press while the left one is held still
        // shows pressed.
        const bool left = static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton;
        setStateTag(left ? QStringLiteral("pressed") : QStringLiteral("hover"));
        // Changes the tag just set only if the cursor is already outside the button.
        OnLeave();
        break;
    }
    case QEvent::MouseButtonRelease:
        setStateTag(m_hovered ? QStringLiteral("hover") : QStringLiteral("normal"));
        break;
    case QEvent::MouseMove:
        if (IsUnderCursor()) {
            m_hovered = true;
            const bool left = static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton;
            setStateTag(left ? QStringLiteral("pressed") : QStringLiteral("hover"));
        } else {
            m_hovered = false;
            setStateTag(QStringLiteral("hover"));
        }
        break;
    case QEvent::FocusOut:
        m_hovered = false;
        setStateTag(QStringLiteral("normal"));
        break;
    case QEvent::Enter:
        m_hovered = true;
        setStateTag(QStringLiteral("hover"));
        break;
    case QEvent::Leave:
        OnLeave();
        break;
    default:
        break;
    }
    return result;
}

bool StateTaggedWidget::IsAvailable() const
{
    return isEnabled() && IsReferenceLabelAvailable();
}

void StateTaggedWidget::OnLeave()
{
    // A Leave event that comes with the cursor still inside the rectangle keeps the current look.
    if (IsUnderCursor())
        return;
    m_hovered = false;
    UpdateState();
}

} // namespace Brenic
