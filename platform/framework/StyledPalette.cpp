#include "framework/StyledPalette.h"

#include <QStyle>

namespace Brenic {
namespace Util {

StyledPalette::StyledPalette(QWidget* parent) : QWidget(parent)
{
    setObjectName("styledPalette");
    setAttribute(Qt::WA_DontShowOnScreen);
    // Apply the application style sheet now, so the properties hold the theme's colours.
    ensurePolished();
}

} // namespace Util
} // namespace Brenic
