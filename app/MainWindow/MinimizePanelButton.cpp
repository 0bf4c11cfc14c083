#include "MainWindow/MinimizePanelButton.h"

#include <QStyle>

namespace Brenic {

MinimizePanelButton::MinimizePanelButton(QWidget* parent, QWidget* panel)
    : QToolButton(parent), m_panel(panel)
{
    setFixedSize(36, 14);
    setFocusPolicy(Qt::NoFocus);
    setArrowType(Qt::DownArrow);
    connect(this, &QToolButton::clicked, this, &MinimizePanelButton::OnToggle);
    UpdateMinimizePanelButton();
}

void MinimizePanelButton::OnToggle()
{
    m_minimized = !m_minimized;
    m_panel->setVisible(!m_minimized);
    UpdateMinimizePanelButton();
    emit isMinimizedChanged();
}

void MinimizePanelButton::MinimizePanel(bool minimized)
{
    m_panel->setVisible(!minimized);
    UpdateMinimizePanelButton();
}

void MinimizePanelButton::UpdateMinimizePanelButton()
{
    setArrowType(m_minimized ? Qt::UpArrow : Qt::DownArrow);
    // The panel's place in this button's coordinate system (the panel sits deeper in the window).
    const QPoint panelPos = parentWidget() ? m_panel->mapTo(parentWidget(), QPoint(0, 0)) : m_panel->pos();
    int y = panelPos.y() - height();
    if (m_minimized)
        y += m_panel->height();
    move(panelPos.x() + m_panel->width() - width() - 41, y);
    raise();
    // The style sheet may select on isMinimized: the button is polished again when the state it was
    // polished in has changed (a button not polished yet is polished in its current state when shown).
    if (testAttribute(Qt::WA_WState_Polished) && m_polishedMinimized != m_minimized) {
        style()->unpolish(this);
        style()->polish(this);
    }
    m_polishedMinimized = m_minimized;
}

} // namespace Brenic
