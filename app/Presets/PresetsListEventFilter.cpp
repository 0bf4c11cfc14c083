/*
 * Turns a watched object's hide and context menu events into signals and consumes them; other
 * events pass on.
 */
#include "Presets/PresetsListEventFilter.h"

#include <QEvent>

namespace Brenic {

bool PresetsListEventFilter::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Hide:
        emit hided();
        return true;
    case QEvent::ContextMenu:
        emit mouseRightButtonClicked();
        return true;
    default:
        return false;
    }
}

} // namespace Brenic
