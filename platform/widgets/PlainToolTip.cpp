/*
 * Converts text that Qt would render as markup into escaped HTML displaying it literally.
 */
#include "PlainToolTip.h"

#include <QTextDocument>

namespace Brenic {
namespace Gui {

QString PlainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

} // namespace Gui
} // namespace Brenic
