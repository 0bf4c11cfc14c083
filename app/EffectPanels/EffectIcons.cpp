/*
 * Draws the effect pages' icons as vector shapes, so one description serves each size and colour.
 * Make and MakePixmap call Render, which has the shared icon grid set up a painter and passes it
 * to Draw; Draw picks the shape by kind. The colour comes in from the caller and stands for the
 * icon's state, except in the kinds that carry a fixed colour of their own.
 */
#include "EffectPanels/EffectIcons.h"

#include "widgets/PlayerIcons.h"

#include <QPainter>
#include <QPainterPath>

namespace Brenic {
namespace EffectIcons {

namespace {

// Widths are in grid units, not pixels. Round caps and joins keep line ends and corners soft.
QPen Line(const QColor& c, double width = 1.8)
{
    return QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// An arrow head at `tip` pointing along the angle in degrees (0 = right, 90 = down).
void ArrowHead(QPainter& p, const QPointF& tip, double degrees, const QColor& c)
{
    p.save();
    // Moving before turning makes the tip the centre of rotation, so it stays in place at any
    // angle. At 90 degrees the back corner (-5, -3.5) lands at (3.5, -5), above the tip, and the
    // head points down.
    p.translate(tip);
    p.rotate(degrees);
    QPainterPath head;
    head.moveTo(0, 0);
    head.lineTo(-5, -3.5);
    head.lineTo(-5, 3.5);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
    // Gives the caller back its pen, brush and position, which the head has changed.
    p.restore();
}

// Shapes on a 24 x 24 grid.
void Draw(QPainter& p, Kind kind, const QColor& c)
{
    // Cases start with an outline pen and no fill. One that fills a shape must clear the brush
    // again before it draws a closed shape that is to stay hollow.
    p.setPen(Line(c));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Kind::Stabilize:
        // A camera body with steadying marks on both sides.
        p.drawRoundedRect(QRectF(7, 8, 10, 8), 1.5, 1.5);
        p.drawEllipse(QPointF(12, 12), 2, 2);
        p.drawLine(QPointF(3, 9), QPointF(3, 15));
        p.drawLine(QPointF(21, 9), QPointF(21, 15));
        p.drawLine(QPointF(5, 7), QPointF(5, 17));
        p.drawLine(QPointF(19, 7), QPointF(19, 17));
        break;
    case Kind::AdjustAudio: {
        QPainterPath speaker;
        speaker.moveTo(3, 9);
        speaker.lineTo(7, 9);
        speaker.lineTo(12, 5);
        speaker.lineTo(12, 19);
        speaker.lineTo(7, 15);
        speaker.lineTo(3, 15);
        speaker.closeSubpath();
        p.setBrush(c);
        p.drawPath(speaker);
        p.setBrush(Qt::NoBrush);
        // Qt counts arc angles in sixteenths of a degree, with 0 at the right and positive running
        // counterclockwise. From -50 over 100 degrees the wave opens evenly around the speaker's
        // middle line, y = 12, on which both arcs are centred.
        p.drawArc(QRectF(10, 8, 7, 8), -50 * 16, 100 * 16);
        p.drawArc(QRectF(10, 5, 11, 14), -50 * 16, 100 * 16);
        break;
    }
    case Kind::AdjustVideo:
        // Three sliders.
        for (int i = 0; i < 3; ++i) {
            // Tracks lie at y = 6, 12 and 18; the knobs sit at different x so that they read as
            // separate settings.
            const double y = 6 + i * 6;
            p.drawLine(QPointF(3, y), QPointF(21, y));
            const double x = i == 0 ? 8 : i == 1 ? 16 : 11;
            p.setBrush(c);
            p.drawEllipse(QPointF(x, y), 2.2, 2.2);
            p.setBrush(Qt::NoBrush);
        }
        break;
    case Kind::Subtitles:
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawLine(QPointF(6, 13), QPointF(12, 13));
        p.drawLine(QPointF(14, 13), QPointF(18, 13));
        p.drawLine(QPointF(6, 16), QPointF(16, 16));
        break;
    case Kind::Watermark:
        // A picture with a drop in its corner.
        p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
        p.drawPolyline(QPolygonF({QPointF(5, 17), QPointF(10, 11), QPointF(13, 14), QPointF(15, 12), QPointF(19, 17)}));
        p.setBrush(c);
        p.drawEllipse(QPointF(16, 9), 1.6, 1.6);
        break;
    case Kind::Crop:
        // Two angles with corners at (7, 17) and (17, 7). They cross at (7, 7) and (17, 17) and so
        // enclose a 10 x 10 square, with the ends sticking out.
        p.drawPolyline(QPolygonF({QPointF(7, 3), QPointF(7, 17), QPointF(21, 17)}));
        p.drawPolyline(QPolygonF({QPointF(3, 7), QPointF(17, 7), QPointF(17, 21)}));
        break;
    case Kind::Rotate:
    case Kind::RotateClockwise:
        // A negative span runs clockwise: from 200 degrees, at the lower left, over the top to
        // -90, the bottom. The head sits on the upper right part and points down to the right,
        // along that direction.
        p.drawArc(QRectF(5, 5, 14, 14), 200 * 16, -290 * 16);
        ArrowHead(p, QPointF(17.5, 7), 60, c);
        break;
    case Kind::RotateCounterClockwise:
        // The clockwise drawing mirrored at x = 12: the start becomes 180 - 200 = -20, the span
        // changes sign, the tip moves to 24 - 17.5 = 6.5 and the head's angle to 180 - 60 = 120.
        // Change both cases together.
        p.drawArc(QRectF(5, 5, 14, 14), -20 * 16, 290 * 16);
        ArrowHead(p, QPointF(6.5, 7), 120, c);
        break;
    case Kind::FlipHorizontally: {
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        QPainterPath left;
        left.moveTo(10, 6);
        left.lineTo(3, 18);
        left.lineTo(10, 18);
        left.closeSubpath();
        p.setBrush(c);
        p.drawPath(left);
        // The second half is only outlined, which tells the picture from its mirror image; x = 10
        // and 3 become 14 and 21 around the axis at 12.
        p.setBrush(Qt::NoBrush);
        QPainterPath right;
        right.moveTo(14, 6);
        right.lineTo(21, 18);
        right.lineTo(14, 18);
        right.closeSubpath();
        p.drawPath(right);
        break;
    }
    // The same idea turned to a horizontal axis at y = 12: filled above, hollow below.
    case Kind::FlipVertically: {
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        QPainterPath top;
        top.moveTo(6, 10);
        top.lineTo(18, 3);
        top.lineTo(18, 10);
        top.closeSubpath();
        p.setBrush(c);
        p.drawPath(top);
        p.setBrush(Qt::NoBrush);
        QPainterPath bottom;
        bottom.moveTo(6, 14);
        bottom.lineTo(18, 21);
        bottom.lineTo(18, 14);
        bottom.closeSubpath();
        p.drawPath(bottom);
        break;
    }
    case Kind::Trim:
    case Kind::Scissors:
        // The player's trim buttons show the same marks as the trim page's help.
        Gui::DrawPlayerIcon(p, Gui::PlayerIcon::Scissors, c);
        break;
    case Kind::Trash:
        Gui::DrawPlayerIcon(p, Gui::PlayerIcon::Trash, c);
        break;
    case Kind::Marker: {
        QPainterPath flag;
        flag.moveTo(8, 3);
        flag.lineTo(16, 3);
        flag.lineTo(16, 9);
        flag.lineTo(12, 13);
        flag.lineTo(8, 9);
        flag.closeSubpath();
        p.setBrush(c);
        p.drawPath(flag);
        // The pole starts at the flag's lower point, (12, 13), so the two join without a gap.
        p.drawLine(QPointF(12, 13), QPointF(12, 21));
        break;
    }
    case Kind::SkipFrame: {
        QPainterPath back;
        back.moveTo(11, 6);
        back.lineTo(4, 12);
        back.lineTo(11, 18);
        back.closeSubpath();
        QPainterPath fwd;
        fwd.moveTo(13, 6);
        fwd.lineTo(20, 12);
        fwd.lineTo(13, 18);
        fwd.closeSubpath();
        p.setBrush(c);
        p.drawPath(back);
        p.drawPath(fwd);
        break;
    }
    case Kind::Hint:
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.setBrush(c);
        p.drawEllipse(QPointF(12, 8), 1.1, 1.1);
        p.drawLine(QPointF(12, 11), QPointF(12, 16.5));
        break;
    case Kind::Warning: {
        QPainterPath tri;
        tri.moveTo(12, 3);
        tri.lineTo(21.5, 20);
        tri.lineTo(2.5, 20);
        tri.closeSubpath();
        // The amber is fixed and the passed colour unused, so this icon looks the same normal,
        // checked and disabled.
        p.setPen(Line(QColor(240, 180, 60)));
        p.drawPath(tri);
        p.drawLine(QPointF(12, 9), QPointF(12, 14));
        p.setBrush(QColor(240, 180, 60));
        p.drawEllipse(QPointF(12, 17), 0.9, 0.9);
        break;
    }
    case Kind::Applied:
        // Also a fixed colour, green, with a heavier line than the other shapes; the icon's state
        // does not show here either.
        p.setPen(Line(QColor(90, 190, 110), 2.2));
        p.drawEllipse(QPointF(12, 12), 8, 8);
        p.drawPolyline(QPolygonF({QPointF(8, 12), QPointF(11, 15), QPointF(16.5, 9)}));
        break;
    }
}

QPixmap Render(Kind kind, int size, const QColor& c)
{
    // The lambda holds kind and colour by reference, so it must not be kept beyond this call.
    return Gui::RenderOnIconGrid(size, [&](QPainter& p) { Draw(p, kind, c); });
}

} // namespace

// On is the checked state and gets the blue. Disabled pixmaps are supplied too, as Qt would
// otherwise derive a greyed one from the normal picture.
QIcon Make(Kind kind, int size)
{
    QIcon icon;
    icon.addPixmap(Render(kind, size, QColor(225, 227, 232)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(Render(kind, size, QColor(111, 168, 255)), QIcon::Normal, QIcon::On);
    // Disabled looks the same checked or not: drawn once.
    const QPixmap disabled = Render(kind, size, QColor(110, 112, 118));
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);
    icon.addPixmap(disabled, QIcon::Disabled, QIcon::On);
    return icon;
}

QPixmap MakePixmap(Kind kind, int size)
{
    // The same light grey as the unchecked icon from Make; keep the two equal, or a label's
    // picture will differ from a button's.
    return Render(kind, size, QColor(225, 227, 232));
}

} // namespace EffectIcons
} // namespace Brenic
