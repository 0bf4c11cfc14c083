/*
 * Moves the player's panel between its windowed place and a strip along the bottom of a screen,
 * and slides it out of and into view there. GoFullscreenOn records the geometry that Show and Hide
 * animate to, so it has to run before them. The base class keeps handling the panel's controls in
 * both modes.
 */
#include "Player/ControlPanelSwitcher.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QPropertyAnimation>

namespace Brenic {

ControlPanelSwitcher::ControlPanelSwitcher(QObject* parent)
    : ControlPanelLogic(parent)
{
}

void ControlPanelSwitcher::InitializeWithWidget(IControlPanel* panel)
{
    m_playbackControlPanel = panel;
    SetWidget(panel);
}

void ControlPanelSwitcher::GoFullscreen(int screen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // A screen number out of range falls back to the primary screen, as after a monitor was
    // unplugged.
    QScreen* chosen = screen >= 0 && screen < screens.size() ? screens[screen] : QGuiApplication::primaryScreen();
    if (chosen)
        GoFullscreenOn(chosen->geometry());
}

void ControlPanelSwitcher::GoFullscreenOn(const QRect& screen)
{
    QWidget* panel = m_playbackControlPanel;
    if (!panel)
        return;
    panel->setWindowFlags(Qt::FramelessWindowHint);
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_fullscreen = true;
    SetFullscreenChecked(true);
    // Taken before the resize below, because GoWindowed restores the width from it.
    m_windowedGeometry = panel->geometry();
    panel->resize(screen.width(), panel->height());
    panel->move(screen.left(), screen.bottom() - panel->height());
    m_shownGeometry = panel->geometry();
    m_panelShown = true;
}

void ControlPanelSwitcher::GoWindowed()
{
    m_fullscreen = false;
    SetFullscreenChecked(false);
    QWidget* panel = m_playbackControlPanel;
    if (!panel)
        return;
    panel->setWindowFlags(panel->windowFlags() & ~Qt::FramelessWindowHint);
    panel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    panel->resize(m_windowedGeometry.width(), panel->height());
    panel->setEnabled(true);
}

void ControlPanelSwitcher::Show()
{
    // Repeated calls while the panel is already shown start no new animation.
    if (m_panelShown)
        return;
    m_panelShown = true;
    AnimateWidgetGeometry(m_playbackControlPanel, m_shownGeometry);
}

void ControlPanelSwitcher::Hide()
{
    if (!m_panelShown)
        return;
    m_panelShown = false;
    QRect below = m_shownGeometry;
    // The top moves just under the shown bottom edge: a panel at 900 to 959 slides to 960.
    below.moveTop(m_shownGeometry.bottom() + 1);
    AnimateWidgetGeometry(m_playbackControlPanel, below);
}

void ControlPanelSwitcher::AnimateWidgetGeometry(QWidget* widget, const QVariant& endValue)
{
    if (!widget)
        return;
    m_lastAnimationEnd = endValue.toRect();
    auto* animation = new QPropertyAnimation(widget, "geometry");
    animation->setDuration(m_showHideDuration);
    // Starts from where the panel is now, so a slide reversed halfway does not jump.
    animation->setStartValue(widget->geometry());
    animation->setEndValue(endValue);
    // The animation deletes itself when it ends; being the widget's child, it also goes with the
    // widget.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// A windowed panel counts as under the cursor without a look at the mouse. In full screen the
// panel's child widgets count as the panel.
bool ControlPanelSwitcher::IsCursorOverPanel() const
{
    if (!m_fullscreen)
        return true;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    if (!under || !m_playbackControlPanel)
        return false;
    return under == m_playbackControlPanel || m_playbackControlPanel->isAncestorOf(under);
}

} // namespace Brenic
