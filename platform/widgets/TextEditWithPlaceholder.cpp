/*
 * The constructor turns off QPlainTextEdit's default of inserting a tab character.
 */
#include "widgets/TextEditWithPlaceholder.h"

namespace Brenic {
namespace Gui {

TextEditWithPlaceholder::TextEditWithPlaceholder(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

} // namespace Gui
} // namespace Brenic
