// The body of main with stand-ins for the framework steps: start-up order, exit codes, log lines,
// the configuration-error box and the last-resort handlers.
#include "support/LogCapture.h"
#include "StartUp.h"
#include "WatchFolder/WatchFolder.h"

#include "Application/AfterFirstPaint.h"
#include "Application/FontConfigLoader.h"

#include "MainWindow/MainForm.h"
#include "IPC/IPCController/Controller.h"
#include "TestEnvironment.h"
#include "core/AppLocations.h"
#include "core/Exception.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/CustomizationManager.h"
#include "framework/ISettingsManager.h"
#include "media/CoreManager.h"
#include "presets/PresetFolders.h"
#include "support/WaitUntil.h"

#include <QAction>
#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <qpa/qplatformbackingstore.h>
#include <glog/logging.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

using namespace Brenic;

namespace {

using Test::LogCapture;

struct Box {
    int level;
    QString text;
    bool hasParent;
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App::AlertBox::SetAnswerProvider([this](App::AlertBox& box) {
            boxes.push_back({box.GetLevel(), box.text(), box.parentWidget() != nullptr});
            return QMessageBox::Ok;
        });
        steps = StartUpSteps::Default();
        // The processing core and OpenGL are replaced by recorders; the rest is the real framework.
        steps.initializeCore = [this] { calls.push_back("core enter"); };
        steps.uninitializeCore = [this] { calls.push_back("core exit"); };
        steps.initializeOpengl = [this] { calls.push_back("opengl enter"); };
        steps.deinitializeOpengl = [this] { calls.push_back("opengl exit"); };
        steps.beforeEventLoop = [this](MainForm& form) {
            windowShown = form.isVisible();
            QTimer::singleShot(0, form.GetQuitAction(), &QAction::trigger);
        };
    }
    void TearDown() override { App::AlertBox::SetAnswerProvider(nullptr); }

    int Run(std::vector<std::string> args = {}, App::FontConfigLoader* fonts = nullptr)
    {
        args.insert(args.begin(), "reelsmith");
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(&a[0]);
        argv.push_back(nullptr);
        int argc = static_cast<int>(args.size());
        return RunApplication(argc, argv.data(), steps, fonts);
    }

    // The consent as the product store keeps it for the next start (unset: never asked).
    static void StoreConsent(const char* value)
    {
        QSettings product(QSettings::IniFormat, QSettings::UserScope, "Brenic", "ReelsmithProduct");
        if (value)
            product.setValue(QString::fromStdString(App::ISettingsManager::KEY_STATISTICS), QString(value));
        else
            product.remove(QString::fromStdString(App::ISettingsManager::KEY_STATISTICS));
        product.sync();
    }

    // The look-and-feel step waits until LoadDone() has been called: the loader's thread has done the
    // font configuration's load when the GUI thread arrives.
    void GuiThreadArrivesAfterTheLoad()
    {
        steps.initializeLookAndFeelManager = [this](std::shared_ptr<App::ICustomizationManager> customization) {
            InitializeLookAndFeelManager(customization);
            loadedOnce.wait_for(std::chrono::seconds(20));
        };
    }
    void LoadDone() { loaded.set_value(); }

    static QString TrackerFile()
    {
        return (Core::AppLocations::GetLocations().dataDirectory / "usage-events.jsonl").ToQString();
    }

    StartUpSteps steps;
    std::vector<Box> boxes;
    std::vector<std::string> calls;
    bool windowShown = false;
    std::promise<void> loaded;
    std::shared_future<void> loadedOnce = loaded.get_future().share();
    LogCapture log;
};

TEST_F(StartUpTest, ANormalRunShowsTheWindowAndEndsWithTheEventLoopsCode)
{
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(log.Has("Starting up..."));
    EXPECT_TRUE(log.Has("Terminating..."));
    EXPECT_TRUE(boxes.empty());
    // The core pair is entered first and released first.
    EXPECT_EQ((std::vector<std::string>{"core enter", "opengl enter", "core exit", "opengl exit"}), calls);
    EXPECT_FALSE(IPC::Controller::Exists());
}

TEST_F(StartUpTest, TheEventLoopsResultIsTheExitCode)
{
    steps.runEventLoop = [] { return 3; };
    EXPECT_EQ(3, Run());
}

TEST_F(StartUpTest, AConfigurationErrorShowsTheBoxAndEndsWithMinusOne)
{
    steps.makeCustomizationManager = [] {
        return std::make_shared<App::CustomizationManager>(Brenic::Test::TestHome().toStdString() + "/none.ini");
    };
    bool windowMade = false;
    steps.beforeEventLoop = [&](MainForm&) { windowMade = true; };
    EXPECT_EQ(-1, Run());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(1, boxes[0].level);
    EXPECT_EQ("Problems with loading the settings.\nPlease reinstall the application.", boxes[0].text);
    EXPECT_FALSE(boxes[0].hasParent);
    EXPECT_FALSE(windowMade);
    EXPECT_TRUE(log.Has("Configuration error, details: "));
    EXPECT_FALSE(log.Has("Terminating..."));
    EXPECT_TRUE(calls.empty()) << "nothing was entered, so nothing is released";
}

// The font configuration loads beside the GUI thread's settings and translations, and the GUI
// thread makes its first widget only once the load is through (Qt's fonts would otherwise load it
// all over again meanwhile).
TEST_F(StartUpTest, TheFontConfigurationLoadsBesideTheSettingsAndIsThroughBeforeTheWindow)
{
    std::promise<void> settingsRead, windowMade;
    std::shared_future<void> settingsReadOnce = settingsRead.get_future().share();
    std::shared_future<void> windowMadeOnce = windowMade.get_future().share();
    std::atomic<bool> besideTheSettings{false}, through{false};
    steps.initializeLookAndFeelManager = [&](std::shared_ptr<App::ICustomizationManager> customization) {
        InitializeLookAndFeelManager(customization);
        settingsRead.set_value();
    };
    steps.loadFontConfiguration = [&] {
        besideTheSettings = settingsReadOnce.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // A GUI thread that does not wait makes its window meanwhile; one that waits lets this
        // bound run out.
        windowMadeOnce.wait_for(std::chrono::seconds(1));
        App::LoadFontConfiguration();
        through = true;
    };
    bool throughAtTheWindow = false;
    steps.mainWindowMade = [&](MainForm&) {
        throughAtTheWindow = through;
        windowMade.set_value();
    };
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(besideTheSettings);
    EXPECT_TRUE(throughAtTheWindow);
    EXPECT_TRUE(windowShown);
}

// Qt's font database is prepared on the loader's thread, once the application object exists and
// before it goes; the window is made and shown as without it.
TEST_F(StartUpTest, TheFontDatabaseIsPreparedBesideTheGuiThreadWhileTheApplicationObjectExists)
{
    steps.loadFontConfiguration = [this] {
        App::LoadFontConfiguration();
        LoadDone();
    };
    GuiThreadArrivesAfterTheLoad();
    const std::thread::id guiThread = std::this_thread::get_id();
    std::promise<void> begun;
    std::shared_future<void> begunOnce = begun.get_future().share();
    std::atomic<bool> prepared{false}, besideTheGuiThread{false}, withTheApplication{false};
    steps.prepareFontDatabase = [&] {
        besideTheGuiThread = std::this_thread::get_id() != guiThread;
        withTheApplication = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        begun.set_value();
        App::PrepareFontDatabase();
        prepared = true;
    };
    // A preparation not begun by the end is left; this one is let begin.
    steps.mainWindowMade = [&](MainForm&) { begunOnce.wait_for(std::chrono::seconds(20)); };
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(prepared);
    EXPECT_TRUE(besideTheGuiThread);
    EXPECT_TRUE(withTheApplication);
    EXPECT_TRUE(windowShown);
}

// The presets need nothing the start makes after the application object: the font loader's thread
// reads them once it has prepared the fonts, and the window's presets controller takes that read
// and tells the user what it found, once.
TEST_F(StartUpTest, ThePresetsAreReadBesideTheGuiThreadAndWhatTheyHoldIsToldByTheWindowOnce)
{
    const QString userPresets = Conf::GetUserPresetsFolder().ToQString();
    ASSERT_TRUE(QDir().mkpath(userPresets));
    const QString broken = userPresets + "/start-broken.json";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\"presetFile\": {\"presets\": [{\"id\": \"half");
    }
    // The threads that logged the skipped file, one for each read.
    struct ReadThreads : google::LogSink {
        explicit ReadThreads(std::string file) : file(std::move(file)) { google::AddLogSink(this); }
        ~ReadThreads() override { google::RemoveLogSink(this); }
        void send(google::LogSeverity, const char*, const char*, int, const struct ::tm*, const char* message,
                  size_t length) override
        {
            const std::string line(message, length);
            if (line.find("Preset skipped: ") == std::string::npos || line.find(file) == std::string::npos)
                return;
            std::lock_guard<std::mutex> lock(mutex);
            threads.push_back(std::this_thread::get_id());
            if (threads.size() == 1)
                first.set_value();
        }
        std::vector<std::thread::id> Threads()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return threads;
        }
        const std::string file;
        std::mutex mutex;
        std::vector<std::thread::id> threads;
        std::promise<void> first;
    } reads(broken.toStdString());
    std::future<void> firstRead = reads.first.get_future();

    steps.loadFontConfiguration = [this] {
        App::LoadFontConfiguration();
        LoadDone();
    };
    GuiThreadArrivesAfterTheLoad();
    // The window's controller is made after this: the thread's read is let end first.
    size_t readsAtTheWindow = 0;
    steps.mainWindowMade = [&](MainForm&) {
        firstRead.wait_for(std::chrono::seconds(20));
        readsAtTheWindow = reads.Threads().size();
    };
    EXPECT_EQ(0, Run());
    QFile::remove(broken);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(readsAtTheWindow, 1u);
    const std::vector<std::thread::id> threads = reads.Threads();
    ASSERT_EQ(threads.size(), 1u) << "the presets are read once";
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes.front().text.contains(QDir::toNativeSeparators(broken))) << boxes.front().text.toStdString();
}

// The program begins the load before its start: the start takes that load instead of beginning one,
// hands it the application object, and waits for it before it releases what it entered (the core
// first) and the application object goes.
TEST_F(StartUpTest, ALoadBegunBeforeTheStartIsTheOneItTakesAndWaitsFor)
{
    std::atomic<int> ownLoads{0}, begunLoads{0};
    steps.loadFontConfiguration = [&] { ++ownLoads; };
    std::promise<void> begun, coreReleased;
    std::shared_future<void> begunOnce = begun.get_future().share();
    std::shared_future<void> coreReleasedOnce = coreReleased.get_future().share();
    std::atomic<bool> through{false}, prepared{false}, withTheApplication{false};
    GuiThreadArrivesAfterTheLoad();
    steps.prepareFontDatabase = [&] {
        begun.set_value();
        App::PrepareFontDatabase();
        // A start that does not wait for the preparation releases the core meanwhile; one that waits
        // lets this bound run out.
        coreReleasedOnce.wait_for(std::chrono::seconds(1));
        withTheApplication = QCoreApplication::instance() != nullptr;
        prepared = true;
    };
    bool preparedAtTheRelease = false;
    steps.uninitializeCore = [&] {
        preparedAtTheRelease = prepared;
        coreReleased.set_value();
    };
    bool throughAtTheWindow = false;
    steps.mainWindowMade = [&](MainForm&) {
        throughAtTheWindow = through;
        begunOnce.wait_for(std::chrono::seconds(20));
    };
    App::FontConfigLoader fonts([&] {
        ++begunLoads;
        App::LoadFontConfiguration();
        through = true;
        LoadDone();
    });
    ASSERT_TRUE(fonts.Began());
    EXPECT_EQ(0, Run({}, &fonts));
    EXPECT_TRUE(preparedAtTheRelease);
    EXPECT_TRUE(withTheApplication);
    EXPECT_TRUE(throughAtTheWindow);
    EXPECT_TRUE(windowShown);
    EXPECT_EQ(1, begunLoads.load());
    EXPECT_EQ(0, ownLoads.load());
}

TEST_F(StartUpTest, TheConfigurationErrorBoxComesOnceTheFontConfigurationIsLoaded)
{
    steps.makeCustomizationManager = [] {
        return std::make_shared<App::CustomizationManager>(Brenic::Test::TestHome().toStdString() + "/none.ini");
    };
    std::promise<void> boxShown;
    std::shared_future<void> boxShownOnce = boxShown.get_future().share();
    std::atomic<bool> through{false};
    steps.loadFontConfiguration = [&] {
        boxShownOnce.wait_for(std::chrono::seconds(1));
        through = true;
    };
    bool throughAtTheBox = false;
    App::AlertBox::SetAnswerProvider([&](App::AlertBox&) {
        throughAtTheBox = through;
        boxShown.set_value();
        return QMessageBox::Ok;
    });
    EXPECT_EQ(-1, Run());
    EXPECT_TRUE(throughAtTheBox);
}

TEST_F(StartUpTest, AFailingFontConfigurationLoadLeavesTheStartAsItIs)
{
    steps.loadFontConfiguration = [] { throw std::runtime_error("no fonts"); };
    EXPECT_EQ(0, Run());
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(StartUpTest, ARunningInstallerEndsTheProcessAtOnceWithZero)
{
    steps.checkRunnedInstaller = [] { return true; };
    EXPECT_EQ(0, Run());
    EXPECT_FALSE(log.Has("Starting up..."));
    EXPECT_TRUE(calls.empty());
}

TEST_F(StartUpTest, AFailedCoreStartIsAConfigurationErrorAndReleasesWhatWasEntered)
{
    StoreConsent("true");
    QFile::remove(TrackerFile());
    steps.initializeOpengl = [this] {
        calls.push_back("opengl enter");
        BOOST_THROW_EXCEPTION(Brenic::Exception("no OpenGL"));
    };
    EXPECT_EQ(-1, Run());
    EXPECT_EQ(1u, boxes.size());
    EXPECT_EQ((std::vector<std::string>{"core enter", "opengl enter", "core exit"}), calls);
    // The tracker gets the event and the short text only; the details stay in the log.
    QFile events(TrackerFile());
    ASSERT_TRUE(events.open(QIODevice::ReadOnly));
    const QByteArray recorded = events.readAll();
    EXPECT_TRUE(recorded.contains("CONFIGURATION_ERROR"));
    EXPECT_TRUE(recorded.contains("no OpenGL"));
    EXPECT_FALSE(recorded.contains("StartUpTest.cpp")) << "no throw location in the report";
}

TEST_F(StartUpTest, WithoutConsentNothingIsRecorded)
{
    // Never asked: the stored default is off.
    StoreConsent(nullptr);
    steps.beforeEventLoop = [](MainForm&) { throw std::runtime_error("late failure"); };
    QFile::remove(TrackerFile());
    EXPECT_EQ(1, Run());
    EXPECT_FALSE(QFile::exists(TrackerFile()));

    // Withdrawn while the program runs: the start was recorded, the later failure is not.
    StoreConsent("true");
    steps.beforeEventLoop = [](MainForm&) {
        App::Application::Instance()->GetProductSettingsManager()->SetBool(App::ISettingsManager::KEY_STATISTICS, false);
        throw std::runtime_error("late failure");
    };
    QFile::remove(TrackerFile());
    EXPECT_EQ(1, Run());
    const auto recorded = [this] {
        QFile events(TrackerFile());
        return events.open(QIODevice::ReadOnly) ? events.readAll() : QByteArray();
    };
    EXPECT_TRUE(recorded().contains("_START"));
    EXPECT_FALSE(recorded().contains("MAIN_STD_EXCEPTION"));
    // Consent given again counts from the next start.
    QFile::remove(TrackerFile());
    steps.beforeEventLoop = [](MainForm&) {
        App::Application::Instance()->GetProductSettingsManager()->SetBool(App::ISettingsManager::KEY_STATISTICS, true);
        throw std::runtime_error("late failure");
    };
    EXPECT_EQ(1, Run());
    EXPECT_FALSE(QFile::exists(TrackerFile()));
    steps.beforeEventLoop = [](MainForm&) { throw std::runtime_error("late failure"); };
    EXPECT_EQ(1, Run());
    EXPECT_TRUE(recorded().contains("MAIN_STD_EXCEPTION"));
}

TEST_F(StartUpTest, QuittingDuringTheOpenglSetUpEndsWithMinusOneWithoutTheWindow)
{
    bool windowMade = false;
    steps.beforeEventLoop = [&](MainForm&) { windowMade = true; };
    steps.initializeOpengl = [] { App::Application::Instance()->TryToQuit(); };
    EXPECT_EQ(-1, Run());
    EXPECT_FALSE(windowMade);
    EXPECT_TRUE(boxes.empty());
    EXPECT_FALSE(log.Has("Terminating..."));
}

TEST_F(StartUpTest, ExceptionsReachingMainEndWithOneAfterTheShutdown)
{
    const struct {
        std::function<void()> raise;
        std::string logLine;
        std::string event;
    } cases[] = {
        {[] { BOOST_THROW_EXCEPTION(Brenic::Exception("engine broke")); },
         "A Brenic::Exception-based exception has been caught: ", "MAIN_BRENIC_EXCEPTION"},
        {[] { throw std::runtime_error("std broke"); }, "An std::exception-based exception has been caught: ",
         "MAIN_STD_EXCEPTION"},
        {[] { throw 42; }, "An unknown exception has been caught", "MAIN_UNKNOWN_EXCEPTION"},
    };
    StoreConsent("true");
    for (const auto& c : cases) {
        QFile::remove(TrackerFile());
        LogCapture caseLog;
        QPointer<MainForm> window;
        steps.runEventLoop = [&] {
            window = qobject_cast<MainForm*>(App::Application::Instance()->GetMainWindow());
            c.raise();
            return 0;
        };
        EXPECT_EQ(1, Run()) << c.event;
        EXPECT_TRUE(caseLog.Has(c.logLine)) << c.event;
        EXPECT_TRUE(caseLog.Has("Terminating...")) << c.event;
        EXPECT_TRUE(window.isNull()) << "the main window is gone before the handler";
        EXPECT_FALSE(IPC::Controller::Exists());
        EXPECT_TRUE(boxes.empty());
        QFile events(TrackerFile());
        ASSERT_TRUE(events.open(QIODevice::ReadOnly)) << "statistics are allowed";
        EXPECT_TRUE(events.readAll().contains(c.event.c_str())) << c.event;
    }
}

TEST_F(StartUpTest, AStandardExceptionInTheConfigurationStepsReachesTheOuterHandler)
{
    steps.initializeLookAndFeelManager = [](std::shared_ptr<App::ICustomizationManager>) {
        throw std::logic_error("unexpected");
    };
    EXPECT_EQ(1, Run());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(log.Has("An std::exception-based exception has been caught: "));
    EXPECT_TRUE(log.Has("Terminating..."));
}

TEST_F(StartUpTest, TheWatchFolderKeyKeepsTheWindowHiddenAndEnablesTheWatchFolder)
{
    const struct {
        std::vector<std::string> args;
        bool tray;
        int enabled;
        bool shown;
        // On the bus before the event loop runs: the mode paints no window to wait for, while a
        // window's start joins once the window has been painted.
        bool onBus;
    } cases[] = {{{"--watch-folder"}, true, 1, false, true},
                 // Without a tray the window stays within reach (minimised).
                 {{"--watch-folder"}, false, 1, true, true},
                 {{"--watch-folder-x"}, true, 0, true, false},
                 {{}, true, 0, true, false}};
    for (const auto& c : cases) {
        MainForm::SetSystemTrayAvailability([&c] { return c.tray; });
        int enabled = 0;
        steps.mainWindowMade = [&](MainForm& form) {
            QObject::connect(&form, &MainForm::EnableWatchFolder, [&] { ++enabled; });
        };
        bool onBus = !c.onBus;
        bool watching = c.enabled == 0;
        const auto quitAtOnce = steps.beforeEventLoop;
        steps.beforeEventLoop = [&](MainForm& form) {
            onBus = IPC::Controller::Exists();
            watching = WatchFolder::WatchFolder::GetInstance().IsEnabled();
            quitAtOnce(form);
        };
        windowShown = !c.shown;
        EXPECT_EQ(0, Run(c.args));
        steps.beforeEventLoop = quitAtOnce;
        EXPECT_EQ(c.enabled, enabled);
        EXPECT_EQ(c.shown, windowShown);
        EXPECT_EQ(c.onBus, onBus);
        EXPECT_EQ(c.enabled == 1, watching);
        EXPECT_FALSE(IPC::Controller::Exists());
        // The mode belongs to the process, which the next run stands for anew.
        WatchFolder::WatchFolder::GetInstance().Enable(false);
    }
    MainForm::SetSystemTrayAvailability(nullptr);
}

// Quitting while the work that waits for the first paint is under way: the core's start, the
// presets' check on a thread of its own, the GL check's load on a thread of its own, the preview
// window built over several turns, the bus joined. Each way of quitting, at each turn of that work,
// in a start with a window and in the watch folder's mode (whose work begins without a paint),
// ends the run as a quit at any other time does: the event loop's code, the shutdown to its last
// line, the core stopped, nobody left on the bus; and the next run starts as the first did.
TEST_F(StartUpTest, QuittingAtAnyTurnOfTheWorkAfterTheFirstPaintEndsTheRunCleanly)
{
    // The real core and OpenGL steps: their work is part of what runs after the paint.
    const StartUpSteps real = StartUpSteps::Default();
    steps.initializeCore = real.initializeCore;
    steps.uninitializeCore = real.uninitializeCore;
    steps.initializeOpengl = real.initializeOpengl;
    steps.deinitializeOpengl = real.deinitializeOpengl;
    steps.beforeEventLoop = nullptr;

    enum class Way { QuitAction, CloseWindow, Signal, Application };
    const auto quit = [](Way way, MainForm& form) {
        switch (way) {
        case Way::QuitAction: form.GetQuitAction()->trigger(); break;
        case Way::CloseWindow: form.close(); break;
        case Way::Signal: std::raise(SIGTERM); break;
        // What the tray's and a sibling's quit come to.
        case Way::Application: App::Application::Instance()->TryToQuit(); break;
        }
    };
    // A turn is one tick of a zero timer started as the work begins: about two ticks per task of
    // that work and one per step of the preview window. Past the last, the quit waits until the
    // preview window is wired.
    constexpr int kLastTurn = 36;
    const std::string kWired = "The preview player's window is built";
    // The quit comes at once, or from inside the preset editor opened at that turn (its own event
    // loop, over the presets' check and the turns still to come).
    const struct {
        bool watchFolder;
        Way way;
        int everyNthTurn;
        bool fromTheEditor;
    } cases[] = {{false, Way::QuitAction, 1, false}, {false, Way::CloseWindow, 3, false},
                 {false, Way::Signal, 3, false},     {false, Way::Application, 3, false},
                 {false, Way::QuitAction, 3, true},  {false, Way::Signal, 3, true},
                 {true, Way::QuitAction, 6, false},  {true, Way::Signal, 9, false}};
    MainForm::SetSystemTrayAvailability([] { return true; });
    bool quitBeforeThePreviewWindow = false, quitBetweenItsSteps = false, quitAfterItsWiring = false;
    for (const auto& c : cases) {
        for (int turn = 0; turn <= kLastTurn + 1; ++turn) {
            if (turn % c.everyNthTurn != 0 && turn <= kLastTurn)
                continue;
            SCOPED_TRACE(testing::Message() << (c.watchFolder ? "watch folder" : "window") << ", way "
                                            << int(c.way) << (c.fromTheEditor ? " from the editor" : "")
                                            << ", turn " << turn);
            LogCapture runLog;
            bool quitSent = false, windowMade = false, wired = false;
            QString modal;
            steps.mainWindowMade = [&](MainForm& form) {
                // Behind the core's start, ahead of the window's own work.
                App::AfterFirstPaint(&form, [&, form = &form] {
                    auto* ticker = new QTimer(form);
                    ticker->setInterval(0);
                    int ticks = 0;
                    QObject::connect(ticker, &QTimer::timeout, form, [&, form, ticker, ticks]() mutable {
                        const bool due = turn <= kLastTurn ? ticks++ == turn : runLog.Has(kWired);
                        if (!due)
                            return;
                        ticker->stop();
                        windowMade = form->HasPlayerWidget();
                        wired = runLog.Has(kWired);
                        const auto send = [&, form] {
                            if (QWidget* dialog = QApplication::activeModalWidget())
                                modal = dialog->metaObject()->className();
                            quitSent = true;
                            quit(c.way, *form);
                        };
                        if (!c.fromTheEditor)
                            return send();
                        QTimer::singleShot(0, form, send);
                        emit form->ConfigurePresetClicked();
                    });
                    ticker->start();
                });
            };
            EXPECT_EQ(0, Run(c.watchFolder ? std::vector<std::string>{"--watch-folder"} : std::vector<std::string>{}));
            if (c.watchFolder)
                WatchFolder::WatchFolder::GetInstance().Enable(false);
            EXPECT_TRUE(quitSent);
            EXPECT_EQ(c.fromTheEditor ? "Brenic::Gui::PresetDialog" : "", modal.toStdString());
            EXPECT_TRUE(runLog.Has(c.watchFolder ? "No window painted within" : "The first window has been painted"));
            EXPECT_TRUE(runLog.Has("Terminating...")) << runLog.Text();
            EXPECT_FALSE(IPC::Controller::Exists());
            EXPECT_FALSE(Core::CoreManager::Instance().IsInitialized());
            EXPECT_TRUE(boxes.empty());
            quitBeforeThePreviewWindow |= !windowMade;
            quitBetweenItsSteps |= windowMade && !wired;
            quitAfterItsWiring |= wired;
        }
    }
    MainForm::SetSystemTrayAvailability(nullptr);
    // The table reached each stage of the preview window's build.
    EXPECT_TRUE(quitBeforeThePreviewWindow);
    EXPECT_TRUE(quitBetweenItsSteps);
    EXPECT_TRUE(quitAfterItsWiring);
}

// The theme's link colour reaches every text of the window and of the dialogs it makes up front
// (the Preferences' "Learn more"): a widget polished under the style sheet before the colour was
// put into the palette keeps the light theme's dark blue, unreadable on the dark pages.
TEST_F(StartUpTest, TheThemesLinkColourReachesTheDialogsTheWindowMakesUpFront)
{
    QColor themeLink;
    std::vector<std::string> darkBlue;
    steps.beforeEventLoop = [&](MainForm& form) {
        themeLink = QApplication::palette().color(QPalette::Link);
        for (QLabel* label : form.findChildren<QLabel*>())
            if (label->palette().color(QPalette::Link) != themeLink)
                darkBlue.push_back(label->objectName().toStdString());
        QTimer::singleShot(0, form.GetQuitAction(), &QAction::trigger);
    };
    EXPECT_EQ(0, Run());
    EXPECT_EQ(themeLink, QColor("#6fa8ff"));
    EXPECT_TRUE(darkBlue.empty()) << darkBlue.size() << " labels, the first " << (darkBlue.empty() ? "" : darkBlue.front());
}

TEST_F(StartUpTest, InputsNamedOnTheCommandLineAreAddedLikeAnyOthers)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("show"));
    for (const char* name : {"show/e02.mkv", "show/e01.mp4", "notes.txt"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList added;
    steps.mainWindowMade = [&](MainForm& form) {
        QObject::connect(&form, &MainForm::AddListItems, [&](const PathList& paths) {
            for (const ioPath& path : paths)
                added << path.ToQString();
        });
    };
    steps.beforeEventLoop = [&](MainForm& form) {
        // The folder is searched while the event loop runs.
        QTimer::singleShot(0, [&] {
            Brenic::Test::WaitUntil([&] { return !added.isEmpty(); });
            form.GetQuitAction()->trigger();
        });
    };
    EXPECT_EQ(0, Run({dir.filePath("show").toStdString(), dir.filePath("notes.txt").toStdString(), "--no-such-file"}));
    EXPECT_EQ(added, (QStringList{dir.filePath("show/e01.mp4"), dir.filePath("show/e02.mkv"), dir.filePath("notes.txt")}));
}

TEST_F(StartUpTest, SettingsWrittenInOneRunAreReadInTheNext)
{
    steps.beforeEventLoop = [](MainForm& form) {
        App::Application::Instance()->GetSettingsManager()->SetString("probe", "kept");
        QTimer::singleShot(0, form.GetQuitAction(), &QAction::trigger);
    };
    ASSERT_EQ(0, Run());
    std::string read;
    steps.beforeEventLoop = [&read](MainForm& form) {
        read = App::Application::Instance()->GetSettingsManager()->GetString("probe", "");
        QTimer::singleShot(0, form.GetQuitAction(), &QAction::trigger);
    };
    ASSERT_EQ(0, Run());
    EXPECT_EQ("kept", read);
}

// The window's first paint draws into the store made before its show, at the size the window has
// at the paint (the first start's geometry, one restored from the settings); a maximised window,
// whose size the platform gives after the show, gets no store made at the size it had before.
TEST_F(StartUpTest, TheWindowsFirstPaintDrawsIntoTheStoreMadeBeforeItsShow)
{
    enum class Saved { Nothing, Geometry, Maximised };
    // The image the platform keeps for the window, in the screen's pixels.
    const auto storeImage = [](MainForm& form) -> const QImage* {
        QBackingStore* store = form.backingStore();
        QPaintDevice* device = store && store->handle() ? store->handle()->paintDevice() : nullptr;
        if (!device || device->devType() != QInternal::Image)
            return nullptr;
        return static_cast<const QImage*>(device);
    };
    // The last case leaves no saved geometry behind for the tests after this one.
    for (Saved saved : {Saved::Maximised, Saved::Geometry, Saved::Nothing}) {
        SCOPED_TRACE(static_cast<int>(saved));
        // A run that leaves the geometry the next one restores.
        steps.beforeEventLoop = [&](MainForm& form) {
            if (saved == Saved::Geometry) {
                form.showNormal();
                form.setGeometry(60, 40, 900, 640);
            }
            else if (saved == Saved::Maximised)
                form.showMaximized();
            QTimer::singleShot(0, form.GetQuitAction(), &QAction::trigger);
        };
        steps.runEventLoop = [&] {
            const int code = QApplication::exec();
            if (saved == Saved::Nothing)
                App::Application::Instance()->GetSettingsManager()->Remove("appWindowGeometry");
            return code;
        };
        ASSERT_EQ(0, Run());

        MainForm* window = nullptr;
        const void* madeBits = nullptr;
        QSize madeSize;
        steps.beforeEventLoop = [&](MainForm& form) {
            window = &form;
            if (const QImage* image = storeImage(form)) {
                madeBits = image->constBits();
                madeSize = image->size();
            }
        };
        const void* paintedBits = nullptr;
        QSize paintedSize, windowSize;
        bool maximised = false;
        steps.runEventLoop = [&] {
            struct PaintSeen : QObject {
                bool eventFilter(QObject*, QEvent* event) override
                {
                    seen = seen || event->type() == QEvent::Paint;
                    return false;
                }
                bool seen = false;
            } paint;
            window->installEventFilter(&paint);
            if (Brenic::Test::WaitUntil([&] { return paint.seen; }, 10000)) {
                if (const QImage* image = storeImage(*window)) {
                    paintedBits = image->constBits();
                    paintedSize = image->size();
                }
                windowSize = window->size() * window->devicePixelRatioF();
                maximised = window->isMaximized();
            }
            window->removeEventFilter(&paint);
            return 0;
        };
        ASSERT_EQ(0, Run());
        EXPECT_EQ(saved == Saved::Maximised, maximised);
        EXPECT_EQ(windowSize, paintedSize);
        if (saved == Saved::Maximised) {
            // Its size comes from the platform after the show: no store is made at the size before.
            EXPECT_EQ(nullptr, madeBits);
            continue;
        }
        ASSERT_NE(nullptr, madeBits) << "no store at the window's size before its first paint";
        EXPECT_EQ(madeBits, paintedBits);
        EXPECT_EQ(madeSize, paintedSize);
    }
}

// The watch folder's mode keeps the window hidden in the tray: no native window and no store are
// made for a window that is not painted.
TEST_F(StartUpTest, TheWatchFolderModeMakesNoStoreForItsHiddenWindow)
{
    // A saved maximised window would be shown as its geometry is restored: a run first forgets it.
    steps.runEventLoop = [] {
        const int code = QApplication::exec();
        App::Application::Instance()->GetSettingsManager()->Remove("appWindowGeometry");
        return code;
    };
    ASSERT_EQ(0, Run());
    MainForm::SetSystemTrayAvailability([] { return true; });
    bool created = true, hasStore = true, visible = true;
    steps.beforeEventLoop = [&](MainForm& form) {
        created = form.testAttribute(Qt::WA_WState_Created);
        hasStore = form.backingStore() != nullptr;
        visible = form.isVisible();
        QTimer::singleShot(0, form.GetQuitAction(), &QAction::trigger);
    };
    EXPECT_EQ(0, Run({"--watch-folder"}));
    MainForm::SetSystemTrayAvailability(nullptr);
    WatchFolder::WatchFolder::GetInstance().Enable(false);
    EXPECT_FALSE(visible);
    EXPECT_FALSE(created);
    EXPECT_FALSE(hasStore);
}

TEST(CommandLineTest, FilesAndTheWatchFolderKey)
{
    const struct {
        std::vector<std::string> args;
        QStringList files;
        bool watchFolder;
    } cases[] = {
        {{}, {}, false},
        {{"/a/folder", "clip.mp4", "word"}, {"/a/folder", "clip.mp4", "word"}, false},
        {{"x.mp4", "--watch-folder"}, {"x.mp4", "--watch-folder"}, true},
        {{"--watch-folder-x"}, {"--watch-folder-x"}, false},
        {{"--WATCH-FOLDER"}, {"--WATCH-FOLDER"}, false},
        {{"--watch-folder=yes"}, {"--watch-folder=yes"}, false},
        {{"--watch", "-watch-folder"}, {"--watch", "-watch-folder"}, false},
        {{"--unknown", "a.mp4", "--watch-folder"}, {"--unknown", "a.mp4", "--watch-folder"}, true},
        // After "--" every word is an input, also one spelled like the key.
        {{"--", "--watch-folder"}, {"--", "--watch-folder"}, false},
        {{"\xc3\xa9t\xc3\xa9.mkv"}, {QString::fromUtf8("été.mkv")}, false},
    };
    for (auto c : cases) {
        std::vector<char*> argv{const_cast<char*>("reelsmith")};
        for (auto& a : c.args)
            argv.push_back(&a[0]);
        const int argc = static_cast<int>(argv.size());
        EXPECT_EQ(c.files, GetAddFileListFromCommandLine(argc, argv.data()));
        EXPECT_EQ(c.watchFolder, HasWatchFolderCommandLine(argc, argv.data()));
    }
}

TEST(IpcControllerTest, DestroyIsSafeTwiceAndInstanceIsOne)
{
    IPC::Controller::Destroy();
    auto* first = IPC::Controller::Instance();
    EXPECT_EQ(first, IPC::Controller::Instance());
    IPC::Controller::Destroy();
    IPC::Controller::Destroy();
    EXPECT_FALSE(IPC::Controller::Exists());
}

} // namespace

TEST(StartUpLogs, OnlyTheNewestLogFilesOfEachKindStay)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString& name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    QStringList runs;
    for (int run = 0; run < 14; ++run) {
        // Times across two days and a day change of the hour's width.
        const QString stamp = QString("2026121%1-%2").arg(run < 7 ? 8 : 9).arg(90000 + run * 1111, 6, 10, QChar('0'));
        for (const char* kind : {"INFO", "WARNING", "ERROR"})
            write(QString("reelsmith.host.user.log.%1.%2.%3").arg(kind, stamp).arg(100 + run));
        runs << stamp;
    }
    write("reelsmith.INFO");  // glog's link to the newest, here a plain file
    write("notes.txt");

    RemoveOldLogFiles(dir.path(), 3);
    QStringList left = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left.size(), 3 * 3 + 2) << left.join(", ").toStdString();
    for (int run = 11; run < 14; ++run)
        for (const char* kind : {"INFO", "WARNING", "ERROR"})
            EXPECT_TRUE(left.contains(QString("reelsmith.host.user.log.%1.%2.%3").arg(kind, runs[run]).arg(100 + run)))
                << kind << " " << run;
    EXPECT_TRUE(left.contains("reelsmith.INFO"));
    EXPECT_TRUE(left.contains("notes.txt"));
}
