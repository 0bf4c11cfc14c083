// Start-up and shutdown of the application: the framework steps, the command line, and the body of
// main with its fixed order and exit codes.
#pragma once

#include <QStringList>
#include <functional>
#include <memory>

namespace Brenic {

namespace App {
class FontConfigLoader;
class ICustomizationManager;
}
class MainForm;

// The OpenGL check and the shared context: InitializeOpengl arranges for CheckOpengl to run once the
// first window has been painted; DeinitializeOpengl drops a check not yet run and the context.
void InitializeOpengl();
void CheckOpengl();
void DeinitializeOpengl();
void InitializeCoreManager();
// The same, with the core brought up after the first window has been painted (the program's start).
void InitializeCoreManagerAfterFirstPaint();
void InitializeSettingsManagers(std::shared_ptr<const App::ICustomizationManager> customization);
void InitializeLookAndFeelManager(std::shared_ptr<App::ICustomizationManager> customization);
// Every argument after the program name, decoded as UTF-8.
QStringList GetAddFileListFromCommandLine(int argc, char** argv);
// True when an argument after the program name equals the watch-folder key exactly.
bool HasWatchFolderCommandLine(int argc, char** argv);

// The log files of the runs before: of each kind (INFO, WARNING, ERROR, ...) the newest `keep` stay,
// the older ones are removed, so that a new set of files at every start does not pile up.
void RemoveOldLogFiles(const QString& folder, int keep);

// The steps RunApplication takes from the framework; tests replace some of them.
struct StartUpSteps {
    std::function<bool()> checkRunnedInstaller;
    // Loads the font configuration, on a thread of its own from the top of the start until the GUI
    // thread's first font (nothing aside when empty), when RunApplication is handed no load begun
    // before it.
    std::function<void()> loadFontConfiguration;
    // Prepares Qt's font database on the same thread once the application object exists, beside the
    // GUI thread's start up to its first font (nothing when empty).
    std::function<void()> prepareFontDatabase;
    std::function<std::shared_ptr<App::ICustomizationManager>()> makeCustomizationManager;
    std::function<void(std::shared_ptr<const App::ICustomizationManager>)> initializeSettingsManagers;
    std::function<void(std::shared_ptr<App::ICustomizationManager>)> initializeLookAndFeelManager;
    std::function<void()> initializeCore;
    std::function<void()> uninitializeCore;
    std::function<void()> initializeOpengl;
    std::function<void()> deinitializeOpengl;
    // Runs right after the main window was made (nothing by default).
    std::function<void(MainForm&)> mainWindowMade;
    // Runs right before the event loop, with the main window (nothing by default).
    std::function<void(MainForm&)> beforeEventLoop;
    std::function<int()> runEventLoop;

    static StartUpSteps Default();
};

// Exit codes besides the event loop's own.
constexpr int EXIT_CONFIGURATION_ERROR = -1;
constexpr int EXIT_UNHANDLED_EXCEPTION = 1;

// The body of main: start-up, event loop, shutdown. Returns the exit code. `fonts` is the font
// configuration's load when the caller has begun it already (the program begins it before main);
// without one, RunApplication begins its own with steps.loadFontConfiguration. Either way the GUI
// thread takes the load before its first font, hands it the application object once that is made,
// and waits for it before the application object goes.
int RunApplication(int& argc, char** argv, const StartUpSteps& steps, App::FontConfigLoader* fonts = nullptr);

} // namespace Brenic
