// The transport panel's logic plus its placement in full-screen mode: a frameless strip across the
// bottom of the screen that slides down out of view and back up (an animation of its geometry),
// and whether the mouse is over it.
#pragma once

#include "Player/ControlPanelLogic.h"

#include <QRect>
#include <QVariant>

namespace Brenic {

class ControlPanelSwitcher : public ControlPanelLogic {
    Q_OBJECT
public:
    explicit ControlPanelSwitcher(QObject* parent = nullptr);

    void InitializeWithWidget(IControlPanel* panel);
    IControlPanel* GetPlaybackControlPanel() const { return m_playbackControlPanel; }
    void SetShowHideDuration(int milliseconds) { m_showHideDuration = milliseconds; }
    int ShowHideDuration() const { return m_showHideDuration; }

    // Places the panel at the bottom of the screen of that index.
    void GoFullscreen(int screen);
    // The same on a screen of that geometry.
    void GoFullscreenOn(const QRect& screenGeometry);
    void GoWindowed();
    void Show();
    void Hide();
    bool IsCursorOverPanel() const;
    void AnimateWidgetGeometry(QWidget* widget, const QVariant& endValue);

    bool IsFullscreen() const { return m_fullscreen; }
    bool IsPanelShown() const { return m_panelShown; }
    QRect ShownGeometry() const { return m_shownGeometry; }
    // Where the last animation goes (a null rectangle before the first).
    QRect LastAnimationEnd() const { return m_lastAnimationEnd; }

private:
    bool m_fullscreen = false;
    IControlPanel* m_playbackControlPanel = nullptr;
    bool m_panelShown = false;
    int m_showHideDuration = 0;
    QRect m_shownGeometry;
    QRect m_windowedGeometry;
    QRect m_lastAnimationEnd;
};

} // namespace Brenic
