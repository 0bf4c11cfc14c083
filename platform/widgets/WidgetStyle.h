// Style-sheet hooks on widgets: a dynamic property that the theme's style sheet selects on.
#pragma once

#include <QVariant>

class QWidget;

namespace Brenic {
namespace Util {

// Sets the property and re-polishes the widget, so that style-sheet rules on the property take effect.
void ApplyWidgetStyle(QWidget* widget, const char* property, const QVariant& value);
// No focus ring around the widget where the style draws one.
void RemoveMacFocusBorder(QWidget* widget);

} // namespace Util
} // namespace Brenic
