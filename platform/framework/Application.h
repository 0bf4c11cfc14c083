// The framework's QApplication: holds the settings stores, the customization, look-and-feel and
// links managers and the main window, and handles starting, quitting and restarting.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

namespace Brenic {

// Link keys; the application defines the enumerators.
enum URLKeys : int;

namespace App {

class ISettingsManager;
class ICustomizationManager;
class ILookAndFeelManager;
class ILinksManager;
class TerminationSignalHandler;

class Application : public QApplication {
    Q_OBJECT
public:
    static const int DAYS_TO_FILE_EXPIRE;

    Application(int& argc, char** argv);
    ~Application() override;

    // The running application object, or null.
    static Application* Instance();
    // Whether an installer of the product runs (there is none on this platform).
    static bool CheckRunnedInstaller();

    std::shared_ptr<ISettingsManager> GetSettingsManager() const { return m_settings; }
    std::shared_ptr<ISettingsManager> GetProductSettingsManager() const { return m_productSettings; }
    std::shared_ptr<ISettingsManager> GetMailSettingsManager() const { return m_mailSettings; }
    std::shared_ptr<ICustomizationManager> GetCustomizationManager() const { return m_customization; }
    std::shared_ptr<ILookAndFeelManager> GetLookAndFeel() const { return m_lookAndFeel; }
    std::shared_ptr<ILinksManager> GetLinksManager() const { return m_links; }

    // The product store also decides whether the usage tracker may record.
    void SetSettingsManager(std::shared_ptr<ISettingsManager> settings);
    void SetProductSettingsManager(std::shared_ptr<ISettingsManager> settings);
    void SetMailSettingsManager(std::shared_ptr<ISettingsManager> settings);
    void SetCustomizationManager(std::shared_ptr<ICustomizationManager> customization);
    void SetLookAndFeel(std::shared_ptr<ILookAndFeelManager> lookAndFeel);

    void SetMainWindow(QWidget* window);
    // The parent of dialogs; null once the window is gone.
    QWidget* GetMainWindow() const { return m_mainWindow.data(); }

    bool IsQuitting() const { return m_quitting; }
    // The quit was asked by a termination signal (the session ends, or the program was told to stop).
    bool IsEndingOnSignal() const { return m_endingOnSignal; }
    bool IsStarted() const { return m_started; }
    bool TryToQuit();
    bool HasUnreportedCrash() const;
    // This run's session id, and those of the earlier runs that crashed (oldest first).
    std::string SessionId() const;
    std::vector<std::string> GetCrashedSessions() const;
    // LAUNCH_FIRST on the first start with these settings, else LAUNCH_AGAIN (read before Start()).
    enum LaunchType { LAUNCH_FIRST = 1, LAUNCH_AGAIN = 2 };
    int GetLaunchType() const;
    // The product's name and version as the About box shows them ("Reelsmith 1.0.0").
    QString GetFullApplicationName() const;
    // Removes files older than the given number of days from the application's own temporary folder.
    void ClearApplicationTemporaryFiles(int days) const;

signals:
    void AutoUpdateCheckRequested();

public slots:
    virtual bool CheckFirstLaunch() const;
    virtual void Start();
    virtual void OnStart();
    // Starts a new instance with the given extra arguments and quits this one.
    virtual bool TryToRestart(int mode, const QString& arguments);
    virtual bool TryToQuitImpl();
    virtual QString GetUrl(Brenic::URLKeys key) const;

private:
    void ConfigureTracker();

    std::shared_ptr<ISettingsManager> m_settings;
    std::shared_ptr<ISettingsManager> m_productSettings;
    std::shared_ptr<ISettingsManager> m_mailSettings;
    std::shared_ptr<ICustomizationManager> m_customization;
    std::shared_ptr<ILookAndFeelManager> m_lookAndFeel;
    std::shared_ptr<ILinksManager> m_links;
    QPointer<QWidget> m_mainWindow;
    TerminationSignalHandler* m_signals = nullptr;
    bool m_quitting = false;
    bool m_endingOnSignal = false;
    bool m_started = false;
};

} // namespace App
} // namespace Brenic
