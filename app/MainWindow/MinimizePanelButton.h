// The small button on the top edge of the preset panel that hides the panel (so the list grows)
// and shows it again. It stays on the panel's top edge, 41 pixels in from its right end; while the
// panel is hidden it sits where the panel's bottom edge was.
#pragma once

#include <QToolButton>

namespace Brenic {

class MinimizePanelButton : public QToolButton {
    Q_OBJECT
    Q_PROPERTY(bool isMinimized READ IsMinimized NOTIFY isMinimizedChanged)

public:
    // The panel is not owned; both are children of the same window.
    MinimizePanelButton(QWidget* parent, QWidget* panel);

    bool IsMinimized() const { return m_minimized; }
    // Shows the panel for false, hides it for true.
    void MinimizePanel(bool minimized);
    // Moves the button to its place on the panel's edge.
    void UpdateMinimizePanelButton();

signals:
    void isMinimizedChanged();

private:
    void OnToggle();

    QWidget* m_panel;
    bool m_minimized = false;
    // The state the button's style was last applied in.
    bool m_polishedMinimized = false;
};

} // namespace Brenic
