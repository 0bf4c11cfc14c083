#include "WidgetStyle.h"

#include <QStyle>
#include <QWidget>

namespace Brenic {
namespace Util {

void ApplyWidgetStyle(QWidget* widget, const char* property, const QVariant& value)
{
    if (!widget)
        return;
    widget->setProperty(property, value);
    // Qt matches property selectors when a widget is polished, so setting the property alone would
    // leave the old look; unpolish first drops the earlier rules.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

void RemoveMacFocusBorder(QWidget* widget)
{
    if (widget)
        widget->setAttribute(Qt::WA_MacShowFocusRect, false);
}

} // namespace Util
} // namespace Brenic
