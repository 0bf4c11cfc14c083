/*
 * Measures the entries when a wide popup opens and raises the view's minimum width before
 * QComboBox lays the popup out.
 */
#include "AdvancedComboBox.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <QStyle>

namespace Brenic {
namespace Gui {

AdvancedComboBox::AdvancedComboBox(QWidget* parent)
    : QComboBox(parent)
{
}

int AdvancedComboBox::WidePopupWidth() const
{
    const QAbstractItemView* list = view();
    int widest = 0;
    for (int row = 0; row < count(); ++row)
        widest = qMax(widest, list->sizeHintForIndex(model()->index(row, modelColumn(), rootModelIndex())).width());
    // The scroll bar's width is counted whether or not the list scrolls, so that a bar cannot
    // cover the end of the widest entry.
    const int frame = 2 * list->frameWidth();
    const int scrollBar = list->verticalScrollBar() ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    return widest + frame + scrollBar;
}

void AdvancedComboBox::showPopup()
{
    if (m_widePopup)
        view()->setMinimumWidth(qMax(width(), WidePopupWidth()));
    QComboBox::showPopup();
}

} // namespace Gui
} // namespace Brenic
