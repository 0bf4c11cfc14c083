// The main window: a passive view that builds its form, menus, timers, tray icon and dialogs and
// reports the user's commands as signals; the mediators connect it to the engine. Its concerns
// live in separate files: MainForm.cpp (form, construction, accessors, window events),
// MainFormAddMedia.cpp, MainFormMenus.cpp, MainFormConvertControls.cpp, MainFormWindowState.cpp.
#pragma once

#include "Application/Constants.h"
#include "Application/IWidgetProvider.h"
#include "Application/StdMetaTypes.h"
#include "core/RefCount.h"
#include "core/ioPath.h"
#include "engine/TranscodingProgress.h"
#include "widgets/DragDropEventFilter.h"
#include "widgets/IDragDropEventFilterObserver.h"

#include <functional>
#include <QColor>
#include <QList>
#include <QMainWindow>
#include <QMetaType>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QPoint>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

class DragDropListView;
class QComboBox;
class QListWidgetItem;
class QMenu;
class Ui_MainFormClass;
class Ui_MainFormConversionPage;

#ifndef REELSMITH_PATH_METATYPES
#define REELSMITH_PATH_METATYPES
Q_DECLARE_METATYPE(Brenic::ioPath)
Q_DECLARE_METATYPE(Brenic::PathList)
#endif
Q_DECLARE_METATYPE(Brenic::Progress)

namespace Brenic {

namespace App {
class ISettingsManager;
class ICustomizationManager;
class LookAndFeelHandler;
}
namespace ClientAPI {
class PresetStorage;
}
namespace Core {
class DomainLocalizationManager;
}
class MediaPathCollector;
class MinimizePanelButton;
class OutputPathEditor;
class OutputSizeSlider;
class PlayerWidget;
class PresetsWidget;
class SettingsDialog;
class Transcoder;
class TranscoderModelGuiErrorReporter;

class MainForm : public QMainWindow, public virtual Gui::IDragDropEventFilterObserver, public virtual IWidgetProvider {
    Q_OBJECT
    // The application object's "linkStyle" property, which styles the links of messages.
    Q_PROPERTY(QString linkStyle READ GetLinkStyle WRITE SetLinkStyle)
    Q_PROPERTY(QString platform READ GetPlatform)
    // "appstore" for the store edition, otherwise empty.
    Q_PROPERTY(QString target READ GetTarget)
    // The Light colour of the application palette.
    Q_PROPERTY(QColor paletteLight READ GetPaletteLight WRITE SetPaletteLight)

public:
    explicit MainForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainForm() override;

    // The form's objects the mediators work on; they live as long as the window.
    PresetsWidget* GetPresetsWidget() const;
    DragDropListView* GetListView() const;
    QMenu* GetLocaleMenu() const { return m_localesMenu; }
    // The language menu's handler, refreshed after a language change (set by the top mediator).
    void SetLookAndFeelHandler(App::LookAndFeelHandler* handler) { m_lookAndFeelHandler = handler; }
    QComboBox* GetDestinationComboBox() const override;
    // The preview player's window; the window never shows it itself. It is built at the first
    // call (the main window's first paint does not wait for it), and PlayerWidgetBuilt is emitted
    // before the call returns, so that its users have joined it by the time the caller has it.
    std::shared_ptr<PlayerWidget> GetPlayerWidget();
    // Whether the preview player's window has been built; builds nothing.
    bool HasPlayerWidget() const { return m_playerWidget != nullptr; }
    QAction* GetQuitAction() const;
    // Whether the desktop has a system tray (QSystemTrayIcon::isSystemTrayAvailable); tests give
    // their own answer, an empty function restores the desktop's.
    static bool IsSystemTrayAvailable();
    static void SetSystemTrayAvailability(std::function<bool()> available);

    QString GetLinkStyle() const;
    void SetLinkStyle(const QString& style);
    QString GetPlatform() const { return m_platform; }
    QString GetTarget() const { return m_target; }
    QColor GetPaletteLight() const;
    void SetPaletteLight(const QColor& color);

    // --- Adding media (MainFormAddMedia.cpp)
    // Adds files and folders: folders and long lists of files are collected on a worker thread
    // (the window stays responsive; a short list of files is announced before this returns), "VIDEO_TS" folders and the folders of dropped .vob/.ifo files
    // become DVDs, files are kept whatever their type, anything else is dropped. Announces the DVDs
    // (AddDVD) before the files (AddListItems, or AddItem for one). Requests are announced in the
    // order they were made; one made while another is being worked on waits for it. Throws
    // std::logic_error for an empty list.
    void AddFiles(const QStringList& files);
    // Files dragged onto the list or the empty page: every drag is accepted; the paths of one
    // drop (and of further drops before the event loop runs again) are added together.
    bool HandleFileDrag(const std::string& path) override;
    bool HandleFileDrop(const std::string& path) override;
    // One dialog filter entry of a format group: its name and its patterns.
    QString GetGroupExtFilter(const std::string& group) const;
    // The whole dialog filter: all media of the groups, each group, all files.
    QString GetExtFilterForDialog(const std::vector<std::string>& groups) const;
    // The group's extensions as name patterns ("*.mp4").
    QStringList GetGroupFilterAsList(const std::string& group) const;
    // Announces a DVD folder (its VIDEO_TS folder or the folder above it); nothing for an empty text.
    void OnAddDVD(const QString& folder);
    // Fills the DVD submenu: the mounted DVDs, the DVD folder used last, "Load DVD Folder".
    void AddDVDMenu(QMenu* menu);

    // --- Conversion controls (MainFormConvertControls.cpp)
    void Initialize(std::shared_ptr<Transcoder> transcoder, SP<ClientAPI::PresetStorage> presetStorage);
    void InstallExportWidgets(const QList<QWidget*>& widgets);
    void DetectDevices(bool detectAnyway);
    void ResetProgressControls();
    void UpdateSystrayIcon(int percent);

    // --- Window state, tray and quitting (MainFormWindowState.cpp)
    void RestoreGeometry();
    void SaveGeometry();
    // Where the window opens when no geometry is stored: most of the screen's free area, centred,
    // never below the window's minimum size.
    static QRect FirstWindowGeometry(const QRect& available, const QSize& minimum);
    void ShowContactSupportOnCrash();
    bool CanQuit();
    void Warning();

    // --- Menus (MainFormMenus.cpp)
    void InitMenu();
    void InitSettingsMenu();
    void InitTrayMenu();
    // Adds the "When complete" choices to the menu, the application's current mode checked.
    void AddAfterConversionMenu(QMenu* menu);
    // The uid of the first selected item; empty without a selection or on the joined output's row.
    std::string GetFirstSelectedFile() const;
    // The context menu of the list or the empty page for a request at pos (in source's
    // coordinates), with its global position; null where the source gets no menu.
    std::unique_ptr<QMenu> BuildContextMenu(QWidget* source, const QPoint& pos, QPoint* globalPos);

public slots:
    // Shows the chosen preset's name (the item is read at once; it is not kept).
    void SetCurrentPreset(QListWidgetItem* item);
    // Enables Convert (when the engine can start) and Watch Folder, unless a run is in progress.
    void SetPresetChosen();
    void OnJoin(bool join);
    // Starts the selection-status timer unless it runs.
    void KickSelectionStatusTimer();
    // Stops the remaining-time timer at the end of a run.
    void StopRamainingTimer();

    // Adding media
    void AddFile(const QString& path);
    void OnAddVideoClicked();
    void OnAddAudioClicked();
    void OnAddImageClicked();
    void OnAddFolderClicked();
    void OnAddDVDClicked();

    // Menus
    // A modal error box over the window with an OK button; the caption is not shown.
    void ShowErrorBox(const QString& caption, const QString& message) const override;
    void OnFileInfoClickedInMenu();
    void OnStartPlayback();

    // Conversion controls
    void OnConvertStartClicked();
    void OnConvertStopClicked();
    void OnConvertPauseClicked();
    void OnConvertResumeClicked();
    void OnTranscoderModelStatusChanged(uint status);
    void OnTotalProgressChanged(const Brenic::Progress& progress);
    void OnAllTranscodingCompleted(bool isSuccess, const Brenic::PathList& convertedItems);
    void UpdateRemainingTime();
    void OnEffectListRequested(const std::string& itemUid, const QPersistentModelIndex& index);
    void OnOutputSizeSliderRequested(const std::string& itemUid, QWidget* requester);
    void OnOutputPathEditorRequested(const std::string& itemUid, QWidget* requester);
    void OnDestinationDirectoryChanged(const QString& path, bool destinationTheSameAsInput);
    void OnShowPreferencesDialog();
    // The Preferences dialog, made at the first call.
    SettingsDialog* PreferencesDialog();
    void OnUpdateJoinState(bool joinPossible);

    // Window state, tray and quitting
    bool OnQuit();
    void OnMinimizeToTray();
    void RestoreFromTray();
    void OnTrayiconActivated(QSystemTrayIcon::ActivationReason reason);
    void OnWatchFolderEnabled(bool enabled);
    void ShowTrayMessage(const QString& title, const QString& text);
    void OnFailToMoveFile();
    // A later start of the program asked this one to come forward (with the files it was given).
    void OnShowRequested(const QStringList& files);

signals:
    void ItemClicked(QModelIndex index);
    void CheckForUpdatesRequested();
    // The user asks to switch the OpenGL implementation (true: the software one).
    void NeedToTrackOpenGLChange(bool software);
    void AllTranscodingCompleted(bool isSuccess, const Brenic::PathList& lstPathConvertedItems);
    void AllTranscodingAborted(const Brenic::PathList& lstPathConvertedItems);
    void TranscodingTaskComplete(const std::string& itemUid);
    void NotifyOnQuit();
    void WhenCompleteModeChanged(Brenic::WhenCompleteMode mode);
    void RestoredFromTray();
    void WatchFolderSettingsClicked();
    void EnableWatchFolder();
    void FileInfoClickedInMenu(std::string itemUid);
    void OnCurrentPresetChanged(QListWidgetItem* item);
    void ConfigurePresetClicked();
    void NeedToDetectDevice(bool detectAnyway);
    void FirstShow();
    void BlockInterfaceSignal(bool block);
    void ConvertStartClicked();
    void ConvertStopClicked();
    void ConvertPauseClicked();
    void ConvertResumeClicked();
    void DestinationBrowseClicked();
    // Declared for the output-folder chooser's open command; no control emits it.
    void DestinationOpenClicked();
    void WidgetModelItemEffectListRequested(std::string itemUid);
    void WidgetModelItemAboutToRemove(std::string itemUid);
    void ShowPlayer();
    void ShowEditor();
    void OpenAudioEditor();
    void PausePlayback();
    void SettingsChanged();
    void TrayMessageClicked();
    void OpenWatchFolder();
    void AddListItems(Brenic::PathList paths);
    void AddItem(Brenic::ioPath path);
    void AddDVD(Brenic::ioPath path);
    void JoinToggled(bool join);
    void DuplicateRowsTriggered();
    void RemoveSelectedFilesClicked();
    void RemoveAllFilesClicked();
    // The preview player's window has just been built (once per main window).
    void PlayerWidgetBuilt();
    // A popup, dialog or page of the main window has just been built, at its first use; it is still hidden.
    void PopupBuilt(QWidget* popup);

public:
    // The first show polishes the window and its widgets without its menus, which are polished
    // when they are first shown.
    void setVisible(bool visible) override;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void InitAddMediaMenu();
    void OnFilesDropped();
    void OnItemClicked(const QModelIndex& index);
    // Menus
    void PrepareMenuToShow();
    void OnShowContextMenu(const QPoint& pos);
    void OnActivateRenameItem();
    void OnAbout();
    void OnHelpTopics();
    void OnFAQ();
    void OnContactSupport();
    void OnBrenicForum();
    void OnGetMore();

private:
    void UpdateWindowTitle();
    // Window state: shows the tray icon, with the window's icon until the progress picture comes.
    void ShowTrayIcon();
    // Window state: the tray icon, made at the first call with its menu and connections. Making it
    // asks the desktop (the session bus) which kind of tray it has, which the start need not wait for.
    QSystemTrayIcon& TrayIcon();
    // Whether the tray icon is shown; makes none.
    bool IsTrayIconShown() const { return m_trayIcon && m_trayIcon->isVisible(); }
    // Hides the tray icon in the event loop's next turn, where one is shown.
    void HideTrayIconLater();
    // Hides the window where a tray can bring it back; elsewhere the window is minimised instead,
    // so that it can always be reached.
    void HideToTray();
    // Watch-folder mode: hidden in the tray where one exists, otherwise shown.
    void StayForWatchFolder();
    void ShowWatchFolderBanner(bool show);
    // Menus: opens a link of the customization in the desktop's browser.
    void OpenLink(int key) const;
    // Menus: the three "When complete" items of a set, in the order do nothing, shut down, hibernate.
    void ConnectAfterConversionSet(QAction* doNothing, QAction* shutDown, QAction* hibernate);
    // Adding media: runs the waiting add requests, one at a time.
    void AddPendingFiles();
    void AnnounceCollected(const QStringList& dvdFolders, const PathList& paths);
    // The open-files dialog of the groups, started in the folder under folderKey.
    void OpenMediaFiles(const std::vector<std::string>& groups, const std::string& selectedGroup,
                        const std::string& folderKey, const QString& defaultFolder);
    QString LastFolder(const std::string& key, const QString& defaultFolder) const;
    void RememberFolder(const std::string& key, const QString& folder);

    // The bottom stack's conversion page (progress, stop, pause, resume, minimise to tray), built
    // at its first use: the window starts on the idle page, and its first paint does not wait for it.
    Ui_MainFormConversionPage& ConversionPage();

    std::unique_ptr<Ui_MainFormClass> m_ui;
    std::unique_ptr<Ui_MainFormConversionPage> m_conversionUi;
    QWidget* m_conversionPage = nullptr;
    // The chosen preset's name, for a conversion page built after the choice.
    QString m_presetName;
    // Whether an engine status has been applied (it sets whether Stop is enabled).
    bool m_statusApplied = false;
    QTimer m_selectionStatusTimer;
    QTimer m_remainingTimeTimer;
    std::shared_ptr<App::ICustomizationManager> m_customization;
    std::shared_ptr<App::ISettingsManager> m_settings;
    SettingsDialog* m_settingsDialog = nullptr;
    const Core::DomainLocalizationManager* m_localization = nullptr;
    QString m_platform;
    QString m_target;

    // Set by Initialize.
    std::shared_ptr<Transcoder> m_transcoder;
    std::unique_ptr<TranscoderModelGuiErrorReporter> m_errorReporter;
    // The rows' output popups, built at their first request.
    OutputSizeSlider* m_outputSizeSlider = nullptr;
    OutputPathEditor* m_outputPathEditor = nullptr;
    SP<ClientAPI::PresetStorage> m_presetStorage;
    QList<QWidget*> m_exportWidgets;

    Gui::DragDropEventFilter m_dragDropFilter;
    QStringList m_droppedPaths;
    bool m_dropPending = false;
    // Add requests not yet announced, in the order they were made.
    QList<QStringList> m_pendingAdds;
    bool m_announcing = false;
    std::unique_ptr<MediaPathCollector> m_collector;

    bool m_sessionEnding = false;
    // Once a quit is approved, every later close lets its window go (one window per process).
    bool m_quitApproved = false;
    bool m_converting = false;
    bool m_watchFolderMode = false;
    bool m_failedToMoveFile = false;
    bool m_firstShow = true;
    int m_totalPercent = 0;
    QString m_percentText;
    QString m_remainingTimeText;
    long long m_remainingSeconds = -1;
    Progress m_lastTotalProgress;

    // The list row under the pointer when the context menu opened.
    QModelIndex m_contextMenuIndex;
    // The product's icon file the window's icon was last made of, and that icon's key.
    QString m_windowIconPath;
    qint64 m_windowIconKey = 0;
    // Made by TrayIcon(); a child of the window, released with the other members before the window's children.
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    // Shown while watch-folder mode runs on a desktop without a tray, where the window stays.
    QWidget* m_watchFolderBanner = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_watchFolderAction = nullptr;
    QMenu* m_localesMenu = nullptr;
    App::LookAndFeelHandler* m_lookAndFeelHandler = nullptr;
    QMenu* m_addMediaMenu = nullptr;
    QMenu* m_settingsMenu = nullptr;
    QMenu* m_uploadToMenu = nullptr;
    std::shared_ptr<PlayerWidget> m_playerWidget;
    MinimizePanelButton* m_minimizePanelButton = nullptr;
};

// Whether the widget is the main window (a window test for the menus).
bool ValidWidgetChecker(QWidget* widget);

} // namespace Brenic
