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
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace Util
} // namespace Brenic
