#include "Presets/PresetItemDelegate.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

const QColor ICON_BACKGROUND_COLOR_DEFAULT("#1C202A");
const QColor ICON_BACKGROUND_COLOR_HOVERED("#323948");
const QColor ICON_BACKGROUND_COLOR_PRESSED("#3B99FB");
const QColor TEXT_COLOR_DEFAULT("#A3A6B0");
const QColor TEXT_COLOR("#FFFFFF");

namespace {

// The width a name's line may take: the tile's width less its margins.
const int NAME_WIDTH = 112;

QFont NameFont()
{
    QFont font("Verdana Regular");
    font.setPixelSize(11);
    return font;
}

// A line laid out this wide holds any name whole.
constexpr qreal UNBOUNDED_WIDTH = 1e6;

// Breaks a name into the tile's lines: one line when it fits, else two, broken between words where
// the name has a space and within a word only where one word is wider than the tile. A name that
// needs more than two lines keeps its second line elided at the right.
// The name is shaped once: laid out on one unbounded line, the end of the line's text gives the
// name's advance (the width QFontMetrics::horizontalAdvance rounds), and laid out again at the tile's
// width the line gives the break. Names where the two could differ are measured by themselves: one
// the unbounded line does not hold whole, one ending in white space, one with right-to-left or other
// scripts whose line's end need not lie at the name's width.
PresetItemDelegate::TileName BreakName(const QString& name, const QFont& font)
{
    if (name.isEmpty())
        return {{name}, false};
    const QFontMetrics metrics(font);
    QTextLayout layout(name, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(UNBOUNDED_WIDTH);
    const bool leftToRight = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x0590; });
    const bool whole = leftToRight && first.textLength() == name.size() && !name.back().isSpace();
    const int advance = whole ? qRound(first.cursorToX(name.size())) : metrics.horizontalAdvance(name);
    if (advance <= NAME_WIDTH) {
        layout.endLayout();
        return {{name}, false};
    }
    first.setLineWidth(NAME_WIDTH);
    layout.endLayout();
    const int split = first.textLength();
    if (split <= 0 || split >= name.size())
        return {{metrics.elidedText(name, Qt::ElideRight, NAME_WIDTH)}, true};

    const QString rest = name.mid(split).trimmed();
    const QString second = metrics.elidedText(rest, Qt::ElideRight, NAME_WIDTH);
    return {{name.left(split).trimmed(), second}, second != rest};
}

} // namespace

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

    const QPixmap picture = qvariant_cast<QIcon>(index.data(Qt::DecorationRole)).pixmap(PICTURE_BOX, QIcon::Normal, QIcon::Off);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!picture.isNull())
        painter->drawPixmap(r, picture);

    const QFont font = NameFont();
    painter->setFont(font);
    painter->setPen(text);
    const TileName& name = NameOnTile(index.data(Qt::DisplayRole).toString());
    if (name.lines.size() == 1) {
        painter->drawText(QRect(QPoint(r.left() + 8, r.top() + 116), QPoint(r.right() - 8, r.bottom() - 8)), Qt::AlignCenter,
                          name.lines.first());
    } else {
        // Two lines take the strip from under the picture's background to the tile's foot.
        const int lineHeight = painter->fontMetrics().height();
        const QRect strip(QPoint(r.left() + 8, r.top() + 117), QPoint(r.right() - 8, r.bottom()));
        int top = strip.top() + std::max(0, (strip.height() - 2 * lineHeight) / 2);
        painter->setClipRect(r, Qt::IntersectClip);
        for (const QString& line : name.lines) {
            painter->drawText(QRect(strip.left(), top, strip.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop, line);
            top += lineHeight;
        }
    }
    painter->restore();
}

const PresetItemDelegate::TileName& PresetItemDelegate::NameOnTile(const QString& name) const
{
    auto known = m_names.constFind(name);
    if (known == m_names.constEnd())
        known = m_names.insert(name, BreakName(name, NameFont()));
    return *known;
}

QSize PresetItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(m_tileSize.width() + m_extraWidth, m_tileSize.height());
}

bool PresetItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // A name too long for the tile's two lines is shown whole in the tile's tool tip.
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        const QString name = index.data(Qt::DisplayRole).toString();
        if (index.data(Qt::ToolTipRole).isNull() && NameOnTile(name).elided) {
            QToolTip::showText(event->globalPos(), name, view, option.rect);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
