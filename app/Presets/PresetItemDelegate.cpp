#include "Presets/PresetItemDelegate.h"

#include "Presets/PresetItemCreator.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QIcon>
#include <QPainter>
#include <QPaintDevice>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>
#include <memory>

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

// Whether a pixmap drawn unscaled at a whole pixel of the painter lands on device pixels as it is, and
// blends as the scaled draw of the same pixels blends: no scaling or fraction in the painter's
// transform, one device pixel per pixel, full opacity, the usual composition.
bool DrawsUnscaled(const QPainter* painter)
{
    const QTransform transform = painter->deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == qRound(transform.dx()) &&
           transform.dy() == qRound(transform.dy()) && painter->device() && painter->device()->devicePixelRatioF() == 1.0 &&
           painter->opacity() == 1.0 && painter->compositionMode() == QPainter::CompositionMode_SourceOver;
}

// A line laid out this wide holds any name whole.
constexpr qreal UNBOUNDED_WIDTH = 1e6;

// The width QPainter::drawText lays out a line of text in when it does not wrap.
constexpr qreal DRAWN_LINE_WIDTH = 0x01000000;

// Whether a line's drawing from its shaped layout is the drawing QPainter::drawText makes of it: text
// of left-to-right scripts without the characters drawText replaces or treats apart (controls, tabs,
// line breaks, the length-variant separator) and without trailing white space, which drawText
// counts in the line's width.
bool DrawnFromLayout(const QString& line)
{
    if (line.isEmpty() || line.back().isSpace())
        return false;
    return std::all_of(line.begin(), line.end(), [](QChar c) {
        const ushort u = c.unicode();
        return u >= 0x20 && (u < 0x7f || u > 0x9f) && u < 0x0590;
    });
}

// Whether text shaped in the font `shaped` is drawn as text in the painter's font `painted` is: the
// same font, or the same once its family heads its list of families, as a painter's font made of it
// has it when the widget's font names no families of its own.
bool SameDrawnFont(const QFont& shaped, const QFont& painted)
{
    if (shaped == painted)
        return true;
    if (!shaped.families().isEmpty() || painted.families() != QStringList{shaped.family()})
        return false;
    QFont listed(shaped);
    listed.setFamilies({shaped.family()});
    return listed == painted;
}

// The line laid out as QPainter::drawText lays it out in the font and the painter's direction, its
// shaping kept for drawing.
std::shared_ptr<const QTextLayout> LayoutAsDrawn(const QString& line, const QFont& font, Qt::LayoutDirection direction)
{
    auto layout = std::make_shared<QTextLayout>(line, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    layout->createLine().setLineWidth(DRAWN_LINE_WIDTH);
    layout->endLayout();
    return layout;
}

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
        return {{name}, false, {}};
    const QFontMetrics metrics(font);
    // Kept for drawing the name when it fits on one line and is drawn from its layout.
    const auto kept = std::make_shared<QTextLayout>(name, font);
    QTextLayout& layout = *kept;
    const bool leftToRight = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x0590; });
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(UNBOUNDED_WIDTH);
    const bool whole = leftToRight && first.textLength() == name.size() && !name.back().isSpace();
    const int advance = whole ? qRound(first.cursorToX(name.size())) : metrics.horizontalAdvance(name);
    if (advance <= NAME_WIDTH) {
        layout.endLayout();
        PresetItemDelegate::TileName oneLine{{name}, false, {}};
        if (whole && DrawnFromLayout(name))
            oneLine.shaped.push_back(kept);
        return oneLine;
    }
    first.setLineWidth(NAME_WIDTH);
    layout.endLayout();
    const int split = first.textLength();
    if (split <= 0 || split >= name.size())
        return {{metrics.elidedText(name, Qt::ElideRight, NAME_WIDTH)}, true, {}};

    const QString rest = name.mid(split).trimmed();
    // The rest shaped by itself as its line is drawn: its width tells whether it fits the tile as it
    // stands (elision keeps a text no wider than the width whole), and the line is drawn from it.
    if (DrawnFromLayout(rest)) {
        auto restLayout = LayoutAsDrawn(rest, font, Qt::LeftToRight);
        if (restLayout->lineAt(0).naturalTextWidth() <= NAME_WIDTH)
            return {{name.left(split).trimmed(), rest}, false, {nullptr, std::move(restLayout)}};
    }
    const QString second = metrics.elidedText(rest, Qt::ElideRight, NAME_WIDTH);
    return {{name.left(split).trimmed(), second}, second != rest, {}};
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

    // The picture scaled over the whole tile; the build drew the first page's pictures so at the
    // tiles' size, which are drawn as they are.
    const QIcon icon = qvariant_cast<QIcon>(index.data(Qt::DecorationRole));
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    const QPixmap overTile = DrawsUnscaled(painter) ? Brenic::PictureOverTile(icon, PICTURE_BOX, r.size()) : QPixmap();
    if (!overTile.isNull() && overTile.size() == r.size() && overTile.devicePixelRatio() == 1.0) {
        painter->drawPixmap(r.topLeft(), overTile);
    } else {
        const QPixmap picture = icon.pixmap(PICTURE_BOX, QIcon::Normal, QIcon::Off);
        if (!picture.isNull())
            painter->drawPixmap(r, picture);
    }

    const QFont font = NameFont();
    painter->setFont(font);
    painter->setPen(text);
    TileName& name = Name(index.data(Qt::DisplayRole).toString());
    if (name.lines.size() == 1) {
        DrawLine(painter, name, 0, QRect(QPoint(r.left() + 8, r.top() + 116), QPoint(r.right() - 8, r.bottom() - 8)),
                 Qt::AlignCenter);
    } else {
        // Two lines take the strip from under the picture's background to the tile's foot.
        const int lineHeight = painter->fontMetrics().height();
        const QRect strip(QPoint(r.left() + 8, r.top() + 117), QPoint(r.right() - 8, r.bottom()));
        int top = strip.top() + std::max(0, (strip.height() - 2 * lineHeight) / 2);
        painter->setClipRect(r, Qt::IntersectClip);
        for (int line = 0; line < name.lines.size(); ++line) {
            DrawLine(painter, name, line, QRect(strip.left(), top, strip.width(), lineHeight), Qt::AlignHCenter | Qt::AlignTop);
            top += lineHeight;
        }
    }
    painter->restore();
}

void PresetItemDelegate::DrawLine(QPainter* painter, TileName& name, int index, const QRect& rect, Qt::Alignment alignment) const
{
    const QString& text = name.lines.at(index);
    // A painter of the right-to-left direction aligns and orders text its own way.
    const Qt::LayoutDirection direction = painter->layoutDirection();
    if (direction == Qt::RightToLeft || !DrawnFromLayout(text)) {
        painter->drawText(rect, int(alignment), text);
        return;
    }
    if (name.shaped.size() < size_t(name.lines.size()))
        name.shaped.resize(size_t(name.lines.size()));
    std::shared_ptr<const QTextLayout>& shaped = name.shaped[size_t(index)];
    // A layout serves painters of the automatic direction (on an image) and of the left-to-right one
    // (on a widget) alike: the lines drawn from one hold left-to-right text only, which both lay out
    // the same.
    if (!shaped || !SameDrawnFont(shaped->font(), painter->font()))
        shaped = LayoutAsDrawn(text, painter->font(), direction);
    // Placed as drawText places it: the line's box, as high as the line, is centred in the
    // rectangle (or at its top), the painter clipped to the rectangle only when the box overflows it.
    const QTextLine line = shaped->lineAt(0);
    const QRectF r(rect);
    const qreal height = line.ascent() + line.descent();
    const qreal width = line.naturalTextWidth();
    const qreal top = (alignment & Qt::AlignVCenter) ? (r.height() - height) / 2 : 0;
    const bool clip = !r.contains(QRectF(r.x() + (r.width() - width) / 2, r.y() + top, width, height));
    if (clip) {
        painter->save();
        painter->setClipRect(r, Qt::IntersectClip);
    }
    line.draw(painter, QPointF(r.x() + (r.width() - line.horizontalAdvance()) / 2, r.y() + top));
    if (clip)
        painter->restore();
}

PresetItemDelegate::TileName& PresetItemDelegate::Name(const QString& name) const
{
    auto known = m_names.find(name);
    if (known == m_names.end())
        known = m_names.insert(name, BreakName(name, NameFont()));
    return *known;
}

const PresetItemDelegate::TileName& PresetItemDelegate::NameOnTile(const QString& name) const
{
    return Name(name);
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
