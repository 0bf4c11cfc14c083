/*
 * Lets the user drag frames of a graphics scene with mouse events taken from another window, and
 * renders that scene to an image. In edit mode the event filter passes mouse events to the scene
 * as scene events; the frame item that accepts a press asks FrameDrag for the zone hit and, at
 * each move, for the new rectangle. RenderToImage draws the same items through their paint
 * methods, cut to the work rect. Mouse mapping and rendering both start from the scene rect, so it
 * has to be set before either gives useful results.
 */
#include "widgets/SelectionFrameWidget.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMouseEvent>
#include <QPainterPath>

#include <cmath>

namespace Brenic {
namespace Gui {

const char* const INFO_CAPTION_FONT_FAMILY = "Helvetica";

// --- FrameDrag ---

FrameZone FrameDrag::ZoneAt(const QRectF& frame, const QPointF& p)
{
    if (frame.isEmpty())
        return FrameZone::None;
    // Without this test a point level with the left edge but far below the frame would still count
    // as a hit on that edge.
    const QRectF grab = frame.adjusted(-kHandle, -kHandle, kHandle, kHandle);
    if (!grab.contains(p))
        return FrameZone::None;
    // Left wins over right and top over bottom where a small frame's grab strips overlap: in a
    // frame 10 wide, x = 5 is within 6 of both sides and counts as left. At the minimum width of
    // 16, a strip 4 wide between the two still moves the frame.
    const bool left = std::abs(p.x() - frame.left()) <= kHandle;
    const bool right = !left && std::abs(p.x() - frame.right()) <= kHandle;
    const bool top = std::abs(p.y() - frame.top()) <= kHandle;
    const bool bottom = !top && std::abs(p.y() - frame.bottom()) <= kHandle;
    if (top && left)
        return FrameZone::TopLeft;
    if (top && right)
        return FrameZone::TopRight;
    if (bottom && left)
        return FrameZone::BottomLeft;
    if (bottom && right)
        return FrameZone::BottomRight;
    if (left)
        return FrameZone::Left;
    if (right)
        return FrameZone::Right;
    if (top)
        return FrameZone::Top;
    if (bottom)
        return FrameZone::Bottom;
    return FrameZone::Move;
}

Qt::CursorShape FrameDrag::CursorOf(FrameZone zone)
{
    switch (zone) {
    case FrameZone::Move: return Qt::SizeAllCursor;
    case FrameZone::Left:
    case FrameZone::Right: return Qt::SizeHorCursor;
    case FrameZone::Top:
    case FrameZone::Bottom: return Qt::SizeVerCursor;
    case FrameZone::TopLeft:
    case FrameZone::BottomRight: return Qt::SizeFDiagCursor;
    case FrameZone::TopRight:
    case FrameZone::BottomLeft: return Qt::SizeBDiagCursor;
    case FrameZone::None: break;
    }
    return Qt::ArrowCursor;
}

// Works from the frame as it was at the press and the whole distance since then, not from the last
// move, so nothing adds up during a drag and a frame stopped at a limit follows the mouse again
// once it comes back.
QRectF FrameDrag::Dragged(const QRectF& start, FrameZone zone, const QPointF& d, bool keepAspect, double aspect,
                          const QRectF& bounds)
{
    const bool hasBounds = bounds.width() > 0 && bounds.height() > 0;
    if (zone == FrameZone::Move) {
        QRectF r = start.translated(d);
        if (hasBounds) {
            // A move keeps the size and stops at the bounds: with bounds 0 to 100, a frame 30 wide
            // at 60 dragged by 20 stops at 70. The inner max keeps the upper limit from falling
            // below the lower one, which std::clamp does not allow; a frame wider than the bounds
            // stays at their left edge.
            r.moveLeft(std::clamp(r.left(), bounds.left(), std::max(bounds.left(), bounds.left() + bounds.width() - r.width())));
            r.moveTop(std::clamp(r.top(), bounds.top(), std::max(bounds.top(), bounds.top() + bounds.height() - r.height())));
        }
        return r;
    }
    double left = start.left(), top = start.top(), right = start.left() + start.width(), bottom = start.top() + start.height();
    const bool movesLeft = zone == FrameZone::Left || zone == FrameZone::TopLeft || zone == FrameZone::BottomLeft;
    const bool movesRight = zone == FrameZone::Right || zone == FrameZone::TopRight || zone == FrameZone::BottomRight;
    const bool movesTop = zone == FrameZone::Top || zone == FrameZone::TopLeft || zone == FrameZone::TopRight;
    const bool movesBottom = zone == FrameZone::Bottom || zone == FrameZone::BottomLeft || zone == FrameZone::BottomRight;
    // The edge opposite the dragged one stays put, and the dragged edge stops 16 short of it: with
    // the right edge at 50, a left edge at 10 dragged by 40 stops at 34 and does not cross over.
    if (movesLeft)
        left = std::min(left + d.x(), right - kMinimum);
    if (movesRight)
        right = std::max(right + d.x(), left + kMinimum);
    if (movesTop)
        top = std::min(top + d.y(), bottom - kMinimum);
    if (movesBottom)
        bottom = std::max(bottom + d.y(), top + kMinimum);
    if (hasBounds) {
        left = std::max(left, bounds.left());
        top = std::max(top, bounds.top());
        right = std::min(right, bounds.left() + bounds.width());
        bottom = std::min(bottom, bounds.top() + bounds.height());
    }
    double w = right - left, h = bottom - top;
    if (keepAspect && aspect > 0) {
        // The side the drag changes leads (at a corner the one that grew more); a side's edge keeps
        // the other direction's centre.
        const bool corner = (movesLeft || movesRight) && (movesTop || movesBottom);
        // With aspect 2, a corner drag to 100 x 80 gives w = max(100, 160) = 160 and h = 80. A top
        // or bottom edge sets the width from the height; for a left or right edge w stands and
        // only h follows.
        if (corner)
            w = std::max(w, h * aspect);
        else if (!(movesLeft || movesRight))
            w = h * aspect;
        h = w / aspect;
        if (hasBounds) {
            const double cx = start.center().x(), cy = start.center().y();
            // The room left for growth: from the fixed edge to the bound on the dragged side, or,
            // where neither edge of a direction is dragged, twice the centre's distance to the
            // nearer bound, as the frame then grows both ways. With bounds 0 to 100 and a centre
            // at 30 that is 60.
            const double maxW = movesLeft ? right - bounds.left() : movesRight ? bounds.left() + bounds.width() - left
                                                                                : 2 * std::min(cx - bounds.left(), bounds.left() + bounds.width() - cx);
            const double maxH = movesTop ? bottom - bounds.top() : movesBottom ? bounds.top() + bounds.height() - top
                                                                                : 2 * std::min(cy - bounds.top(), bounds.top() + bounds.height() - cy);
            // Each cut recomputes the other side to hold the ratio. The second can only make w
            // smaller, so the first limit still holds after it.
            if (w > maxW) {
                w = maxW;
                h = w / aspect;
            }
            if (h > maxH) {
                h = maxH;
                w = h * aspect;
            }
        }
        // The new size is laid out from the edge that must not move; a direction without a dragged
        // edge is centred on the starting frame.
        if (movesLeft)
            left = right - w;
        else if (!movesRight)
            left = start.center().x() - w / 2;
        if (movesTop)
            top = bottom - h;
        else if (!movesBottom)
            top = start.center().y() - h / 2;
    }
    return QRectF(left, top, w, h);
}

// --- SelectionFrameWidget ---

SelectionFrameWidget::SelectionFrameWidget(QWidget* parent, QObject* window)
    : QWidget(parent), m_scene(new QGraphicsScene(this)), m_window(window)
{
    // The widget takes no mouse input itself; the filter on the window supplies it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (window)
        window->installEventFilter(this);
}

SelectionFrameWidget::~SelectionFrameWidget()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void SelectionFrameWidget::SetSceneRect(const QRectF& rect)
{
    m_sceneRect = rect;
    m_scene->setSceneRect(rect);
}

// Used here only to clip the rendered image. The items are not told: each has a SetWorkRect of its
// own.
void SelectionFrameWidget::SetWorkRect(const QRectF& rect)
{
    m_workRect = rect;
}

void SelectionFrameWidget::SetEditMode(bool on)
{
    // Leaving edit mode in the middle of a drag has to end the grab, or the filter would go on
    // swallowing moves once edit mode is back on.
    m_editMode = on;
    if (!on)
        m_grabbed = false;
}

QImage SelectionFrameWidget::RenderToImage() const
{
    // One pixel per scene unit, rounded. An empty scene rect gives a null image.
    const QSize size = m_sceneRect.size().toSize();
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Nothing of a frame shows beside the picture.
    if (m_workRect.width() > 0 && m_workRect.height() > 0) {
        QPainterPath picture;
        // The image's origin is the scene rect's top left: with that at (-10, 0), a work rect at
        // (20, 30) is clipped at (30, 30).
        picture.addRect(m_workRect.translated(-m_sceneRect.topLeft()));
        painter.setClipPath(picture);
    }
    m_scene->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), m_sceneRect);
    painter.end();
    return image;
}

// Returns whether something in the scene accepted the event, which is how eventFilter learns that
// a press hit a frame.
bool SelectionFrameWidget::ForwardToScene(QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    QEvent::Type type;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    // A double click goes on as a plain press, so a quick second click can start a drag too.
    case QEvent::MouseButtonDblClick: type = QEvent::GraphicsSceneMousePress; break;
    case QEvent::MouseMove: type = QEvent::GraphicsSceneMouseMove; break;
    case QEvent::MouseButtonRelease: type = QEvent::GraphicsSceneMouseRelease; break;
    default: return false;
    }
    // The window's pixels map to the scene by a shift alone, the reverse of the one in
    // RenderToImage.
    const QPointF scenePos = mouse->localPos() + m_sceneRect.topLeft();
    QGraphicsSceneMouseEvent forwarded(type);
    forwarded.setScenePos(scenePos);
    forwarded.setPos(scenePos);
    forwarded.setScreenPos(mouse->globalPos());
    // The last and button-down positions are just the current one. The frame items do not need
    // them, as they measure a drag from the press point they keep.
    forwarded.setLastScenePos(scenePos);
    forwarded.setLastScreenPos(mouse->globalPos());
    forwarded.setButtonDownScenePos(mouse->button(), scenePos);
    forwarded.setButtonDownScreenPos(mouse->button(), mouse->globalPos());
    forwarded.setButtons(mouse->buttons());
    forwarded.setButton(mouse->button());
    forwarded.setModifiers(mouse->modifiers());
    // Events start out accepted; cleared here, the flag is set afterwards only if a receiver took
    // the event.
    forwarded.setAccepted(false);
    QApplication::sendEvent(m_scene, &forwarded);
    return forwarded.isAccepted();
}

bool SelectionFrameWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window || !m_editMode)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            break;
        // A press that hits a frame is hidden from the window and starts a grab; one beside the
        // frames goes on to the window.
        m_grabbed = ForwardToScene(event);
        return m_grabbed;
    case QEvent::MouseMove:
        // Forwarded without a grab too, since the scene makes hover events of such moves and the
        // items choose the cursor from them. The window then still gets the move; during a grab it
        // does not.
        ForwardToScene(event);
        return m_grabbed;
    case QEvent::MouseButtonRelease:
        // A release whose press went to the window belongs to the window as well.
        if (!m_grabbed)
            break;
        ForwardToScene(event);
        m_grabbed = false;
        return true;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- SelectionFrameItem ---

SelectionFrameItem::SelectionFrameItem(ISelectionFrameEventHandler* handler)
    : SelectionFrameGraphicsItem<QGraphicsItem>(handler)
{
}

QRectF SelectionFrameItem::boundingRect() const
{
    // The dimmed picture around the frame belongs to the item.
    return SelectionFrameGraphicsItem<QGraphicsItem>::boundingRect().united(mapRectFromScene(m_workRect));
}

void SelectionFrameItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_frameRect.isEmpty())
        return;
    QPainterPath dim;
    dim.addRect(mapRectFromScene(m_workRect));
    QPainterPath frame;
    frame.addRect(m_frameRect);
    // Both rectangles are in item coordinates, so the work rect, kept in scene coordinates, is
    // mapped first. Only the part of the picture outside the frame is darkened.
    painter->fillPath(dim.subtracted(frame), QColor(0, 0, 0, 140));
    PaintFrame(painter);
}

void SelectionFrameItem::SetWorkRect(const QRectF& rect)
{
    SelectionFrameGraphicsItem<QGraphicsItem>::SetWorkRect(rect);
    // The base class returns early, without a repaint, when no frame is placed or the old work
    // rect was empty, yet the dimmed area may have changed.
    update();
}

// --- ImageWatermarkItem ---

ImageWatermarkItem::ImageWatermarkItem(ISelectionFrameEventHandler* handler)
    : SelectionFrameGraphicsItem<QGraphicsPixmapItem>(handler)
{
    // A watermark image keeps its proportions unless told otherwise.
    m_keepAspectRatio = true;
}

// The ratio is taken from the pixmap, 200 x 100 giving 2.0, and a null pixmap leaves the old one.
// The frame is placed as given, not fitted to the ratio, which takes effect at the next drag or
// RestoreAspectRatio.
void ImageWatermarkItem::SetImage(const QPixmap& pixmap, const QRectF& frame)
{
    setPixmap(pixmap);
    if (!pixmap.isNull() && pixmap.height() > 0)
        m_aspectRatio = double(pixmap.width()) / pixmap.height();
    SetFrameInScene(frame);
}

// The frame, not the pixmap's own size, sets the item's area, since paint scales the pixmap into
// the frame.
QRectF ImageWatermarkItem::boundingRect() const
{
    return SelectionFrameGraphicsItem<QGraphicsPixmapItem>::boundingRect();
}

QPainterPath ImageWatermarkItem::shape() const
{
    return SelectionFrameGraphicsItem<QGraphicsPixmapItem>::shape();
}

void ImageWatermarkItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_frameRect.isEmpty())
        return;
    if (!pixmap().isNull()) {
        painter->save();
        // Transparency counts the other way from opacity: 0 draws at 1.0, 51 at 0.8 and 255 not at
        // all. The restore below keeps this off the frame, which stays visible over a fully
        // transparent image.
        painter->setOpacity((255 - m_transparency) / 255.0);
        painter->setRenderHint(QPainter::SmoothPixmapTransform);
        painter->drawPixmap(m_frameRect, pixmap(), QRectF(pixmap().rect()));
        painter->restore();
    }
    PaintFrame(painter);
}

// --- TextWatermarkItem ---

TextWatermarkItem::TextWatermarkItem(ISelectionFrameEventHandler* handler)
    : SelectionFrameGraphicsItem<QGraphicsTextItem>(handler)
{
}

// Each setter ends here: the scene repaints the item, and the handler, if there is one, learns
// that the overlay image is out of date.
void TextWatermarkItem::Changed()
{
    update();
    if (m_handler)
        m_handler->OnNeedUpdate();
}

void TextWatermarkItem::SetText(const QString& text)
{
    m_text = text;
    setPlainText(text);
    Changed();
}

void TextWatermarkItem::SetFont(const QFont& font)
{
    m_font = font;
    Changed();
}

void TextWatermarkItem::SetFillColor(const QColor& colour)
{
    m_fill = colour;
    Changed();
}

void TextWatermarkItem::SetOutlineColor(const QColor& colour)
{
    m_outline = colour;
    Changed();
}

QRectF TextWatermarkItem::boundingRect() const
{
    return SelectionFrameGraphicsItem<QGraphicsTextItem>::boundingRect();
}

QPainterPath TextWatermarkItem::shape() const
{
    return SelectionFrameGraphicsItem<QGraphicsTextItem>::shape();
}

void TextWatermarkItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    if (m_frameRect.isEmpty())
        return;
    if (!m_text.isEmpty()) {
        QPainterPath path;
        const QStringList lines = m_text.split('\n');
        const QFontMetricsF metrics(m_font);
        // addText does not break lines, so each gets a baseline of its own: with an ascent of 12
        // and a spacing of 15 they lie at 12, 27 and 42.
        for (int i = 0; i < lines.size(); ++i)
            path.addText(QPointF(0, metrics.ascent() + i * metrics.lineSpacing()), m_font, lines[i]);
        const QRectF text = path.boundingRect();
        // Text of blanks alone has no outline to measure; skipping it avoids a division by zero
        // below.
        if (text.width() > 0 && text.height() > 0) {
            // The smaller ratio makes the text fit both ways: 50 x 30 text in a 200 x 60 frame
            // gets min(4, 2) = 2. The font's size thus does not set the size drawn; the frame
            // does.
            const double scale = std::min(m_frameRect.width() / text.width(), m_frameRect.height() / text.height());
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            // The steps act on the text in reverse order: its centre goes to the origin, it is
            // scaled there, then moved to the frame's centre. The pen is divided by the scale, so
            // the outline stays 2 units wide whatever the text's size.
            painter->translate(m_frameRect.center());
            painter->scale(scale, scale);
            painter->translate(-text.center());
            // The colours carry the caption's transparency in their alpha.
            painter->setPen(QPen(m_outline, 2 / scale));
            painter->setBrush(m_fill);
            painter->drawPath(path);
            painter->restore();
        }
    }
    // Drawn for an empty text too, so its frame can still be seen and dragged.
    PaintFrame(painter);
}

} // namespace Gui
} // namespace Brenic
