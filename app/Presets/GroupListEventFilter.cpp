/*
 * Consumes a mouse press and signals it; other events are let through to the watched object.
 */
#include "Presets/GroupListEventFilter.h"

#include <QEvent>

namespace Brenic {

bool GroupListEventFilter::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        emit mouseClickedOutside();
        return true;
    }
    return false;
}

} // namespace Brenic
