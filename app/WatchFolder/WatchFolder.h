// The watch-folder mode as the window meets it: on while this process holds the watch folder's
// cross-process lock. It reads the watch folder's settings, drives the widget-free engine
// (WatchFolderEngine), relays the engine's requests to the main window and answers the tray, the
// file manager and the alerts. A later start of the program reaches it through its door.
#pragma once

#include "WatchFolderCore/WatchFolderEngine.h"
#include "engine/ITranscoderModelEvent.h"
#include "presets/PresetStorage.h"

#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class QListWidgetItem;
class QWidget;

namespace Brenic {

class TranscoderModel;
class WatchFolderSettingsDialog;

namespace WatchFolder {

class WatchFolderInstance;

// The name of the cross-process lock every instance of the program shares.
inline const std::string WatchFolderMutex = "{ec384fbc-4034-499f-adc6-6b15ccb2d0c8}";

// Registered with the engine's model; the events go on to the engine, which handles them on the
// GUI thread.
class WatchFolder : public QObject, public virtual ITranscoderModelEvent {
    Q_OBJECT
public:
    // The user log's levels.
    static inline const QString LogInfo = QStringLiteral("Info");
    static inline const QString LogPositive = QStringLiteral("Success");
    static inline const QString LogNegative = QStringLiteral("Error");

    // The one watch folder of the process, made on first use.
    static WatchFolder& GetInstance();
    ~WatchFolder() override;

    // Whether no other process runs the watch folder (its lock can be taken).
    bool IsWatchFolderAvailable() const;
    // Whether a folder to watch is set.
    bool IsWatchFolderConfigured() const;
    bool IsEnabled() const { return m_lock != nullptr; }
    QString GetWatchedFolder() const;
    // The user log: "Log.txt" in the application's data folder.
    static QString GetLogFilename();
    WatchFolderEngine& Engine() { return *m_engine; }
    // The engine's model the watch folder hands its files to (null before Initialize).
    TranscoderModel* Model() const { return m_model; }
    // The settings dialog, made at the first call with the main window as parent.
    WatchFolderSettingsDialog* SettingsDialog();

    // Turns the mode on or off; turning it on fails with "Watch Folder is already running" while
    // another process holds the lock. Announces the resulting state unless nothing changed.
    void Enable(bool enable);
    // Connects the main window's watch-folder signals and slots (by name, as the main window lives
    // in a room above this one).
    void Initialize(QObject* mainWindow);
    // The same, keeping the engine's model and the preset store the conversions use, and reading
    // the watch folder's settings.
    void Initialize(QObject* mainWindow, TranscoderModel* model, SP<ClientAPI::PresetStorage> presetStorage);
    // Reads the folder and the post-action choices from the settings store.
    void InitSettings();

    // The alert a refused start shows, captioned with the product's title.
    static void ShowAlreadyRunningDialog();
    // Whether another process holds watch-folder mode now.
    static bool HeldByAnotherProcess();
    // Asks the process that holds watch-folder mode to come forward with the files.
    static bool AskRunningToShow(const QStringList& files);

    // The lock file's path; tests point it elsewhere. An empty path restores the default.
    static void SetLockFilePath(const QString& path);
    static QString LockFilePath();

    void OnModelStatusChanged(unsigned status) override { m_engine->OnModelStatusChanged(status); }
    void OnItemAdded(const std::string& uid) override { m_engine->OnItemAdded(uid); }
    void OnItemChanged(const std::string& uid) override { m_engine->OnItemChanged(uid); }
    void OnItemRemoved(const std::string& uid) override { m_engine->OnItemRemoved(uid); }
    void OnTranscodingTaskComplete(const std::string& uid) override { m_engine->OnTranscodingTaskComplete(uid); }

signals:
    void WatchFolderEnabled(bool enabled);
    void ConvertFile(const QString& path);
    // A finished item leaves the list.
    void RemoveFile(const std::string& uid);
    void StartConvertation();
    void ShowTrayMessage(const QString& title, const QString& text);
    // A line was written to the user log (counted as unread by then).
    void LogUpdated();
    // A later start asked this process to come forward.
    void ShowRequested(const QStringList& files);
    // The settings dialog has just been made, at its first use; it is still hidden.
    void SettingsDialogBuilt(QWidget* dialog);

public slots:
    void SetWatchFolder(const QString& path);
    void OnSaveLog(const QString& path);
    void OnClearLog();
    // Runs the settings dialog (while no other process runs the watch folder, whose lock is held
    // meanwhile); when it was accepted, the stored choices are read and the mode is turned on.
    void ShowSettingsDialog();
    // Shows the user log's viewer modally.
    void ShowLogDialog();
    void OnEnableWatchFolder();
    void OnMainFormRestored();
    void OnOpenWatchFolder();
    void OnTrayMessageClicked();
    void OnFailedToMoveFile();

private slots:
    void OnCurrentPresetChanged(QListWidgetItem* item);
    void OnLogLineWritten();

private:
    WatchFolder();
    // Ends the mode without announcing it (the program is ending).
    void Shutdown();
    void MakeSettingsDialog(QWidget* parent);

    std::unique_ptr<WatchFolderEngine> m_engine;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<WatchFolderInstance> m_door;
    TranscoderModel* m_model = nullptr;
    SP<ClientAPI::PresetStorage> m_presetStorage;
    QPointer<QObject> m_mainWindow;
    QPointer<WatchFolderSettingsDialog> m_settingsDialog;
    // A copy of the main window's current preset entry.
    std::unique_ptr<QListWidgetItem> m_currentPreset;
    // The unread log lines are counted once a main window or a dialog is there.
    bool m_countsLogLines = false;
};

} // namespace WatchFolder
} // namespace Brenic
