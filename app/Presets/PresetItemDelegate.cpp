#include "Presets/PresetItemDelegate.h"

#include <QFontMetrics>
#include <QIcon>
#include <QPainter>

const QColor ICON_BACKGROUND_COLOR_DEFAULT("#1C202A");
const QColor ICON_BACKGROUND_COLOR_HOVERED("#323948");
const QColor ICON_BACKGROUND_COLOR_PRESSED("#3B99FB");
const QColor TEXT_COLOR_DEFAULT("#A3A6B0");
const QColor TEXT_COLOR("#FFFFFF");

PresetItemDelegate::PresetItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void PresetItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QColor text = TEXT_COLOR_DEFAULT;
    QColor background = ICON_BACKGROUND_COLOR_DEFAULT;
    const QStyle::State state = option.state;
    if ((state & QStyle::State_Enabled) && (state & QStyle::State_MouseOver)) {
        text = TEXT_COLOR;
        background = ICON_BACKGROUND_COLOR_HOVERED;
    }
    if ((state & QStyle::State_Selected) && (state & QStyle::State_Enabled)) {
        text = TEXT_COLOR;
        background = ICON_BACKGROUND_COLOR_PRESSED;
    }

    const QRect& r = option.rect;
    const int half = m_extraWidth / 2;
    painter->save();
    painter->fillRect(QRect(QPoint(r.left() + half + 8, r.top() + 8), QPoint(r.right() - half - 8, r.bottom() - 28)),
                      background);

    const QPixmap picture = qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).pixmap(QSize(112, 104), QIcon::Normal, QIcon::Off);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull())
        painter->drawPixmap(r, picture);

    QFont font("Verdana Regular");
    font.setPixelSize(11);
    painter->setFont(font);
    const QString name = painter->fontMetrics().elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, 112);
    painter->setPen(text);
    painter->drawText(QRect(QPoint(r.left() + 8, r.top() + 116), QPoint(r.right() - 8, r.bottom() - 8)), Qt::AlignCenter,
                      name);
    painter->restore();
}

QSize PresetItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(m_tileSize.width() + m_extraWidth, m_tileSize.height());
}
