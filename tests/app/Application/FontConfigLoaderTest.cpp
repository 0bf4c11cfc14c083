// The font configuration's load beside the GUI thread: the hand-over whichever side arrives first
// (the GUI thread during the load, before the thread began it, after it), a failing load, the start it
// must not run beside, and the real load's result as Qt's fonts take it; the preparation of Qt's font
// database on the same thread once the application object exists, and what it leaves to the GUI
// thread's first font.
#include "Application/FontConfigLoader.h"
#include "support/Processors.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <future>
#include <locale.h>
#include <sched.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace Brenic;

namespace {

// fontconfig's list of fonts (Qt's font database fills itself from it) and its sort of a family's
// fallbacks, counted on the thread that counts (the test's, as the GUI thread) and on the others.
std::atomic<bool> g_counting{false};
std::thread::id g_countingThread;
std::atomic<int> g_lists[2], g_sorts[2];

int OnThread()
{
    return std::this_thread::get_id() == g_countingThread ? 0 : 1;
}

} // namespace

// The executable exports these (ENABLE_EXPORTS): Qt's platform plugin calls them here, and they go
// on to fontconfig's own.
extern "C" FcFontSet* FcFontList(FcConfig* config, FcPattern* pattern, FcObjectSet* objects)
{
    using List = FcFontSet* (*)(FcConfig*, FcPattern*, FcObjectSet*);
    static const List list = reinterpret_cast<List>(dlsym(RTLD_NEXT, "FcFontList"));
    if (g_counting)
        ++g_lists[OnThread()];
    return list(config, pattern, objects);
}

extern "C" FcFontSet* FcFontSort(FcConfig* config, FcPattern* pattern, FcBool trim, FcCharSet** charset,
                                 FcResult* result)
{
    using Sort = FcFontSet* (*)(FcConfig*, FcPattern*, FcBool, FcCharSet**, FcResult*);
    static const Sort sort = reinterpret_cast<Sort>(dlsym(RTLD_NEXT, "FcFontSort"));
    if (g_counting)
        ++g_sorts[OnThread()];
    return sort(config, pattern, trim, charset, result);
}

namespace {

TEST(FontConfigLoader, TheGuiThreadArrivingDuringTheLoadGoesOnOnlyOnceItIsThrough)
{
    std::promise<void> begun, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> loads{0};
    std::atomic<bool> through{false};
    App::FontConfigLoader loader([&] {
        ++loads;
        begun.set_value();
        released.wait();
        through = true;
    });
    ASSERT_TRUE(loader.Began());
    begun.get_future().wait();
    // The GUI thread arrives (here a thread of the test's) while the load runs.
    auto arriving = std::async(std::launch::async, [&] {
        loader.TakeLoad();
        return through.load();
    });
    // The load is held, so the arriving side cannot be through.
    EXPECT_EQ(std::future_status::timeout, arriving.wait_for(std::chrono::milliseconds(100)));
    release.set_value();
    EXPECT_TRUE(arriving.get());
    loader.Wait();
    EXPECT_EQ(1, loads.load());
}

TEST(FontConfigLoader, TheGuiThreadArrivingBeforeTheLoadBeganDoesItItselfAndTheThreadLeavesIt)
{
    std::promise<void> letTheThreadOn;
    std::shared_future<void> threadMayGoOn = letTheThreadOn.get_future().share();
    std::atomic<int> loads{0};
    std::thread::id loadedOn;
    App::FontConfigLoader loader(
        [&] {
            ++loads;
            loadedOn = std::this_thread::get_id();
        },
        [&] { threadMayGoOn.wait(); });
    ASSERT_TRUE(loader.Began());
    loader.TakeLoad();
    EXPECT_EQ(1, loads.load());
    EXPECT_EQ(std::this_thread::get_id(), loadedOn);
    letTheThreadOn.set_value();
    loader.Wait();
    EXPECT_EQ(1, loads.load());
}

TEST(FontConfigLoader, ALoadThroughBeforeTheGuiThreadArrivesIsTakenAsItIs)
{
    std::atomic<int> loads{0};
    std::thread::id loadedOn;
    std::promise<void> done;
    App::FontConfigLoader loader([&] {
        ++loads;
        loadedOn = std::this_thread::get_id();
        done.set_value();
    });
    ASSERT_TRUE(loader.Began());
    done.get_future().wait();
    loader.TakeLoad();
    loader.TakeLoad();
    EXPECT_EQ(1, loads.load());
    EXPECT_NE(std::this_thread::get_id(), loadedOn);
    loader.Wait();
    loader.Wait();
    EXPECT_EQ(1, loads.load());
}

// The application object goes after the loader's Wait(): a load begun must be through by then.
TEST(FontConfigLoader, TheLoaderGoesOnlyAfterALoadBegun)
{
    std::promise<void> begun, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> through{false};
    std::thread releaser;
    {
        App::FontConfigLoader loader([&] {
            begun.set_value();
            released.wait();
            through = true;
        });
        begun.get_future().wait();
        releaser = std::thread([&] { release.set_value(); });
    }
    EXPECT_TRUE(through.load());
    releaser.join();
}

// The thread that makes the loader is held to the processors of a case; the loader's thread may then
// run on all of them but the one its maker ran on, unless that was the only one.
TEST(FontConfigLoader, TheThreadRunsOffItsMakersProcessorWhereThereIsAnother)
{
    const std::vector<int> usable = TestSupport::UsableProcessors(2);
    struct Case {
        size_t makersProcessors;
        int loadersProcessors;
    };
    for (const Case& c : {Case{1, 1}, Case{2, 1}}) {
        if (usable.size() < c.makersProcessors)
            continue;
        std::promise<void> made;
        std::shared_future<void> loaderMade = made.get_future().share();
        cpu_set_t onThread;
        CPU_ZERO(&onThread);
        cpu_set_t maker;
        std::atomic<int> loads{0};
        {
            TestSupport::HeldToProcessors held(std::vector<int>(usable.begin(), usable.begin() + c.makersProcessors));
            ASSERT_TRUE(held.Holding());
            maker = held.Held();
            App::FontConfigLoader loader([&] { ++loads; },
                                         [&] {
                                             loaderMade.wait();
                                             sched_getaffinity(0, sizeof(onThread), &onThread);
                                         });
            ASSERT_TRUE(loader.Began());
            made.set_value();
            loader.TakeLoad();
        }
        cpu_set_t both;
        CPU_AND(&both, &onThread, &maker);
        EXPECT_EQ(c.loadersProcessors, CPU_COUNT(&onThread)) << c.makersProcessors << " processors for the maker";
        EXPECT_EQ(c.loadersProcessors, CPU_COUNT(&both)) << "the loader runs only where its maker may";
        EXPECT_EQ(1, loads.load());
    }
}

TEST(FontConfigLoader, TheThreadThatDidTheLoadPreparesOnceTheApplicationIsMadeAndIsThroughByTheWait)
{
    std::promise<void> loaded, preparing, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id loadedOn, preparedOn;
    std::atomic<int> preparations{0};
    std::atomic<bool> through{false};
    std::thread releaser;
    {
        App::FontConfigLoader loader([&] {
            loadedOn = std::this_thread::get_id();
            loaded.set_value();
        });
        ASSERT_TRUE(loader.Began());
        loaded.get_future().wait();
        loader.TakeLoad();
        loader.ApplicationMade([&] {
            preparedOn = std::this_thread::get_id();
            ++preparations;
            preparing.set_value();
            released.wait();
            through = true;
        });
        // Made once only: a second call hands nothing over.
        loader.ApplicationMade([&] { ++preparations; });
        preparing.get_future().wait();
        // The GUI thread takes the load while the preparation runs: the load is through.
        loader.TakeLoad();
        releaser = std::thread([&] { release.set_value(); });
    }
    // The loader went (as before the application object goes) only after the preparation.
    EXPECT_TRUE(through.load());
    EXPECT_EQ(1, preparations.load());
    EXPECT_EQ(loadedOn, preparedOn);
    EXPECT_NE(std::this_thread::get_id(), preparedOn);
    releaser.join();
}

TEST(FontConfigLoader, APreparationNotBegunByTheWaitIsLeft)
{
    std::atomic<int> preparations{0};
    struct Case {
        const char* what;
        bool theGuiThreadLoads;
        bool applicationMadeBeforeTheWait;
    };
    // Either way an application object made after the wait is left too.
    for (const Case& c : {Case{"no application object made before the wait", false, false},
                          Case{"the GUI thread did the load itself", true, true}}) {
        std::promise<void> letTheThreadOn;
        std::shared_future<void> threadMayGoOn = letTheThreadOn.get_future().share();
        std::atomic<int> loads{0};
        App::FontConfigLoader loader([&] { ++loads; },
                                     [&] {
                                         if (c.theGuiThreadLoads)
                                             threadMayGoOn.wait();
                                     });
        ASSERT_TRUE(loader.Began());
        loader.TakeLoad();
        if (c.applicationMadeBeforeTheWait)
            loader.ApplicationMade([&] { ++preparations; });
        letTheThreadOn.set_value();
        loader.Wait();
        loader.ApplicationMade([&] { ++preparations; });
        EXPECT_EQ(1, loads.load()) << c.what;
    }
    EXPECT_EQ(0, preparations.load());
}

TEST(FontConfigLoader, AFailingPreparationIsDropped)
{
    std::promise<void> loaded;
    App::FontConfigLoader loader([&] { loaded.set_value(); });
    ASSERT_TRUE(loader.Began());
    loaded.get_future().wait();
    loader.TakeLoad();
    std::promise<void> thrown;
    loader.ApplicationMade([&] {
        thrown.set_value();
        throw std::runtime_error("no fonts");
    });
    thrown.get_future().wait();
    loader.Wait();
}

TEST(FontConfigLoader, AFailingLoadEndsTheWaitLikeAnyOther)
{
    App::FontConfigLoader loader([] { throw std::runtime_error("no fonts"); });
    EXPECT_TRUE(loader.Began());
    loader.TakeLoad();
    loader.Wait();
    App::FontConfigLoader nothing{std::function<void()>()};
    EXPECT_FALSE(nothing.Began());
    nothing.TakeLoad();
    nothing.Wait();
}

TEST(FontConfigLoader, NothingRunsAsideWhileTheDesktopsStartupIdIsToBeTakenFromTheEnvironment)
{
    ASSERT_EQ(0, setenv("DESKTOP_STARTUP_ID", "reelsmith-1_TIME0", 1));
    std::atomic<int> loads{0};
    {
        App::FontConfigLoader loader([&] { ++loads; });
        EXPECT_FALSE(loader.Began());
        // Qt loads the configuration at the first font, as without the loader.
        loader.TakeLoad();
        loader.Wait();
    }
    // An empty id is taken from the environment all the same.
    ASSERT_EQ(0, setenv("DESKTOP_STARTUP_ID", "", 1));
    {
        App::FontConfigLoader loader([&] { ++loads; });
        EXPECT_FALSE(loader.Began());
    }
    ASSERT_EQ(0, unsetenv("DESKTOP_STARTUP_ID"));
    EXPECT_EQ(0, loads.load());
    App::FontConfigLoader loader([&] { ++loads; });
    EXPECT_TRUE(loader.Began());
    loader.TakeLoad();
    EXPECT_EQ(1, loads.load());
}

TEST(FontConfigLoader, TheLoadLeavesTheCallingThreadsLocaleAsItWas)
{
    const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    ASSERT_NE(static_cast<locale_t>(0), c);
    const locale_t before = uselocale(c);
    App::LoadFontConfiguration();
    EXPECT_EQ(c, uselocale(static_cast<locale_t>(0)));
    uselocale(before);
    freelocale(c);
    EXPECT_EQ(LC_GLOBAL_LOCALE, uselocale(static_cast<locale_t>(0)));
    App::LoadFontConfiguration();
    EXPECT_EQ(LC_GLOBAL_LOCALE, uselocale(static_cast<locale_t>(0)));
}

// This process has loaded no font configuration before (each test runs in a process of its own).
TEST(FontConfigLoader, QtsFontsTakeTheConfigurationLoadedAside)
{
    App::FontConfigLoader loader(&App::LoadFontConfiguration);
    ASSERT_TRUE(loader.Began());
    loader.TakeLoad();
    FcConfig* const loaded = FcConfigGetCurrent();
    ASSERT_NE(nullptr, loaded);
    const int fonts = FcConfigGetFonts(loaded, FcSetSystem) ? FcConfigGetFonts(loaded, FcSetSystem)->nfont : 0;
    EXPECT_GT(fonts, 0);

    int argc = 1;
    char name[] = "FontConfigLoaderTest";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    // The application's font and a font match of Qt's own: its font database starts on them.
    const QString family = QFontInfo(QGuiApplication::font()).family();
    EXPECT_FALSE(family.isEmpty());
    EXPECT_FALSE(QFontInfo(QFont("Sans Serif", 12, QFont::Bold)).family().isEmpty());
    EXPECT_EQ(loaded, FcConfigGetCurrent()) << "Qt's fonts loaded a configuration of their own";
}

// This process has loaded no font configuration and made no font before. What the GUI thread's first
// fonts ask of fontconfig's whole set of fonts (the database's fill, the sort of the application
// font's fallback families) was done on the loader's thread; the fonts are those of the platform's
// font database all the same.
TEST(FontConfigLoader, ThePreparationLeavesTheGuiThreadsFirstFontsNoFontListNorFallbackSort)
{
    g_countingThread = std::this_thread::get_id();
    g_counting = true;
    // The thread does the load (the GUI thread arrives after it), and with it the preparation.
    std::promise<void> loaded;
    App::FontConfigLoader loader([&] {
        App::LoadFontConfiguration();
        loaded.set_value();
    });
    ASSERT_TRUE(loader.Began());
    loaded.get_future().wait();
    loader.TakeLoad();
    int argc = 1;
    char name[] = "FontConfigLoaderTest";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    std::promise<void> prepared;
    loader.ApplicationMade([&] {
        App::PrepareFontDatabase();
        prepared.set_value();
    });
    prepared.get_future().wait();
    loader.Wait();
    EXPECT_GT(g_lists[1].load(), 0);
    EXPECT_GT(g_sorts[1].load(), 0);

    // The application's font, and a bold one of its family as a style sheet's rule makes it.
    const QFont font = QGuiApplication::font();
    QFont bold = font;
    bold.setBold(true);
    const QFontInfo regularInfo(font), boldInfo(bold);
    EXPECT_GT(QFontMetrics(font).horizontalAdvance("Convert"), 0);
    EXPECT_GT(QFontMetrics(bold).horizontalAdvance("Convert"), 0);
    EXPECT_EQ(0, g_lists[0].load());
    EXPECT_EQ(0, g_sorts[0].load());
    EXPECT_FALSE(regularInfo.family().isEmpty());
    EXPECT_EQ(regularInfo.family(), boldInfo.family());
    EXPECT_TRUE(boldInfo.bold());
    g_counting = false;
}

} // namespace
