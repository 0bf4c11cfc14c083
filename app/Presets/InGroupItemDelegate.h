// Paints under the rows of the group popup: the highlight of the selected or hovered row, the
// row's acceleration mark and the separator line. The row widget above shows the texts.
#pragma once

#include <QColor>
#include <QIcon>
#include <QStyledItemDelegate>

namespace Brenic {

extern const QColor ITEM_BORDER_COLOR;
extern const QColor ITEM_HIGHLIGHT_COLOR;

class InGroupItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // wideRows: the popup shows more rows than fit, so a scroll bar takes part of its width.
    InGroupItemDelegate(bool wideRows, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QIcon m_rapidcopyIcon;
    QIcon m_intelIcon;
    QIcon m_cudaIcon;
    QIcon m_nvencIcon;
    bool m_wideRows;
};

} // namespace Brenic
