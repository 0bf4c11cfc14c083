// The frames' mouse geometry: which zone of a frame a point grabs and the rectangle a drag from
// each zone makes (inside the picture, no smaller than 16 pixels, keeping the aspect ratio when
// asked); and a frame in a scene driven by the mouse the widget takes from a window.
#include "widgets/SelectionFrameWidget.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QWindow>
#include <gtest/gtest.h>

using namespace Brenic::Gui;

namespace {

// Spells a rectangle out for failure messages.
std::string Text(const QRectF& r)
{
    return "(" + std::to_string(r.x()) + ", " + std::to_string(r.y()) + ", " + std::to_string(r.width()) + ", " +
           std::to_string(r.height()) + ")";
}

// Stands in for the frame's owner: keeps the reported rectangles in order and the last cursor, and
// ignores repaint requests. The cursor starts as an arrow, so a later SizeAllCursor proves that a
// report arrived.
struct Recorder : ISelectionFrameEventHandler {
    std::vector<QRectF> frames;
    Qt::CursorShape cursor = Qt::ArrowCursor;
    void OnNeedUpdate() override {}
    void OnSelectionFrameGeometryChanged(const QRectF& frame) override { frames.push_back(frame); }
    void OnCursorChanged(Qt::CursorShape shape) override { cursor = shape; }
};

} // namespace

TEST(SelectionFrame, ZonesAndDraggedFrames)
{
    // The frame covers x from 100 to 300 and y from 100 to 200, in a picture of 640x360; the
    // expected values below are worked out from these.
    const QRectF frame(100, 100, 200, 100), bounds(0, 0, 640, 360);
    const struct {
        QPointF at;
        FrameZone zone;
        Qt::CursorShape cursor;
    } zones[] = {
        {{200, 150}, FrameZone::Move, Qt::SizeAllCursor},      {{101, 150}, FrameZone::Left, Qt::SizeHorCursor},
        {{304, 150}, FrameZone::Right, Qt::SizeHorCursor},     {{200, 97}, FrameZone::Top, Qt::SizeVerCursor},
        {{98, 98}, FrameZone::TopLeft, Qt::SizeFDiagCursor},   {{300, 200}, FrameZone::BottomRight, Qt::SizeFDiagCursor},
        {{300, 100}, FrameZone::TopRight, Qt::SizeBDiagCursor}, {{90, 150}, FrameZone::None, Qt::ArrowCursor},
    };
    // Edges can be grabbed from a little outside: x = 304, 4 past the right edge, still takes it,
    // while x = 90, 10 before the left edge, takes nothing. Near a corner the corner wins over
    // both of its edges.
    for (const auto& z : zones) {
        EXPECT_EQ(FrameDrag::ZoneAt(frame, z.at), z.zone) << z.at.x() << "," << z.at.y();
        EXPECT_EQ(FrameDrag::CursorOf(z.zone), z.cursor);
    }

    // The aspect is width divided by height and is given only where keep is true. A move is
    // limited to 640 - 200 = 440 and 360 - 100 = 260. Pulling the left edge by 500 stops at 300 -
    // 16 = 284. With aspect 2, pulling the bottom by 50 gives height 150 and width 300, spread
    // around the middle x = 200, so x starts at 50. In the last row the height stops at 360 - 100
    // = 260, which makes the width 520.
    const struct {
        const char* name;
        FrameZone zone;
        QPointF delta;
        bool keep;
        double aspect;
        QRectF expected;
    } drags[] = {
        {"a move", FrameZone::Move, {30, -20}, false, 0, {130, 80, 200, 100}},
        {"a move stops at the picture's edge", FrameZone::Move, {500, 500}, false, 0, {440, 260, 200, 100}},
        {"the right edge", FrameZone::Right, {50, 0}, false, 0, {100, 100, 250, 100}},
        {"the right edge stops at the picture's edge", FrameZone::Right, {1000, 0}, false, 0, {100, 100, 540, 100}},
        {"no smaller than 16", FrameZone::Left, {500, 0}, false, 0, {284, 100, 16, 100}},
        {"the top-left corner", FrameZone::TopLeft, {-20, -30}, false, 0, {80, 70, 220, 130}},
        {"keep-aspect: the width leads, the middle stays", FrameZone::Right, {100, 0}, true, 2, {100, 75, 300, 150}},
        {"keep-aspect: an edge in the middle keeps the centre", FrameZone::Bottom, {0, 50}, true, 2, {50, 100, 300, 150}},
        {"keep-aspect within the picture", FrameZone::BottomRight, {0, 1000}, true, 2, {100, 100, 520, 260}},
    };
    for (const auto& d : drags) {
        const QRectF got = FrameDrag::Dragged(frame, d.zone, d.delta, d.keep, d.aspect, bounds);
        EXPECT_EQ(got, d.expected) << d.name << ": " << Text(got);
    }
}

TEST(SelectionFrame, TheWidgetHandsTheWindowsMouseToTheFrameInEditModeOnly)
{
    QWindow window;
    window.resize(640, 360);
    SelectionFrameWidget widget(nullptr, &window);
    widget.SetSceneRect(QRectF(0, 0, 640, 360));
    widget.SetWorkRect(QRectF(0, 0, 640, 360));
    Recorder recorder;
    // The scene owns the item once it is added, so the test does not delete it.
    auto* item = new SelectionFrameItem(&recorder);
    widget.Scene()->addItem(item);
    item->SetWorkRect(QRectF(0, 0, 640, 360));
    item->SetFrameInScene(QRectF(100, 100, 200, 100));
    // Drops anything reported while the frame was set up, so that what follows comes from the
    // mouse alone.
    recorder.frames.clear();
    auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons held) {
        QMouseEvent event(type, at, at, at, Qt::LeftButton, held, Qt::NoModifier);
        // The event goes to the window and not to the widget, which has to pick it up from there.
        // The comma discards sendEvent's result and returns whether the event was accepted.
        return QApplication::sendEvent(&window, &event), event.isAccepted();
    };
    // The same drag is sent before and after edit mode is switched on, so the mode is what makes
    // the difference.
    send(QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton);
    send(QEvent::MouseMove, {214, 182}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {214, 182}, Qt::NoButton);
    EXPECT_TRUE(recorder.frames.empty()) << "not in edit mode";

    widget.SetEditMode(true);
    // A move with no button held is only hovering: it changes the cursor without starting a drag.
    send(QEvent::MouseMove, {150, 150}, Qt::NoButton);
    EXPECT_EQ(recorder.cursor, Qt::SizeAllCursor) << "hovering the frame";
    send(QEvent::MouseButtonPress, {150, 150}, Qt::LeftButton);
    send(QEvent::MouseMove, {214, 182}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {214, 182}, Qt::NoButton);
    ASSERT_FALSE(recorder.frames.empty());
    // The drag goes from (150, 150) to (214, 182), that is by (64, 32), so the corner moves from
    // (100, 100) to (164, 132). The handler gets the frame as fractions of the work rectangle,
    // while GetFrame gives it in scene units.
    EXPECT_EQ(recorder.frames.back(), QRectF(164.0 / 640, 132.0 / 360, 200.0 / 640, 100.0 / 360));
    EXPECT_EQ(item->GetFrame(), QRectF(164, 132, 200, 100));

    // The rendered image shows the frame (and the dimmed picture around it), nothing beside it.
    const QImage image = widget.RenderToImage();
    ASSERT_EQ(image.size(), QSize(640, 360));
    // (20, 20) lies outside the moved frame, and (250, 170) lies inside it, which now covers x
    // from 164 to 364 and y from 132 to 232.
    EXPECT_GT(qAlpha(image.pixel(20, 20)), 0) << "dimmed around the frame";
    EXPECT_EQ(qAlpha(image.pixel(250, 170)), 0) << "clear inside the frame";
}
