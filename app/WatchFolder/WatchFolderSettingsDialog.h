// The watch-folder settings dialog: the folder to watch, the preset new files are converted with
// (the main window's current one, shown only), what happens to each original after its conversion,
// start at login, tray notifications, and the user log's viewer. "Start Watching" validates the
// folder, stores the choices and registers or removes the login item. One dialog lives as long as
// the main window; it also shows how many log lines were written since the viewer was last opened.
#pragma once

#include "Application/IWidgetProvider.h"
#include "core/RefCount.h"

#include <QDialog>
#include <QPointer>

class QAction;
class QListWidgetItem;
class Ui_WatchFolderSettingsDialog;
class WatchFolderDirectoryMediator;

namespace Brenic {

namespace ClientAPI {
class PresetStorage;
}
namespace WatchFolder {
class WatchFolder;
}

class WatchFolderSettingsDialog : public QDialog, public virtual IWidgetProvider {
    Q_OBJECT
public:
    // The login item's id.
    static inline const QString AutoStartId = QStringLiteral("Brenic Watch Folder");

    explicit WatchFolderSettingsDialog(QWidget* parent);
    ~WatchFolderSettingsDialog() override;

    // Makes the folder chooser and connects the watch folder and the main window (by name, as the
    // main window lives in a room above; it may be null).
    void Initialize(SP<ClientAPI::PresetStorage> presetStorage, WatchFolder::WatchFolder* watchFolder,
                    QObject* mainWindow);

    void RetranslateUi();
    // "View Log", or "View Log (N)" while N lines were written since the viewer was last opened.
    void UpdateViewLogText();
    // Registers or removes the login item that starts the program in watch-folder mode.
    void AddToStartup(bool wanted);

    QComboBox* GetDestinationComboBox() const override;
    void ShowErrorBox(const QString& caption, const QString& message) const override;

    WatchFolderDirectoryMediator* FolderMediator() const { return m_folderMediator; }
    QAction* OpenWatchedFolderAction() const { return m_openAction; }

signals:
    // The user chose "Open watched folder".
    void OpenWatchFolder();

public slots:
    void OnPresetItemChanged(QListWidgetItem* item);
    // Start Watching: closes the dialog only when the folder is usable and the choices are stored.
    void Apply();
    // Puts back the login item and the notification choice of the time the dialog was shown.
    void Cancel();
    void OnLogUpdated();
    void OnShowLogDialog();
    // Closing by the window button or Escape undoes the same as Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Restore();

    Ui_WatchFolderSettingsDialog* m_ui;
    WatchFolderDirectoryMediator* m_folderMediator = nullptr;
    WatchFolder::WatchFolder* m_watchFolder = nullptr;
    QAction* m_openAction = nullptr;
    bool m_firstUse = true;
    bool m_autoStartAtShow = false;
    bool m_notificationsAtShow = true;
    QPointer<QObject> m_mainWindow;
};

} // namespace Brenic
