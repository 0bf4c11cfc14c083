/*
 * Makes a player widget application-modal when it has no parent.
 */
#include "Player/PlayerWidget.h"

namespace Brenic {

PlayerWidget::PlayerWidget(QWidget* parent)
    : QWidget(parent)
{
    if (!parent)
        setWindowModality(Qt::ApplicationModal);
}

} // namespace Brenic
