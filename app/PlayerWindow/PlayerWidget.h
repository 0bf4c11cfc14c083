// The preview player's window. Built without a parent it is a top-level window that blocks the rest
// of the application while it is open. The main window creates and holds it; the player's mediators
// fill and show it.
#pragma once

#include <QWidget>

class QStackedWidget;

namespace Brenic {

class PlayerWidget : public QWidget {
    Q_OBJECT
public:
    explicit PlayerWidget(QWidget* parent = nullptr);

    // The stacked pages of the player (page 1 receives the video window); the hotkeys also watch it.
    QStackedWidget* GetPlayerStackedWidgetFromPlayer() const { return m_stack; }

private:
    QStackedWidget* m_stack;
};

} // namespace Brenic
