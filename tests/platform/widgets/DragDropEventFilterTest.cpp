// The drag-and-drop filter on a plain widget: which drags it accepts and what the observers get.
#include "widgets/DragDropEventFilter.h"
#include "widgets/IDragDropEventFilterObserver.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace Brenic;

namespace {

// Notes each path before answering, so refused drags are recorded too; takeDrags sets the answer
// to drags, while drops are taken regardless.
struct Observer : Gui::IDragDropEventFilterObserver {
    bool takeDrags = true;
    std::vector<std::string> dragged;
    std::vector<std::string> dropped;
    bool HandleFileDrag(const std::string& path) override
    {
        dragged.push_back(path);
        return takeDrags;
    }
    bool HandleFileDrop(const std::string& path) override
    {
        dropped.push_back(path);
        return true;
    }
};

// Keeps the label, the filter and the observer together, because the label and the filter hold
// plain pointers to the other objects. Events are sent straight to the label, so no window has to
// be shown and no real drag is needed.
struct Target {
    QLabel label;
    Gui::DragDropEventFilter filter;
    Observer observer;
    Target()
    {
        label.setAcceptDrops(true);
        label.installEventFilter(&filter);
        filter.AddObserver(&observer);
        filter.AddObserver(&observer);  // a second registration changes nothing
    }
    bool Enter(const QMimeData& data)
    {
        QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // sendEvent returns after the label's event filters have run, so the accepted flag can be
        // read at once.
        QCoreApplication::sendEvent(&label, &enter);
        return enter.isAccepted();
    }
    bool Drop(const QMimeData& data)
    {
        QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&label, &drop);
        return drop.isAccepted();
    }
};

} // namespace

TEST(DragDropEventFilter, LocalFilesReachTheObserverOnceEachInDragOrder)
{
    Target target;
    QMimeData data;
    // The web address between the two files must be passed over without ending the walk. "b" comes
    // before "a" so that sorting would show, and its blank and accented letter must arrive as a
    // decoded UTF-8 path. As Target registers the observer twice, two entries rather than four
    // also prove that the second registration was ignored.
    data.setUrls({QUrl::fromLocalFile("/media/b é.mkv"), QUrl("https://example.com/x.mp4"),
                  QUrl::fromLocalFile("/media/a.mp4")});
    EXPECT_TRUE(target.Enter(data));
    EXPECT_TRUE(target.Drop(data));
    const std::vector<std::string> expected{"/media/b é.mkv", "/media/a.mp4"};
    EXPECT_EQ(target.observer.dropped, expected);
    EXPECT_EQ(target.observer.dragged, expected);
}

TEST(DragDropEventFilter, DragsWithoutATakenLocalFileAreRefused)
{
    Target target;
    QMimeData web;
    web.setUrls({QUrl("https://example.com/x.mp4")});
    QMimeData text;
    // Text that looks like a path carries no URL list, so it does not count as a file.
    text.setText("/media/a.mp4");
    EXPECT_FALSE(target.Enter(web));
    EXPECT_FALSE(target.Enter(text));
    EXPECT_FALSE(target.Drop(web));
    EXPECT_TRUE(target.observer.dropped.empty());

    // Now the file is local and only the observer's answer differs, so a refusal here comes from
    // that answer.
    target.observer.takeDrags = false;
    QMimeData local;
    local.setUrls({QUrl::fromLocalFile("/media/a.mp4")});
    EXPECT_FALSE(target.Enter(local)) << "the observer refused the file";
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
