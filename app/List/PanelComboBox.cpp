/*
 * Opens and closes a subclass's popup panel on mouse presses and paints the choice the subclass
 * reports. ShowPanelBelow gives the panel the focus with the chooser as its proxy, and the next
 * press tests that focus to tell an open panel from a closed one.
 */
#include "List/PanelComboBox.h"

#include "widgets/PlainToolTip.h"

#include <QMouseEvent>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace Brenic {

PanelComboBox::PanelComboBox(QWidget* parent) : QComboBox(parent) {}

void PanelComboBox::setTooltipTemplate(const QString& value)
{
    m_tooltipTemplate = value;
}

void PanelComboBox::mousePressEvent(QMouseEvent* event)
{
    QWidget* panel = PopupPanel();
    if (panel)
        panel->setFocusPolicy(Qt::NoFocus);
    // A press while the panel is open (the chooser holds the focus for it) closes it, nothing more.
    if (panel && panel->hasFocus()) {
        // Cleared while the proxy is still set, since the panel's hasFocus follows the proxy to
        // the chooser.
        panel->clearFocus();
        panel->setFocusProxy(nullptr);
        return;
    }
    showPopupPanel();
    QComboBox::mousePressEvent(event);
}

void PanelComboBox::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = fontMetrics().elidedText(FieldText(), Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);

    const QString full = FieldFullText();
    setToolTip(option.currentText == full ? PlainFieldToolTip() : Gui::PlainToolTip(m_tooltipTemplate.arg(full)));
}

void PanelComboBox::onHidePopup()
{
    hidePopup();
}

void PanelComboBox::ShowPanelBelow(QWidget* panel)
{
    panel->setFocus(Qt::OtherFocusReason);
    panel->setFocusProxy(this);
    panel->show();
    // Moved after show(), because a panel not sized before gets its size then. A 200 pixel chooser
    // with a 300 pixel panel gives x = -100.
    panel->move(mapToGlobal(QPoint(width() - panel->width(), height() - 1)));
}

} // namespace Brenic
