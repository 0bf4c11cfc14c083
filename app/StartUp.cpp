#include "StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>

#include "Application/AfterFirstPaint.h"
#include "Application/BackingStorePrefault.h"
#include "Application/Constants.h"
#include "Application/ConverterApplication.h"
#include "Application/FontConfigLoader.h"
#include "Application/HeapPrefault.h"
#include "Application/ThemeScopes.h"
#include "IPC/IPCController/Controller.h"
#include "MainWindow/MainForm.h"
#include "Mediators/Mediator.h"
#include "Presets/PresetsController.h"
#include "WatchFolder/WatchFolder.h"
#include "core/AppLocations.h"
#include "core/CallStack.h"
#include "core/Exception.h"
#include "core/ScopedFunctionCall.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "framework/AlertBox.h"
#include "framework/CodecPolicyController.h"
#include "framework/CrashlyticsTracker.h"
#include "framework/CustomizationManager.h"
#include "framework/ILinksManager.h"
#include "framework/LookAndFeelManager.h"
#include "framework/OglManager.h"
#include "framework/OpenglSupport.h"
#include "framework/OpenglSwitchHelper.h"
#include "framework/ResourcePaths.h"
#include "framework/SettingsManager.h"
#include "framework/StyledPalette.h"
#include "media/CoreManager.h"
#include "media/FontsSetup.h"
#include "proc/PolicyDefault.h"
#include "tracking/ApplicationTrackerFactory.h"

#include <QApplication>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <boost/exception/diagnostic_information.hpp>
#include <csignal>
#include <cstring>
#include <glog/logging.h>
#include <optional>
#include <thread>

namespace Brenic {

namespace {
const char* const kCustomizationFile = "ReelsmithCustom.ini";
const char* const kOrganisation = "Brenic";
// The preset storage's message domain, until the preset storage itself provides it.
const char* const kPresetStorageMessageDomain = "presets";
// The heap grows by about 1.8 MiB from the first font to the window's first paint.
constexpr std::size_t kWindowHeapRoom = 2 * 1024 * 1024;

App::Application& Framework()
{
    App::Application* app = App::Application::Instance();
    if (!app)
        BOOST_THROW_EXCEPTION(Brenic::Exception("No application object"));
    return *app;
}

void ReportToTracker(const char* event, const std::string& description)
{
    // Only the event and the short text: the diagnostic details stay in the local log.
    if (auto tracker = Tracking::ApplicationTrackerFactory::GetApplicationTracker())
        tracker->ReportError(event, description);
}

void ShowConfigurationErrorBox()
{
    const QString text = QCoreApplication::translate("QTranslator", "Problems with loading the settings.") + "\n" +
                         QCoreApplication::translate("QTranslator", "Please reinstall the application.");
    App::AlertBox::Exec(1, QString(), text, QMessageBox::Ok, nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
}

// While another process holds watch-folder mode, a start in that mode ends with the message that
// it already runs, and any other start asks the running process to come forward with its files
// (ending with the same message); only a start that cannot reach it runs beside it.
bool HandOverToRunningWatchFolder(int argc, char** argv)
{
    if (!WatchFolder::WatchFolder::HeldByAnotherProcess())
        return false;
    const bool watchFolder = HasWatchFolderCommandLine(argc, argv);
    QStringList files;
    for (const QString& arg : GetAddFileListFromCommandLine(argc, argv))
        if (QFileInfo::exists(arg))
            files << QFileInfo(arg).absoluteFilePath();
    if (!watchFolder && !WatchFolder::WatchFolder::AskRunningToShow(files))
        return false;
    LOG(INFO) << "The watch folder runs in another process; this start hands over to it and ends";
    WatchFolder::WatchFolder::ShowAlreadyRunningDialog();
    return true;
}

// Steps 14 to 21 and the shutdown up to "Terminating...". The objects made here go in reverse order
// of creation, also when an exception leaves.
int RunMainWindow(ConverterApplication& app, const std::shared_ptr<Transcoder>& transcoder, int argc, char** argv,
                  const StartUpSteps& steps, App::FontConfigLoader& fonts)
{
    int exitCode = 0;
    // The first font is needed from here on: the hand-over's message, the palette's widget.
    fonts.TakeLoad();
    if (HandOverToRunningWatchFolder(argc, argv))
        return exitCode;
    // The heap's room for the window's making, mapped aside; given back once the window is painted.
    App::HeapPrefault heapPrefault(kWindowHeapRoom);
    {
        // The theme's colours go into the palette before any widget is polished under the style
        // sheet: a widget polished earlier keeps the palette it had then.
        auto palette = std::make_unique<Util::StyledPalette>(nullptr);
        MainForm mainForm(nullptr, Qt::WindowFlags());
        app.SetMainWindow(&mainForm);
        if (steps.mainWindowMade)
            steps.mainWindowMade(mainForm);
        auto mediator = std::make_unique<Mediator>(mainForm, transcoder);

        QStringList files = GetAddFileListFromCommandLine(argc, argv);
        const bool watchFolder = HasWatchFolderCommandLine(argc, argv);
        if (!files.isEmpty())
            mainForm.AddFiles(files);
        if (!app.IsStarted())
            app.Start();
        std::unique_ptr<App::BackingStorePrefault> storePrefault;
        if (watchFolder) {
            emit mainForm.EnableWatchFolder();
        } else {
            // The store the first paint draws into is made now, at the window's size, and its memory
            // mapped aside while the window is shown, instead of page by page under the paint.
            storePrefault = std::make_unique<App::BackingStorePrefault>(mainForm);
            mainForm.show();
        }
        App::AfterFirstPaint(mediator.get(), [&heapPrefault] { heapPrefault.Release(); });

        // The bus serves the siblings' requests, none of which the window needs to be drawn: the
        // program joins it once the window has been painted, so that the sockets' set-up and the
        // first connection stay off the way to the first paint. A sibling that waits for the program
        // to appear (one that launched it) sees it join then, and a message a sibling holds for a
        // member not on the bus yet reaches it once it has joined. The watch folder's mode paints
        // no window and joins at once.
        if (watchFolder)
            IPC::Controller::Instance();
        else
            App::AfterFirstPaint(mediator.get(), [] { IPC::Controller::Instance(); });
        struct IpcGuard {
            ~IpcGuard() { IPC::Controller::Destroy(); }
        } ipcGuard;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        if (steps.beforeEventLoop)
            steps.beforeEventLoop(mainForm);
        exitCode = steps.runEventLoop ? steps.runEventLoop() : QApplication::exec();
        // Leaving the scope: IPC singleton, the store's mapping thread, command-line files, Mediator,
        // main window, palette.
    }
    app.SetMainWindow(nullptr);
    LOG(INFO) << "Terminating...";
    return exitCode;
}

int RunConfigured(ConverterApplication& app, const std::shared_ptr<Transcoder>& transcoder,
                  Core::ScopedFunctionCall& corePair, Core::ScopedFunctionCall& openglPair, int argc, char** argv,
                  const StartUpSteps& steps, App::FontConfigLoader& fonts)
{
    try {
        try {
            LOG(INFO) << "Starting up...";
            auto customization = steps.makeCustomizationManager();
            app.SetCustomizationManager(customization);
            steps.initializeSettingsManagers(customization);
            steps.initializeLookAndFeelManager(customization);
            corePair.ScopeEnter();
            openglPair.ScopeEnter();
            if (app.IsQuitting())
                return EXIT_CONFIGURATION_ERROR;
            app.ClearApplicationTemporaryFiles(App::Application::DAYS_TO_FILE_EXPIRE);
        } catch (const Brenic::Exception& e) {
            LOG(ERROR) << "Configuration error, details: " << boost::diagnostic_information(e);
            fonts.TakeLoad();
            ShowConfigurationErrorBox();
            ReportToTracker("CONFIGURATION_ERROR", e.what());
            return EXIT_CONFIGURATION_ERROR;
        }
        return RunMainWindow(app, transcoder, argc, argv, steps, fonts);
    } catch (const Brenic::Exception& e) {
        ReportToTracker("MAIN_BRENIC_EXCEPTION", e.what());
        LOG(ERROR) << "A Brenic::Exception-based exception has been caught: " << boost::diagnostic_information(e);
    } catch (const std::exception& e) {
        ReportToTracker("MAIN_STD_EXCEPTION", e.what());
        LOG(ERROR) << "An std::exception-based exception has been caught: " << boost::diagnostic_information(e);
    } catch (...) {
        ReportToTracker("MAIN_UNKNOWN_EXCEPTION", "Unknown exception");
        LOG(ERROR) << "An unknown exception has been caught";
        LOG(INFO) << "Unknown exception details: "
                  << (boost::current_exception() ? boost::current_exception_diagnostic_information(true)
                                                 : std::string("<empty>"));
    }
    app.SetMainWindow(nullptr);
    LOG(INFO) << "Terminating...";
    // Not a success: the run ended on an error that nothing else handled.
    return EXIT_UNHANDLED_EXCEPTION;
}
} // namespace

namespace {
// The OpenGL check loads the display's GL driver, which takes tens of milliseconds; nothing needs
// its answer before the window is on screen (only the preview does), so it runs once the first
// window has been painted instead of on the way there. The driver is loaded and started on a thread
// of its own first, and the check follows on the GUI thread, which so finds it ready instead of
// being held while it loads.
class DeferredOpenglCheck : public QObject {
public:
    explicit DeferredOpenglCheck(QObject* parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_posted && event->type() == QEvent::Paint) {
            m_posted = true;
            QTimer::singleShot(0, this, [this] {
                qApp->removeEventFilter(this);
                App::BeginOpenglWarmUp(&App::WarmUpOpenglDriver, this, [this] {
                    CheckOpengl();
                    deleteLater();
                });
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_posted = false;
};

QPointer<DeferredOpenglCheck> g_pendingOpenglCheck;
} // namespace

void CheckOpengl()
{
    App::WaitForOpenglWarmUp();
    App::Application& app = Framework();
    const int status = App::InitializeOpengl(app.GetProductSettingsManager(), app.GetCustomizationManager(),
                                             app.GetLinksManager(), QApplication::activeWindow(), 0);
    Ogl::OglManager::GetInstance().Initialize(nullptr);
    if (status == App::OPENGL_SWITCH_REQUIRED) {
        App::OpenglSwitchHelper helper(QApplication::activeWindow());
        if (helper.applyRequiredSwitch([&app] { return app.TryToQuit(); }, 1, status))
            app.TryToRestart(1, QString());
    }
}

void InitializeOpengl()
{
    if (g_pendingOpenglCheck)
        return;
    g_pendingOpenglCheck = new DeferredOpenglCheck(qApp);
    qApp->installEventFilter(g_pendingOpenglCheck);
}

void DeinitializeOpengl()
{
    // A check that never ran (the program ended before its window was painted, or while the driver
    // was being loaded) is dropped; a load under way is waited for, as it uses the application.
    App::WaitForOpenglWarmUp();
    delete g_pendingOpenglCheck.data();
    Ogl::OglManager::GetInstance().Deinitialize();
}

namespace {

void StartCore()
{
    Core::CoreManager::Instance().Initialize(std::function<void()>(), Core::PluginManager());
    std::thread fonts([path = App::GetPathToFontConfigFile()] { ClientAPI::FontsSetup(path); });
    fonts.detach();
}

void SetCodecPolicies()
{
    Core::CoreManager& core = Core::CoreManager::Instance();
    core.SetDecoderPolicy(Proc::PolicyDefault::CreateDecoderPolicy());
    core.SetEncoderPolicy(Proc::PolicyDefault::CreateEncoderPolicy());
    core.SetMuxerPolicy(Proc::PolicyDefault::CreateMuxerPolicy());
    core.SetParserPolicy(Proc::PolicyDefault::CreateParserPolicy());

    if (auto settings = Framework().GetSettingsManager()) {
        App::CodecPolicyController::LoadFromSettings(core.GetDecoderPolicy(), App::CodecPolicyController::PREFIX_DECODER,
                                                     *settings);
        App::CodecPolicyController::LoadFromSettings(core.GetEncoderPolicy(), App::CodecPolicyController::PREFIX_ENCODER,
                                                     *settings);
    }
}

} // namespace

void InitializeCoreManager()
{
    LOG(INFO) << "Initializing the core...";
    StartCore();
    Core::CoreManager::Instance().WaitUntilInitialized();
    SetCodecPolicies();
}

void InitializeCoreManagerAfterFirstPaint()
{
    LOG(INFO) << "Initializing the core...";
    // The codec choices are the engine's and need no media library; the core's start (FFmpeg's log,
    // its codec lists) loads FFmpeg, which the window does not need to be drawn.
    SetCodecPolicies();
    App::AfterFirstPaint(qApp, [] { StartCore(); });
}

void InitializeSettingsManagers(std::shared_ptr<const App::ICustomizationManager> customization)
{
    App::Application& app = Framework();
    app.SetSettingsManager(std::make_shared<App::SettingsManager>(
        QString::fromLatin1(customization->GetApplicationSettingsName().c_str()), kOrganisation, false));
    const std::string productName = customization->GetProductSettingsName();
    if (!productName.empty())
        app.SetProductSettingsManager(
            std::make_shared<App::SettingsManager>(QString::fromLatin1(productName.c_str()), kOrganisation, false));
    app.SetMailSettingsManager(std::make_shared<App::SettingsManager>(
        QString::fromUtf8(App::ISettingsManager::NAME_EMAIL_SETTINGS.c_str()), kOrganisation, false));
}

void InitializeLookAndFeelManager(std::shared_ptr<App::ICustomizationManager> customization)
{
    App::Application& app = Framework();
    std::vector<std::string> translationDomains = {
        "qt",           "framework",  "widgets",  "qtutil",     "hotkeys",    "theme",         "presetdialog",
        "playwidgets",  "engine",     "updater",  "Clipwright", "exporter",   "sociallinks",   "feedback",
        "customization", "openglswitcher"};
    std::vector<std::string> messageDomains = {Core::CoreManager::MESSAGE_DOMAIN, kPresetStorageMessageDomain,
                                               "languages"};
    auto lookAndFeel = std::make_shared<App::LookAndFeelManager>(App::GetPathToResources(), "ThemeName",
                                                                 std::move(translationDomains), std::move(messageDomains),
                                                                 ThemeScopes::All());
    app.SetLookAndFeel(lookAndFeel);

    auto product = app.GetProductSettingsManager();
    const std::string locale = product ? product->GetString(App::ILookAndFeelManager::locale,
                                                            App::ILookAndFeelManager::localeUnknown)
                                       : App::ILookAndFeelManager::localeUnknown;
    lookAndFeel->Initialize(locale, App::ILookAndFeelManager::themeDark);
    customization->SetLocale(lookAndFeel->GetCurrentLocale());
    if (product)
        product->SetString(App::ILookAndFeelManager::locale, lookAndFeel->GetCurrentLocale());
    qApp->setStyleSheet(QString::fromLatin1(lookAndFeel->GetStyleSheet().c_str()));
}

void RemoveOldLogFiles(const QString& folder, int keep)
{
    // glog names them "<program>.<host>.<user>.log.<KIND>.<date>-<time>.<pid>", the date and time
    // written so that the names sort as the times; "<program>.<KIND>" is a link to the newest.
    const QDir dir(folder);
    std::map<QString, QStringList> byKind;
    const QFileInfoList files = dir.entryInfoList(QStringList{"*.log.*"}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo& file : files) {
        const QString name = file.fileName();
        const int at = name.indexOf(QLatin1String(".log."));
        const QString kind = name.mid(at + 5).section('.', 0, 0);
        if (!kind.isEmpty())
            byKind[name.left(at) + "." + kind] << name;
    }
    for (auto& entry : byKind) {
        QStringList& names = entry.second;
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
            // By the date and time part, then by the whole name.
            const QString ta = a.section('.', -2, -2), tb = b.section('.', -2, -2);
            return ta != tb ? ta < tb : a < b;
        });
        for (int i = 0; i + keep < names.size(); ++i)
            QFile::remove(dir.filePath(names[i]));
    }
}

QStringList GetAddFileListFromCommandLine(int argc, char** argv)
{
    // Nothing is filtered: the watch-folder key and words that look like options are handed on
    // too, and adding drops what is not a usable input.
    QStringList files;
    for (int i = 1; i < argc; ++i)
        if (argv[i])
            files << QString::fromUtf8(argv[i]);
    return files;
}

bool HasWatchFolderCommandLine(int argc, char** argv)
{
    const QString key = QString::fromStdString(Settings::WatchFolderCommandLineKey);
    QCommandLineParser parser;
    const QCommandLineOption watchFolder(key.startsWith(QLatin1String("--")) ? key.mid(2) : key);
    parser.addOption(watchFolder);
    // Inputs and words the parser does not know are not errors here: they are files to add.
    parser.parse(QStringList(QStringLiteral("reelsmith")) + GetAddFileListFromCommandLine(argc, argv));
    if (!parser.isSet(watchFolder))
        return false;
    // The parser also takes "--watch-folder=..."; only the key itself, byte for byte, starts the mode.
    for (int i = 1; i < argc; ++i)
        if (argv[i] && Settings::WatchFolderCommandLineKey == argv[i])
            return true;
    return false;
}

StartUpSteps StartUpSteps::Default()
{
    StartUpSteps s;
    s.checkRunnedInstaller = &App::Application::CheckRunnedInstaller;
    s.loadFontConfiguration = &App::LoadFontConfiguration;
    s.prepareFontDatabase = &App::PrepareFontDatabase;
    s.makeCustomizationManager = [] { return std::make_shared<App::CustomizationManager>(kCustomizationFile); };
    s.initializeSettingsManagers = &InitializeSettingsManagers;
    s.initializeLookAndFeelManager = &InitializeLookAndFeelManager;
    s.initializeCore = &InitializeCoreManagerAfterFirstPaint;
    s.uninitializeCore = [] { Core::CoreManager::Instance().Uninitialize(); };
    s.initializeOpengl = &InitializeOpengl;
    s.deinitializeOpengl = &DeinitializeOpengl;
    s.runEventLoop = [] { return QApplication::exec(); };
    return s;
}

int RunApplication(int& argc, char** argv, const StartUpSteps& steps, App::FontConfigLoader* begunFonts)
{
    if (steps.checkRunnedInstaller && steps.checkRunnedInstaller())
        return 0;
    // Runs beside the GUI thread's start up to its first font (RunMainWindow, the error box).
    std::optional<App::FontConfigLoader> ownFonts;
    App::FontConfigLoader& fonts = begunFonts ? *begunFonts : ownFonts.emplace(steps.loadFontConfiguration);
    CrashlyticsTracker::Initialize();
    Core::AutoreleasePool pool;
    (void)pool;
    std::signal(SIGPIPE, SIG_IGN);
    Core::StackDebugInfo::Descr mainDescr(__FILE__, "main");
    App::HighDpiFix();
    App::UseDesktopOpenGL();
    App::DrawWidgetsWithoutOpenGL();

    auto transcoder = std::make_shared<Transcoder>();
    // Removes the unfinished outputs and job folders that an earlier run, killed while converting, left.
    transcoder->UseConversionJournal(Core::AppLocations::GetLocations().dataDirectory / ioPath("conversion-journal"));
    int exitCode = 0;
    {
        ConverterApplication app(argc, argv, transcoder);
        // The presets need no setting, translation or font. The font loader's thread reads them once
        // it has prepared the fonts, while this thread reads the settings and the translations and
        // makes the window, whose presets controller takes the read (or does it, when the thread has
        // not begun it). Without that thread they are read here. Their folders are looked up here,
        // on this thread: Qt keeps the application's own path unguarded.
        PresetsController::ReadAhead presets(PresetsController::Locations::Default(),
                                             PresetsController::ReadAhead::LeftAside());
        if (fonts.Began()) {
            fonts.ApplicationMade([prepare = steps.prepareFontDatabase, read = presets.Aside()] {
                if (prepare)
                    prepare();
                read();
            });
        } else {
            fonts.ApplicationMade(steps.prepareFontDatabase);
            presets.Aside()();
        }
        auto openglPair = std::make_shared<Core::ScopedFunctionCall>(steps.initializeOpengl, steps.deinitializeOpengl, false);
        auto corePair = std::make_shared<Core::ScopedFunctionCall>(steps.initializeCore, steps.uninitializeCore, false);
        exitCode = RunConfigured(app, transcoder, *corePair, *openglPair, argc, argv, steps, fonts);
        // The application object releases the font configuration as it goes.
        fonts.Wait();
        // The core stops before the OpenGL context manager.
        corePair.reset();
        openglPair.reset();
    }
    transcoder.reset();
    return exitCode;
}

} // namespace Brenic
