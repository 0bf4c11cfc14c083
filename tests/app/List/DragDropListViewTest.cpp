#include "List/DragDropListView.h"

#include "widgets/IDragDropEventFilterObserver.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// The model below and the refusal test use this same string, so a refused payload can't be put
// down to an unknown format.
const char* const ROW_FORMAT = "x-application/mediafilelist-itemUid";

// Gives one fixed answer to drags and drops alike and keeps the paths in call order, so a test can
// see both how far the view asked and in which order.
class FakeObserver : public Brenic::Gui::IDragDropEventFilterObserver {
public:
    explicit FakeObserver(bool accept)
        : m_accept(accept)
    {
    }
    bool HandleFileDrag(const std::string& path) override
    {
        drags.push_back(path);
        return m_accept;
    }
    bool HandleFileDrop(const std::string& path) override
    {
        drops.push_back(path);
        return m_accept;
    }
    std::vector<std::string> drags;
    std::vector<std::string> drops;

private:
    bool m_accept;
};

// A list model that accepts the row format and counts the drops that reach it.
class RowModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QStringList mimeTypes() const override { return {ROW_FORMAT}; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction | Qt::MoveAction; }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return QStringListModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    }
    // Agrees to everything, so when a row payload is refused, the refusal comes from the view and
    // not from the model.
    bool canDropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) const override { return true; }
    bool dropMimeData(const QMimeData*, Qt::DropAction, int, int, const QModelIndex&) override
    {
        ++drops;
        return true;
    }
    // Stays 0 as long as the view keeps a drop to itself. The rows never change on a drop, so this
    // counter is the direct evidence.
    int drops = 0;
};

// Records the keys that the view leaves to its parent.
class Parent : public QWidget {
public:
    // Filled in order of arrival. A key gets here only when the view ignores its event, because Qt
    // then passes it on to the parent widget.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // QTest sends a press of Shift itself before a key clicked with the Shift modifier.
        // Without this test that press would be listed as a key of its own.
        if (event->key() != Qt::Key_Shift)
            keys << event->key();
    }
};

// The result has no parent and belongs to the caller, which is why the tests hold it in a
// unique_ptr. The URLs keep the order of the paths.
QMimeData* Files(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

class DragDropListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The parent owns the view and deletes it, so the fixture needs no TearDown. Being created
        // before parent.show(), the view is shown along with it.
        view = new DragDropListView(&parent);
        model.setStringList({"a", "b", "c", "d"});
        view->setModel(&model);
        view->setDragDropMode(QAbstractItemView::DragDrop);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setAcceptDrops(true);
        parent.resize(200, 200);
        view->resize(200, 200);
        parent.show();
    }

    // Goes to the viewport, since that is where an item view receives drag events. The event
    // starts out ignored, so true means that something accepted it.
    bool Drag(QMimeData* data)
    {
        QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    }

    // Call Drag with the same data first: QApplication delivers a drop to the widget that accepted
    // the preceding drag enter, not simply to the receiver named here.
    bool Drop(QMimeData* data)
    {
        QDropEvent event(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &event);
        return event.isAccepted();
    }

    Parent parent;
    DragDropListView* view = nullptr;
    RowModel model;
};

// IN_DRAG_ORDER read from its end: the view is expected to hand over the last path first.
const std::vector<std::string> REVERSED{"/media/three.mp4", "/media/two.mp4", "/media/one.mp4"};
const QStringList IN_DRAG_ORDER{"/media/one.mp4", "/media/two.mp4", "/media/three.mp4"};

} // namespace

TEST_F(DragDropListViewTest, DroppedFilesGoToTheObserverLastFirstAndNotToTheModel)
{
    FakeObserver observer(true);
    view->InstallDragDropObserver(&observer);
    std::unique_ptr<QMimeData> data(Files(IN_DRAG_ORDER));
    ASSERT_TRUE(Drag(data.get()));
    EXPECT_TRUE(Drop(data.get()));
    EXPECT_EQ(observer.drops, REVERSED);
    EXPECT_EQ(model.drops, 0);
    EXPECT_EQ(model.rowCount(), 4);
}

TEST_F(DragDropListViewTest, FirstAcceptingObserverEndsTheDragButEveryObserverGetsTheDrop)
{
    FakeObserver first(true);
    FakeObserver second(true);
    view->InstallDragDropObserver(&first);
    view->InstallDragDropObserver(&second);
    std::unique_ptr<QMimeData> data(Files(IN_DRAG_ORDER));

    EXPECT_TRUE(Drag(data.get()));
    // The first path asked about is accepted, so neither the other two paths nor the second
    // observer is tried. A drop has no such early end: both observers get all three paths although
    // the first accepts them.
    EXPECT_EQ(first.drags, std::vector<std::string>{"/media/three.mp4"});
    EXPECT_TRUE(second.drags.empty());

    Drop(data.get());
    EXPECT_EQ(first.drops, REVERSED);
    EXPECT_EQ(second.drops, REVERSED);
}

TEST_F(DragDropListViewTest, RefusedDragAsksForEveryPathAndNonLocalUrlsAsEmptyPaths)
{
    FakeObserver observer(false);
    view->InstallDragDropObserver(&observer);
    std::unique_ptr<QMimeData> data(new QMimeData);
    // A URL that isn't a local file has no local path and arrives as an empty string. It is last
    // in the data, so it is asked about first, and the refusal lets the question go on to one.mp4.
    data->setUrls({QUrl::fromLocalFile("/media/one.mp4"), QUrl("https://example.org/clip.mp4")});
    Drag(data.get());
    EXPECT_EQ(observer.drags, (std::vector<std::string>{"", "/media/one.mp4"}));
}

TEST_F(DragDropListViewTest, ObserverInstalledTwiceIsAskedOnce)
{
    FakeObserver observer(true);
    view->InstallDragDropObserver(&observer);
    view->InstallDragDropObserver(&observer);
    std::unique_ptr<QMimeData> data(Files({"/media/one.mp4"}));
    Drag(data.get());
    Drop(data.get());
    EXPECT_EQ(observer.drops.size(), 1u);

    // One removal must undo both installs. If a second entry were left behind, the next drop would
    // raise the count to 2.
    view->RemoveDragDropObserver(&observer);
    Drag(data.get());
    Drop(data.get());
    EXPECT_EQ(observer.drops.size(), 1u);
}

// No drag was started by this view, so the event's source can't be the view, and the row format
// alone must not be enough.
TEST_F(DragDropListViewTest, RowPayloadFromAnotherSourceIsRefused)
{
    std::unique_ptr<QMimeData> data(new QMimeData);
    data->setData(ROW_FORMAT, QByteArray("payload"));
    EXPECT_FALSE(Drag(data.get()));
    EXPECT_FALSE(Drop(data.get()));
    EXPECT_EQ(model.drops, 0);
}

TEST_F(DragDropListViewTest, SpaceLeftAndRightAreLeftToTheParent)
{
    view->setFocus();
    // NoUpdate makes row 1 current without selecting it. The later check for an empty selection
    // can therefore show that plain Space selected nothing.
    view->selectionModel()->setCurrentIndex(model.index(1, 0), QItemSelectionModel::NoUpdate);

    QTest::keyClick(view, Qt::Key_Space);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(parent.keys, (QList<int>{Qt::Key_Space, Qt::Key_Left, Qt::Key_Right}));
    EXPECT_EQ(view->currentIndex().row(), 1);
    EXPECT_FALSE(view->selectionModel()->hasSelection());

    QTest::keyClick(view, Qt::Key_Space, Qt::ShiftModifier);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(1, QModelIndex())) << "Shift+Space is the view's";
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), 2);
    // Still the three keys from before: neither Shift+Space nor Down was passed on, so the view
    // handled both.
    EXPECT_EQ(parent.keys.size(), 3);
}

TEST_F(DragDropListViewTest, SelectionWithoutCurrentRowMakesItCurrentFirst)
{
    QStringList order;
    // Both signals write into one list because their relative order matters, which two separate
    // spies would not show.
    QObject::connect(view, &DragDropListView::currentRowChanged, [&](int row) { order << QString("current %1").arg(row); });
    QObject::connect(view, &DragDropListView::selectedRowsChanged, [&] { order << "selection"; });
    ASSERT_FALSE(view->currentIndex().isValid());

    // Selecting through the selection model leaves the current index alone in Qt, so the current
    // row 2 expected below has to be set by the view.
    view->selectionModel()->select(model.index(2, 0), QItemSelectionModel::Select);
    EXPECT_EQ(order, (QStringList{"current 2", "selection"}));
    EXPECT_EQ(view->currentIndex().row(), 2);
}

TEST_F(DragDropListViewTest, InternalDropSelectsTheMovedRowAndMakesItCurrent)
{
    view->setCurrentIndex(model.index(0, 0));
    // Calls the slot by name through the meta-object system. invokeMethod returns false if no slot
    // matches, which would end the test here.
    ASSERT_TRUE(QMetaObject::invokeMethod(view, "OnElementDropped", Q_ARG(QModelIndex, model.index(3, 0))));
    EXPECT_EQ(view->currentIndex().row(), 3);
    EXPECT_TRUE(view->selectionModel()->isRowSelected(3, QModelIndex()));
}

TEST_F(DragDropListViewTest, ScrollBarShownReportedOnceAtTheNextPaint)
{
    model.setStringList({"a"});
    view->resize(200, 60);
    QSignalSpy spy(view, &DragDropListView::ScrollBarVisibilityChanged);
    QApplication::processEvents();
    // Unlike update(), repaint() paints before it returns, so the count can be checked on the next
    // line. One row fits, so there is nothing to report.
    view->viewport()->repaint();
    EXPECT_EQ(spy.count(), 0);

    QStringList many;
    for (int i = 0; i < 50; ++i)
        many << QString::number(i);
    model.setStringList(many);
    QApplication::processEvents();
    view->viewport()->repaint();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    // Another paint with the scroll bar unchanged must stay silent: only a change of visibility is
    // reported.
    view->viewport()->repaint();
    EXPECT_EQ(spy.count(), 1);
}

// A list whose rows ask for their heights through the size hint role.
class HeightsModel : public QStringListModel {
public:
    using QStringListModel::QStringListModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::SizeHintRole && index.isValid())
            return QSize(80, heights.value(index.row(), 20));
        return QStringListModel::data(index, role);
    }
    void SetHeight(int row, int height)
    {
        heights[row] = height;
        // Names no roles, which in Qt means that any of them may have changed, the size hint
        // included.
        emit dataChanged(index(row), index(row));
    }
    // Holds only the rows given a height of their own. Any other row counts as 20 high, here and
    // in the test's checks.
    QMap<int, int> heights;
};

// A row's data change that leaves its height alone is not laid out again with every row, but a
// row that grows or shrinks moves the rows below it and their widgets, the last row too; with
// spacing between the rows as without.
TEST(DragDropListView, ARowThatChangesItsHeightMovesTheRowsBelowItWithTheirWidgets)
{
    for (const int spacing : {0, 3}) {
        SCOPED_TRACE(spacing);
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << QString("row %1").arg(i);
        HeightsModel model(names);
        DragDropListView view;
        view.setSpacing(spacing);
        // With scrolling per item the list could stop only at row tops, and the exact pixel check
        // after scrollToBottom would not hold.
        view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        view.setModel(&model);
        view.resize(200, 150);
        for (int row = 0; row < model.rowCount(); ++row)
            view.setIndexWidget(model.index(row), new QWidget);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QApplication::processEvents();
        const auto checkRows = [&](const char* when) {
            int top = view.visualRect(model.index(0)).top();
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex index = model.index(row);
                const QRect place = view.visualRect(index);
                EXPECT_EQ(place.top(), top) << when << ", row " << row;
                EXPECT_EQ(place.height(), model.heights.value(row, 20)) << when << ", row " << row;
                EXPECT_EQ(view.indexWidget(index)->geometry(), place) << when << ", row " << row;
                // The spacing lies on both sides of a row, so it counts twice between two rows.
                // QRect's bottom is the last pixel inside, hence the 1: with spacing 3, a row at
                // top 3 and height 20 has bottom 22, and the next starts at 29.
                top = place.bottom() + 1 + 2 * spacing;
            }
        };
        checkRows("shown");
        const QRect third = view.visualRect(model.index(3));
        model.setData(model.index(2), "renamed");
        QApplication::processEvents();
        EXPECT_EQ(view.visualRect(model.index(3)), third);
        checkRows("renamed");
        model.SetHeight(2, 45);
        QApplication::processEvents();
        // Row 2 grew from 20 to 45, so row 3 moves down by 25.
        EXPECT_EQ(view.visualRect(model.index(3)).top(), third.top() + 25);
        checkRows("grown");
        model.SetHeight(2, 10);
        QApplication::processEvents();
        checkRows("shrunk");
        const int last = model.rowCount() - 1;
        model.SetHeight(last, 60);
        QApplication::processEvents();
        checkRows("last grown");
        view.scrollToBottom();
        QApplication::processEvents();
        EXPECT_EQ(view.visualRect(model.index(last)).bottom(), view.viewport()->rect().bottom() - spacing)
            << "the list scrolls down to the last row's new end";
    }
}

TEST(DragDropListView, DragPixmapIsTheTranslucentRowInAnInverseFrame)
{
    QWidget row;
    row.resize(40, 20);
    QPalette palette = row.palette();
    // A transparent window colour keeps the row from covering the middle of the pixmap, so the
    // pixel there is the plain fill with alpha 220.
    palette.setColor(QPalette::Window, Qt::transparent);
    row.setPalette(palette);

    const QPixmap pixmap = DragDropListView::MakeDragPixmap(&row, QColor(10, 20, 30));
    ASSERT_EQ(pixmap.size(), QSize(40, 20));
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixelColor(20, 10), QColor(10, 20, 30, 220));
    const QColor corner = image.pixelColor(0, 0);
    // The frame is blended over the fill, which raises the alpha above 220. The inverse of 10, 20,
    // 30 is 245, 235, 225, so a limit of 80 tells frame from fill without depending on the exact
    // blend.
    EXPECT_GT(corner.alpha(), 220);
    EXPECT_GT(corner.red(), 80) << "the frame is drawn in the inverse colour";
    EXPECT_GT(corner.green(), 80);
}

// The list paints its whole area in its background colour. Where that colour is opaque, what lies
// behind the list is not painted first; where it is not, it shows through as before. Either way
// the window looks exactly as when everything behind the list is painted, also on the screen after
// the list was scrolled (Qt then moves what was painted and paints only what came into view), and
// after the style sheet gave the list another colour.
TEST(DragDropListView, LooksAsWithEverythingBehindItPaintedWhateverItsBackgroundColour)
{
    QStringList rows;
    for (int i = 0; i < 60; ++i)
        rows << QString("row %1").arg(i);
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(200, 30, 30));
    window.setPalette(palette);
    auto* const view = new DragDropListView(&window);
    QStringListModel model(rows);
    view->setModel(&model);
    window.resize(220, 200);
    view->setGeometry(10, 10, 200, 180);
    // Each colour is paired with whether it is opaque. The translucent one stands in the middle,
    // so the viewport's mark has to be taken away and then set again.
    const std::vector<std::pair<QString, bool>> colours{
        {"#1e1f22", true}, {"rgba(40, 80, 200, 120)", false}, {"#304050", true}};
    for (const auto& [colour, opaque] : colours) {
        SCOPED_TRACE(colour.toStdString());
        view->setStyleSheet("DragDropListView { background: transparent; qproperty-backgroundColor: " + colour + "; }");
        if (!window.isVisible()) {
            window.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        }
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        EXPECT_EQ(view->viewport()->testAttribute(Qt::WA_OpaquePaintEvent), opaque);

        // These are steps added to the present position, not positions: 0, then 7, then 90
        // further, as far as the scroll bar's range allows.
        for (const int scroll : {0, 7, 90}) {
            SCOPED_TRACE(scroll);
            view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + scroll);
            QApplication::processEvents();
            // Read back from the screen, this holds pixels that scrolling only moved.
            // window.grab() renders everything afresh and would miss an error there.
            const QImage shown = window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const bool marked = view->viewport()->testAttribute(Qt::WA_OpaquePaintEvent);
            // Clearing the mark makes Qt paint what lies behind the list too, which gives the
            // reference picture. The mark is put back afterwards so that the next step runs with
            // the view's own setting.
            view->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
            const QImage everything = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            view->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, marked);
            ASSERT_EQ(everything.size(), shown.size());
            EXPECT_TRUE(drawn == everything);
            EXPECT_TRUE(shown == everything);
            // A point inside the list near its lower edge. The opaque colours have red 30 and 48.
            // The translucent one gives about (40 * 120 + 200 * 135) / 255 = 125 over the red
            // window, so 100 separates them.
            const QColor inside = everything.pixelColor(150, everything.height() - 15);
            EXPECT_EQ(inside.red() > 100, !opaque) << "the window shows through a translucent list only";
        }
        view->scrollToTop();
    }
}

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it is created before any test runs and outlives them all.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
