// The model-event adapter: engine calls from other threads reach the target on the GUI thread,
// complete, one after another, in call order; nothing arrives after the adapter is gone.
#include "EngineBridge/TranscoderModelEventGUIAdapter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace Brenic;

namespace {

// Every override that is recorded goes through Note, which turns a call into one string and checks
// how it arrived. The two flags are only ever set, so one bad delivery among many stays visible at
// the end.
struct Target : ITranscoderModelEvent {
    void Note(const std::string& e)
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            offThread = true;
        // exchange returns the previous value, so true here means another Note has not finished
        // yet, either on another thread or nested inside this one. The flag is cleared only after
        // the event is stored.
        if (inCall.exchange(true))
            overlapping = true;
        events.push_back(e);
        inCall = false;
    }
    void OnItemListAdded(const std::vector<std::string>& uids) override
    {
        // Joins the whole list, each uid followed by a comma, so {"a", "b"} becomes "a,b," and a
        // lost element changes the text.
        std::string all;
        for (const auto& u : uids)
            all += u + ",";
        Note("list " + all);
    }
    void OnItemChanged(const std::string& uid) override { Note("changed " + uid); }
    void OnItemProgressChanged(const std::string& uid, const Progress& p) override
    {
        Note("progress " + uid + " " + std::to_string(p.percent));
    }
    void OnItemHasInitialEffects(const std::string& uid) override { Note("initial effects " + uid); }
    void OnAllTranscodingCompleted(bool ok, const PathList& outputs) override
    {
        // Reads the second path, so a list that arrived with fewer than two entries throws instead
        // of passing unnoticed.
        Note(std::string("completed ") + (ok ? "ok " : "failed ") + outputs.at(1).utf8string());
    }
    std::vector<std::string> events;
    std::atomic<bool> inCall{false};
    bool overlapping = false;
    bool offThread = false;
};

// Runs the event loop until done() holds or five seconds have passed. It returns nothing, so the
// caller has to check the condition again to tell success from a timeout.
void PumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(TranscoderModelEventGUIAdapter, CopiesArgumentsAndDeliversOnTheGuiThreadInOrder)
{
    Target target;
    TranscoderModelEventGUIAdapter adapter(target);
    ITranscoderModelEvent& engineSide = adapter;
    std::thread engine([&] {
        {
            // Both argument objects live only in this inner block and are freed before the thread
            // goes on, long before the GUI thread delivers anything.
            auto uids = std::make_unique<std::vector<std::string>>(std::vector<std::string>{"a", "b"});
            engineSide.OnItemListAdded(*uids);
            auto outputs = std::make_unique<PathList>(PathList{ioPath("/x.mp4"), ioPath("/y.mp4")});
            engineSide.OnAllTranscodingCompleted(true, *outputs);
            // The engine's arguments are gone right after the calls returned.
        }
        engineSide.OnItemHasInitialEffects("a");
        for (int i = 0; i < 50; ++i) {
            Progress p;
            p.percent = i;
            engineSide.OnItemProgressChanged("a", p);
        }
    });
    // A second caller runs at the same time, so its event may land anywhere among those of the
    // first thread.
    std::thread other([&] { engineSide.OnItemChanged("b"); });
    engine.join();
    other.join();
    EXPECT_TRUE(target.events.empty());
    // One list, one completion, fifty progress reports and one change make 53. The initial-effects
    // call is not counted, as it is expected not to reach the target.
    PumpUntil([&] { return target.events.size() == 53; });
    ASSERT_EQ(target.events.size(), 53u);
    EXPECT_FALSE(target.offThread);
    EXPECT_FALSE(target.overlapping);
    EXPECT_EQ(std::count(target.events.begin(), target.events.end(), "initial effects a"), 0);

    // Order is only defined within one calling thread, so the other thread's event is taken out
    // before the positions are checked; 52 remain.
    std::vector<std::string> fromEngine;
    for (const auto& e : target.events)
        if (e != "changed b")
            fromEngine.push_back(e);
    ASSERT_EQ(fromEngine.size(), 52u);
    EXPECT_EQ(fromEngine[0], "list a,b,");
    EXPECT_EQ(fromEngine[1], "completed ok /y.mp4");
    // The first two slots hold the list and the completion, so progress i sits at i + 2: progress
    // 0 at index 2, progress 49 at index 51.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(fromEngine[size_t(i) + 2], "progress a " + std::to_string(i));
}

TEST(TranscoderModelEventGUIAdapter, NothingArrivesAfterTheAdapterIsGone)
{
    Target target;
    auto adapter = std::make_unique<TranscoderModelEventGUIAdapter>(target);
    std::thread engine([&] {
        for (int i = 0; i < 20; ++i)
            adapter->OnItemChanged("late");
    });
    engine.join();
    // All twenty calls have been made by now but none delivered, since this thread has not run its
    // event loop. Destroying the adapter here must drop them.
    adapter.reset();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(target.events.empty());
}
