/*
 * Drives a frameless hint window that defends its focus until m_mayClose is set. Show places the
 * window, clears the flag and starts the timer; the timer or the close button sets it, and
 * focusOutEvent reads it to choose between hiding and taking the focus back. An application-wide
 * event filter, installed only while the window is visible, handles clicks in other windows.
 */
#include "Presets/ToolTipWidget.h"

#include <QApplication>
#include <QEvent>

#include "ui_ToolTipWidget.h"

namespace Brenic {

ToolTipWidget::ToolTipWidget(QWidget* parent) : QWidget(parent), m_ui(std::make_unique<Ui::ToolTipWidget>())
{
    m_ui->setupUi(this);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
    m_timer.setSingleShot(true);
    m_timer.setInterval(2000);
    connect(m_ui->closeButton, &QPushButton::clicked, this, [this] {
        m_mayClose = true;
        hide();
    });
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_mayClose = true;
        activateWindow();
    });
}

ToolTipWidget::~ToolTipWidget() = default;

void ToolTipWidget::SetHeaderText(const QString& text)
{
    m_ui->headerTextLabel->setText(text);
}

void ToolTipWidget::SetBodyText(const QString& text)
{
    m_ui->bodyTextLabel->setText(text);
}

void ToolTipWidget::SetParentWidgetState(Qt::WindowStates state)
{
    m_parentState = state;
}

void ToolTipWidget::Show()
{
    // The size must be settled first, because the position below is worked out from width() and
    // height().
    adjustSize();
    QWidget* anchor = parentWidget();
    if (!anchor || !anchor->isVisible() || m_parentState == Qt::WindowMinimized)
        return;
    // An anchor 200 wide at global (100, 300) gives the corner (299, 300); a tip of 150 by 80 then
    // moves to (149, 220) and ends just above the anchor.
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width() - 1, 0));
    move(corner.x() - width(), corner.y() - height());
    show();
    setFocus(Qt::OtherFocusReason);
    m_mayClose = false;
    m_timer.start();
}

void ToolTipWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    qApp->installEventFilter(this);
}

void ToolTipWidget::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool ToolTipWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the events of all the application's objects, so the widget test must come
    // before the cast.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* const widget = static_cast<QWidget*>(watched);
        if (widget->window() != this) {
            m_mayClose = true;
            hide();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolTipWidget::focusOutEvent(QFocusEvent*)
{
    if (m_mayClose) {
        hide();
        return;
    }
    raise();
    setFocus(Qt::OtherFocusReason);
}

} // namespace Brenic
