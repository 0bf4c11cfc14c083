// Tool tips built from outside text (file and track names) must not be read as markup.
#pragma once

#include <QString>

namespace Brenic {
namespace Gui {

// The text as a tool tip that shows it literally: unchanged unless Qt would take it for rich text.
QString PlainToolTip(const QString& text);

} // namespace Gui
} // namespace Brenic
