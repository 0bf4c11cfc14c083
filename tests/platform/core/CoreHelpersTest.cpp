/*
 * Checks small core helpers one by one: a scope guard, a handler list, a counted pointer,
 * directory path functions and a version parser. Each test builds its own objects, so none depends
 * on another or on their order. The handler and pointer tests run real threads and read their
 * results through atomics.
 */
#include "core/EventHandlerList.h"
#include "core/FileUtils.h"
#include "core/RefCount.h"
#include "core/ScopedFunctionCall.h"
#include "core/Version.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

using namespace Brenic;

TEST(ScopedFunctionCall, ExitRunsOnlyAfterASuccessfulEnter)
{
    std::vector<std::string> log;
    {
        Core::ScopedFunctionCall never([&] { log.push_back("enter"); }, [&] { log.push_back("exit"); }, false);
    }
    EXPECT_TRUE(log.empty());
    {
        Core::ScopedFunctionCall pair([&] { log.push_back("enter"); }, [&] { log.push_back("exit"); }, false);
        pair.ScopeEnter();
        // Entering twice still counts as one entry: the log ends with one "enter" and one "exit".
        pair.ScopeEnter();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"enter", "exit"}));
    log.clear();
    {
        // When the enter function throws, nothing was entered, so the destructor must not call
        // exit.
        Core::ScopedFunctionCall throwing([&]() -> void { throw std::runtime_error("no"); },
                                          [&] { log.push_back("exit"); }, false);
        EXPECT_THROW(throwing.ScopeEnter(), std::runtime_error);
    }
    EXPECT_TRUE(log.empty());
}

namespace {
struct Handler {
    std::atomic<int> calls{0};
    std::atomic<bool> inCall{false};
};
}

TEST(EventHandlerList, UnregisterWaitsForCallsInFlightAndNoCallFollows)
{
    Core::EventHandlerList<Handler, Core::SyncExecutePolicy> list;
    Handler h;
    list.RegisterEventHandler(&h);
    list.RegisterEventHandler(&h);
    // A duplicate and a null are both ignored, so the count stays 1.
    list.RegisterEventHandler(nullptr);
    EXPECT_EQ(list.Count(), 1u);

    std::atomic<bool> stop{false};
    std::thread engine([&] {
        while (!stop) {
            list.PerformForEachEventHandler([](Handler* x) {
                x->inCall = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                ++x->calls;
                x->inCall = false;
            });
        }
    });
    // Unregistering starts only once the engine thread is known to be making calls.
    while (h.calls < 3)
        std::this_thread::yield();
    // Must block until a running call returns: inCall stays true through the 2 ms sleep, so an
    // early return would usually be caught. The later 20 ms leave room for about ten more calls.
    list.UnregisterEventHandler(&h);
    EXPECT_FALSE(h.inCall.load());
    const int after = h.calls;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(h.calls.load(), after);
    stop = true;
    engine.join();
}

namespace {
struct Counted : IRefCountable {
    explicit Counted(std::atomic<int>& d) : deleted(d) {}
    // The counter lives outside the object, so it can be read after the deletion.
    ~Counted() override { ++deleted; }
    std::atomic<int>& deleted;
};
}

TEST(RefCount, LastReleaseDeletesAcrossThreads)
{
    std::atomic<int> deleted{0};
    {
        SP<Counted> p = MakeSP<Counted>(deleted);
        std::vector<std::thread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([p] {
                for (int i = 0; i < 10000; ++i) {
                    SP<const Counted> copy = p;
                }
            });
        for (auto& t : threads)
            t.join();
        // The joined threads' captured copies are gone, so p holds the last reference.
        EXPECT_EQ(p->GetRefCount(), 1);
    }
    EXPECT_EQ(deleted.load(), 1);
}

TEST(FileUtils, DirectorySuffix)
{
    EXPECT_EQ(Core::AddDirectorySuffixIfRequired(ioPath("/media/DVD"), "VIDEO_TS").utf8string(), "/media/DVD/VIDEO_TS");
    EXPECT_EQ(Core::AddDirectorySuffixIfRequired(ioPath("/media/DVD/VIDEO_TS/"), "VIDEO_TS").utf8string(),
              "/media/DVD/VIDEO_TS");
    EXPECT_EQ(Core::RemoveDirectorySuffixIfRequired(ioPath("/media/DVD/VIDEO_TS"), "VIDEO_TS").utf8string(), "/media/DVD");
    // Files are grouped by parent folder: /a gets 1.mp4 and 3.mp4, /b gets 2.mp4.
    auto map = Core::MakeDirectoryToFileListMap({ioPath("/a/1.mp4"), ioPath("/b/2.mp4"), ioPath("/a/3.mp4")});
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map[ioPath("/a")].size(), 2u);
}

TEST(Version, ParsesAndCompares)
{
    // Parts compare as numbers, 2 below 10; as text "1.10" would come first.
    EXPECT_LT(Core::Version::FromString("1.2"), Core::Version::FromString("1.10"));
    EXPECT_EQ(Core::Version::FromString("2.0.0"), Core::Version(2, 0));
    EXPECT_GT(Core::Version::FromString("1.2.0.1"), Core::Version(1, 2));
    EXPECT_EQ(Core::Version::FromString("3.4.5").ToString(), "3.4.5");
    EXPECT_EQ(Core::Version::FromString("7").ToString(), "7.0.0");
    EXPECT_EQ(Core::Version::FromString("1.2.3.4").Build(), 4);
    EXPECT_EQ(Core::Version::FromString("10.20.30.40").ToString(), "10.20.30.40");
    // The largest 32-bit signed value is accepted; one more, in the list below, is rejected rather
    // than wrapped.
    EXPECT_TRUE(Core::Version::FromString("2147483647").IsValid());
    for (const char* bad : {"", "1.x", "1.", "1..2", "-1", "1.2.3.4.5", "v1.2", "1.2 beta", ".1", " 1.2", "2147483648",
                            "1.99999999999999999999"}) {
        SCOPED_TRACE(bad);
        const Core::Version v = Core::Version::FromString(bad);
        EXPECT_FALSE(v.IsValid());
        // Parts read before the error are dropped: "1.x" equals 0.0, not 1.0.
        EXPECT_EQ(v, Core::Version(0, 0));
    }
}
