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
        panel->clearFocus();
        panel->setFocusProxy(nullptr);
        return;
    }
    showPopupPanel();
    QComboBox::mousePressEvent(event);
}

QString PanelComboBox::PaintText(const QString& text)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = fontMetrics().elidedText(text, Qt::ElideRight, field.width());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    return option.currentText;
}

QString PanelComboBox::FullTextToolTip(const QString& full) const
{
    return Gui::PlainToolTip(m_tooltipTemplate.arg(full));
}

} // namespace Brenic
