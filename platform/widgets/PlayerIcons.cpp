/*
 * Paints the player's button symbols with QPainter and packs them into QIcon objects.
 * MakePlayerIcon asks Render for one pixmap per size and colour; Render gets a transparent pixmap
 * from RenderOnIconGrid, whose painter goes to DrawPlayerIcon. Shape coordinates are in grid units
 * and only RenderOnIconGrid turns them into pixels, so whoever calls DrawPlayerIcon with another
 * painter must scale it first.
 */
#include "widgets/PlayerIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace Brenic {
namespace Gui {

namespace {

QPixmap Render(PlayerIcon kind, int size, const QColor& color)
{
    return RenderOnIconGrid(size, [&](QPainter& p) { DrawPlayerIcon(p, kind, color); });
}

} // namespace

QPixmap RenderOnIconGrid(int size, const std::function<void(QPainter&)>& draw)
{
    QPixmap pixmap(size, size);
    // A new QPixmap has undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Dividing by 24.0 keeps the fraction: size 36 gives 1.5, where integer division would give 1.
    p.scale(size / 24.0, size / 24.0);
    draw(p);
    return pixmap;
}

// Filled shapes use the brush alone; outlined ones switch to a pen. The painter's pen and brush
// are left changed on return, so a caller that goes on painting must set its own.
void DrawPlayerIcon(QPainter& p, PlayerIcon kind, const QColor& color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    QPainterPath path;
    switch (kind) {
    case PlayerIcon::Play:
        path.moveTo(7, 4);
        path.lineTo(20, 12);
        path.lineTo(7, 20);
        path.closeSubpath();
        p.drawPath(path);
        break;
    case PlayerIcon::Pause:
        p.drawRoundedRect(QRectF(6, 4, 4, 16), 1, 1);
        p.drawRoundedRect(QRectF(14, 4, 4, 16), 1, 1);
        break;
    case PlayerIcon::NextFrame:
        path.moveTo(5, 6);
        path.lineTo(15, 12);
        path.lineTo(5, 18);
        path.closeSubpath();
        p.drawPath(path);
        p.drawRect(QRectF(16, 6, 3, 12));
        break;
    case PlayerIcon::PrevFrame:
        path.moveTo(19, 6);
        path.lineTo(9, 12);
        path.lineTo(19, 18);
        path.closeSubpath();
        p.drawPath(path);
        p.drawRect(QRectF(5, 6, 3, 12));
        break;
    case PlayerIcon::Fullscreen: {
        QPen pen(color, 2.2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF({QPointF(4, 9), QPointF(4, 4), QPointF(9, 4)}));
        p.drawPolyline(QPolygonF({QPointF(15, 4), QPointF(20, 4), QPointF(20, 9)}));
        p.drawPolyline(QPolygonF({QPointF(20, 15), QPointF(20, 20), QPointF(15, 20)}));
        p.drawPolyline(QPolygonF({QPointF(9, 20), QPointF(4, 20), QPointF(4, 15)}));
        break;
    }
    case PlayerIcon::Snapshot:
        p.drawRoundedRect(QRectF(3, 7, 18, 12), 2, 2);
        p.drawRect(QRectF(8, 5, 8, 3));
        p.setBrush(Qt::NoBrush);
        // The lens ring has a fixed dark colour because it lies on the filled body, where a ring
        // in the icon's own colour would vanish.
        p.setPen(QPen(QColor(40, 44, 54), 2));
        p.drawEllipse(QPointF(12, 13), 3.5, 3.5);
        break;
    case PlayerIcon::Volume:
    case PlayerIcon::Muted:
        path.moveTo(3, 9);
        path.lineTo(7, 9);
        path.lineTo(12, 4);
        path.lineTo(12, 20);
        path.lineTo(7, 15);
        path.lineTo(3, 15);
        path.closeSubpath();
        p.drawPath(path);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
        if (kind == PlayerIcon::Volume) {
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock. Starting at -60 and spanning 120 degrees ends at +60, so both sound waves
            // bulge to the right.
            p.drawArc(QRectF(9, 8, 6, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(8, 5, 11, 14), -60 * 16, 120 * 16);
        } else {
            p.drawLine(QPointF(15, 9), QPointF(21, 15));
            p.drawLine(QPointF(21, 9), QPointF(15, 15));
        }
        break;
    case PlayerIcon::Scissors:
    case PlayerIcon::Trash:
        // Outlines: two rings with crossed blades; a bin with its lid, handle and two ribs.
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        if (kind == PlayerIcon::Scissors) {
            p.drawEllipse(QPointF(7, 17), 3, 3);
            p.drawEllipse(QPointF(17, 17), 3, 3);
            p.drawLine(QPointF(9, 15), QPointF(18, 3));
            p.drawLine(QPointF(15, 15), QPointF(6, 3));
        } else {
            p.drawLine(QPointF(4, 6), QPointF(20, 6));
            p.drawLine(QPointF(10, 3), QPointF(14, 3));
            p.drawPolyline(QPolygonF({QPointF(6, 6), QPointF(7.5, 21), QPointF(16.5, 21), QPointF(18, 6)}));
            p.drawLine(QPointF(10, 10), QPointF(10, 17));
            p.drawLine(QPointF(14, 10), QPointF(14, 17));
        }
        break;
    case PlayerIcon::Undo:
    case PlayerIcon::Redo: {
        // Outlines like the scissors: an arrow turning back to the left (undo) or, mirrored, to the
        // right (redo).
        p.save();
        // Mirroring maps x to 24 - x, so the arrow tip at x = 5 lands at 19. The restore below
        // undoes it; otherwise the caller's later drawing would be mirrored too.
        if (kind == PlayerIcon::Redo) {
            p.translate(24, 0);
            p.scale(-1, 1);
        }
        p.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        path.moveTo(5, 9);
        path.lineTo(14, 9);
        path.cubicTo(QPointF(21, 9), QPointF(21, 19), QPointF(14, 19));
        path.lineTo(9, 19);
        p.drawPath(path);
        p.drawPolyline(QPolygonF({QPointF(9, 5), QPointF(5, 9), QPointF(9, 13)}));
        p.restore();
        break;
    }
    }
}

QIcon MakePlayerIcon(PlayerIcon kind, int size)
{
    QIcon icon;
    // Each colour is stored at single and double size, 24 and 48 pixels by default, which gives
    // QIcon a sharp picture for high-density screens.
    for (int scale : {1, 2}) {
        icon.addPixmap(Render(kind, size * scale, QColor(226, 230, 238)), QIcon::Normal);
        icon.addPixmap(Render(kind, size * scale, QColor(235, 242, 255)), QIcon::Active);
        icon.addPixmap(Render(kind, size * scale, QColor(110, 116, 128)), QIcon::Disabled);
    }
    return icon;
}

} // namespace Gui
} // namespace Brenic
