// The watch-folder mode: on while this process holds the watch folder's cross-process lock. The
// main window hides in the tray while the mode is on and ends it when it is shown again.
#pragma once

#include "engine/ITranscoderModelEvent.h"
#include "presets/PresetStorage.h"

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

namespace Brenic {

class TranscoderModel;

namespace WatchFolder {

// Registered with the engine's model (its events arrive on engine threads).
class WatchFolder : public QObject, public virtual ITranscoderModelEvent {
    Q_OBJECT
public:
    // The one watch folder of the process, made on first use.
    static WatchFolder& GetInstance();

    // Whether no other process runs the watch folder (its lock can be taken).
    bool IsWatchFolderAvailable() const;
    // Whether a folder to watch is set.
    bool IsWatchFolderConfigured() const;
    bool IsEnabled() const { return m_lock != nullptr; }
    QString GetWatchedFolder() const;

    // Turns the mode on or off; turning it on fails with a message while another process holds the
    // lock. Announces the resulting state unless nothing changed.
    void Enable(bool enable);
    // Connects the main window's watch-folder signals and slots (by name, as the main window lives
    // in a room above this one).
    void Initialize(QObject* mainWindow);
    // The same, keeping the engine's model and the preset store the conversions use.
    void Initialize(QObject* mainWindow, TranscoderModel* model, SP<ClientAPI::PresetStorage> presetStorage);

    // The lock file's path; tests point it elsewhere. An empty path restores the default.
    static void SetLockFilePath(const QString& path);

signals:
    void WatchFolderEnabled(bool enabled);
    void StartConvertation();
    void ConvertFile(const QString& path);
    // A finished item leaves the list.
    void RemoveFile(const std::string& uid);
    void ShowTrayMessage(const QString& title, const QString& text);

public slots:
    // Asks for the folder to watch (while no other process runs the watch folder); a chosen folder
    // is stored and the mode is turned on.
    void ShowSettingsDialog();
    void OnEnableWatchFolder();
    void OnMainFormRestored();
    void OnOpenWatchFolder();
    void OnTrayMessageClicked();

private:
    WatchFolder() = default;
    static QString LockFilePath();

    std::unique_ptr<QLockFile> m_lock;
    TranscoderModel* m_model = nullptr;
    SP<ClientAPI::PresetStorage> m_presetStorage;
};

} // namespace WatchFolder
} // namespace Brenic
