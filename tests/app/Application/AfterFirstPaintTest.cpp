// The work that waits for the first paint: it runs once, in order, after the first window's paint
// (however many widgets that paint reaches), never for a context that is gone, in the next turn when
// the paint is past, and after the wait when no window is painted at all.
#include "Application/AfterFirstPaint.h"

#include "support/WaitUntil.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace Brenic;

namespace {

TEST(AfterFirstPaint, WaitingWorkRunsOnceInOrderAfterTheFirstPaintOfAWindowOfManyWidgets)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    for (int i = 0; i < 40; ++i)
        layout->addWidget(new QLabel(QString("label %1").arg(i)));
    std::vector<int> ran;
    App::AfterFirstPaint(&window, [&] { ran.push_back(1); });
    App::AfterFirstPaint(&window, [&] { ran.push_back(2); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(ran.empty()) << "ran before any window was painted";

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return ran.size() == 2; }, 5000));
    // More paints (each label's again) and more turns run nothing twice.
    window.repaint();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<int>{1, 2}), ran);

    // Work added once the paint is past runs in the next turn, not inside the call.
    bool late = false;
    App::AfterFirstPaint(&window, [&] { late = true; });
    EXPECT_FALSE(late);
    EXPECT_TRUE(Brenic::Test::WaitUntil([&] { return late; }, 5000));
}

// Notes that the event posted to it has been handled.
class Marker : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        handled = true;
        return true;
    }
    bool handled = false;
};

TEST(AfterFirstPaint, EventsAndDueTimersAreHandledBetweenTwoTasks)
{
    QWidget window;
    Marker posted;
    bool timerFired = false;
    QTimer due;
    due.setSingleShot(true);
    QObject::connect(&due, &QTimer::timeout, [&] { timerFired = true; });
    std::vector<std::pair<bool, bool>> seenBySecond;
    std::vector<int> ran;
    App::AfterFirstPaint(&window, [&] {
        ran.push_back(1);
        QCoreApplication::postEvent(&posted, new QEvent(QEvent::User));
        due.start(0);
    });
    App::AfterFirstPaint(&window, [&] {
        ran.push_back(2);
        seenBySecond.emplace_back(posted.handled, timerFired);
        // A task given while the others still wait runs behind them.
        App::AfterFirstPaint(&window, [&] { ran.push_back(4); });
    });
    App::AfterFirstPaint(&window, [&] { ran.push_back(3); });
    window.show();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return ran.size() == 4; }, 5000));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4}), ran);
    ASSERT_EQ(1u, seenBySecond.size());
    EXPECT_TRUE(seenBySecond[0].first) << "the first task's posted event waited for the second task";
    EXPECT_TRUE(seenBySecond[0].second) << "a timer due after the first task waited for the second task";
}

TEST(AfterFirstPaint, WorkWhoseContextIsGoneBeforeThePaintDoesNotRun)
{
    auto context = std::make_unique<QObject>();
    bool ranGone = false, ranKept = false;
    QWidget window;
    App::AfterFirstPaint(context.get(), [&] { ranGone = true; });
    App::AfterFirstPaint(&window, [&] { ranKept = true; });
    context.reset();
    window.show();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return ranKept; }, 5000));
    EXPECT_FALSE(ranGone);
}

// A task that asks the user something holds an event loop of its own (a question box): the tasks
// behind it wait until it has returned (as they did when all ran in one go), then run in order and
// once each; one whose context went while the question was open is dropped without holding up
// those behind it.
TEST(AfterFirstPaint, TheTasksBehindOneThatHoldsItsOwnEventLoopRunOnceAfterIt)
{
    QWidget window;
    auto doomed = std::make_unique<QObject>();
    QEventLoop question;
    bool asking = false;
    std::vector<std::pair<int, bool>> ran;  // each task, and whether the question was open then
    App::AfterFirstPaint(&window, [&] {
        ran.emplace_back(1, asking);
        asking = true;
        // The answer comes in a later turn, and the context of a task behind goes with it.
        QTimer::singleShot(0, &window, [&] {
            doomed.reset();
            question.quit();
        });
        question.exec();
        asking = false;
    });
    App::AfterFirstPaint(doomed.get(), [&] { ran.emplace_back(2, asking); });
    App::AfterFirstPaint(&window, [&] { ran.emplace_back(3, asking); });
    App::AfterFirstPaint(&window, [&] { ran.emplace_back(4, asking); });
    window.show();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return ran.size() == 3; }, 5000));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{1, false}, {3, false}, {4, false}}), ran);
}

TEST(AfterFirstPaint, WithoutAnyWindowPaintedTheWorkRunsAfterTheWait)
{
    QObject context;
    bool ran = false;
    App::AfterFirstPaint(&context, [&] { ran = true; });
    QCoreApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Brenic::Test::WaitUntil([&] { return ran; }, App::kWithoutWindowMs * 10));
}

} // namespace
