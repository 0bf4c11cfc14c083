#include "widgets/SocialWidget.h"

namespace Brenic {
namespace Gui {

SocialWidget::SocialWidget(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(48);
}

} // namespace Gui
} // namespace Brenic
