/*
 * Draws the background parts of a list entry and leaves the texts to a widget on top. Painting
 * fills the highlight first, then fits the picture for the entry's mark into a strip starting 340
 * pixels from the left, then draws the separator. The flag for wide rows can move the strip's
 * right edge and also widens the size hint.
 */
#include "Presets/InGroupItemDelegate.h"

#include "Presets/PresetItemRole.h"
#include "Presets/PresetPictures.h"

#include <QApplication>
#include <QPainter>
#include <QPaintDevice>

namespace Brenic {

// The header's extern declarations give these constants external linkage; a const at namespace
// scope would otherwise be private to this file.
const QColor ITEM_BORDER_COLOR("#6C6E81");
const QColor ITEM_HIGHLIGHT_COLOR("#3B99FB");

InGroupItemDelegate::InGroupItemDelegate(bool wideRows, QObject* parent) : QStyledItemDelegate(parent), m_wideRows(wideRows)
{
    InitializePresetPictures();
    m_rapidcopyIcon = QIcon(":/PresetsWidget/ingroupitem_icon_rapidcopy.png");
    m_intelIcon = QIcon(":/PresetsWidget/ingroupitem_icon_intel.png");
    m_cudaIcon = QIcon(":/PresetsWidget/ingroupitem_icon_cuda.png");
    m_nvencIcon = QIcon(":/PresetsWidget/ingroupitem_icon_nvenc.png");
}

void InGroupItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Pen and render hint are changed below and would otherwise carry over to the next row.
    painter->save();
    if ((option.state & QStyle::State_Selected) || (option.state & QStyle::State_MouseOver))
        painter->fillRect(option.rect, ITEM_HIGHLIGHT_COLOR);

    const QVariant mark = index.data(PresetItemAdditionalIconRole);
    if (mark.isValid() && mark.toInt() != PresetItemNoIconRole) {
        QIcon icon;
        switch (mark.toInt()) {
        case PresetItemLosslessIconRole: icon = m_rapidcopyIcon; break;
        case PresetItemIntelIconRole: icon = m_intelIcon; break;
        case PresetItemCudaIconRole: icon = m_cudaIcon; break;
        case PresetItemNvencIconRole: icon = m_nvencIcon; break;
        default: break;
        }
        // A mark code without a case leaves the icon null; its pixmap is then null too and no
        // picture is drawn.
        const QPixmap pixmap = icon.pixmap(QSize(88, 32), QIcon::Normal, QIcon::Off);
        QStyleOptionViewItem prepared(option);
        initStyleOption(&prepared, index);
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &prepared, nullptr);
        int offset = -52;
        if (m_wideRows && painter->device() && painter->device()->devicePixelRatio() == 1)
            offset = -36;
        // The rows show no text of their own, and the styles of this platform give such an entry
        // an empty text rectangle: the mark then takes its place from the whole row.
        if (r.width() - 340 + offset <= 0 || r.height() - 48 <= 0)
            r = option.rect;
        // A whole row of 476 by 80 with the offset -52 gives a place of 84 by 32, so an 88 by 32
        // picture shrinks to about 84 by 30.5.
        const QRectF place(r.left() + 340, r.top() + 24, r.width() - 340 + offset, r.height() - 48);
        if (!pixmap.isNull() && place.isValid()) {
            // Scaled into its place without distorting the picture.
            QSizeF size = QSizeF(pixmap.size()).scaled(place.size(), Qt::KeepAspectRatio);
            const QRectF target(place.center() - QPointF(size.width() / 2, size.height() / 2), size);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
            painter->drawPixmap(target, pixmap, QRectF(pixmap.rect()));
        }
    }

    const QRect& rect = option.rect;
    painter->setPen(ITEM_BORDER_COLOR);
    painter->drawLine(rect.left(), rect.top() + 80, rect.left() + 500, rect.top() + 80);
    painter->restore();
}

QSize InGroupItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // This replaces the default hint, so a size stored in the entry under Qt::SizeHintRole is not
    // consulted.
    return m_wideRows ? QSize(476, 80) : QSize(460, 80);
}

} // namespace Brenic
