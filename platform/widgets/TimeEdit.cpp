#include "widgets/TimeEdit.h"

namespace Brenic {
namespace Gui {

TimeEdit::TimeEdit(QWidget* parent)
    : QTimeEdit(parent)
{
    setDisplayFormat("HH:mm:ss");
}

} // namespace Gui
} // namespace Brenic
