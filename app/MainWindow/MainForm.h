// The main window: a passive view that builds its widgets and menus and reports the user's
// commands as signals; the mediators connect it to the engine.
#pragma once

#include "Application/Constants.h"
#include "List/DragDropListView.h"
#include "Application/IWidgetProvider.h"
#include "core/ioPath.h"
#include "widgets/IDragDropEventFilterObserver.h"

#include <QMainWindow>
#include <QMetaType>
#include <QModelIndex>
#include <QStringList>
#include <memory>
#include <string>

class QComboBox;
class QMenu;
class Ui_MainFormClass;

#ifndef REELSMITH_PATH_METATYPES
#define REELSMITH_PATH_METATYPES
Q_DECLARE_METATYPE(Brenic::ioPath)
Q_DECLARE_METATYPE(Brenic::PathList)
#endif

namespace Brenic {

class MainForm : public QMainWindow, public virtual IWidgetProvider, public Gui::IDragDropEventFilterObserver {
    Q_OBJECT
public:
    explicit MainForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~MainForm() override;

    // Expands folders (a "VIDEO_TS" folder becomes a DVD), keeps files, drops anything else, then
    // emits AddDVD for DVD folders and AddListItems or AddItem for the rest. Throws std::logic_error
    // for an empty list.
    void AddFiles(const QStringList& files);

    DragDropListView* GetListView() const;
    QWidget* GetPresetsWidget() const;
    QMenu* GetLocaleMenu() const { return m_localesMenu; }
    // The output-folder combo box ("destination"), not editable, the same box for the window's life.
    QComboBox* GetDestinationComboBox() const override;
    QAction* GetQuitAction() const;

    void RestoreGeometry();
    void SaveGeometry();

    // Files dragged onto the list: every drag is accepted; the paths of one drop are added
    // together once the drop event has returned.
    bool HandleFileDrag(const std::string& path) override;
    bool HandleFileDrop(const std::string& path) override;

public slots:
    // A modal error box over the window with an OK button; the caption is not shown.
    void ShowErrorBox(const QString& caption, const QString& message) const override;
    void AddFile(const QString& path);
    void DetectDevices(bool detectAnyway);

signals:
    void ItemClicked(QModelIndex index);
    void AddListItems(Brenic::PathList paths);
    void AddItem(Brenic::ioPath path);
    void AddDVD(Brenic::ioPath path);
    void JoinToggled(bool join);
    void BlockInterfaceSignal(bool block);
    void NotifyOnQuit();
    void WhenCompleteModeChanged(Brenic::WhenCompleteMode mode);
    void ConvertStartClicked();
    void ConvertStopClicked();
    void ConvertPauseClicked();
    void ConvertResumeClicked();
    void SettingsChanged();
    void DuplicateRowsTriggered();
    void RemoveSelectedFilesClicked();
    void RemoveAllFilesClicked();
    void FileInfoClickedInMenu(std::string uid);
    void ConfigurePresetClicked();
    void NeedToDetectDevice(bool detectAnyway);
    void DestinationBrowseClicked();
    void DestinationOpenClicked();
    void AllTranscodingCompleted(bool isSuccess, const Brenic::PathList& convertedItems);
    void AllTranscodingAborted(const Brenic::PathList& convertedItems);
    void TranscodingTaskComplete(const std::string& itemUid);
    void WidgetModelItemAboutToRemove(std::string itemUid);
    void WidgetModelItemEffectListRequested(std::string itemUid);
    void ShowPlayer();
    void ShowEditor();
    void PausePlayback();
    void OpenAudioEditor();
    void FirstShow();
    void CheckForUpdatesRequested();
    void NeedToTrackOpenGLChange(bool useSoftware);
    void EnableWatchFolder();
    void RestoredFromTray();
    void WatchFolderSettingsClicked();
    void TrayMessageClicked();
    void OpenWatchFolder();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnQuit();
    void OnAddDVD(const QString& folder);
    QStringList ParseDirectory(const QString& folder);
    void UpdateWindowTitle();
    void OnFilesDropped();

    std::unique_ptr<Ui_MainFormClass> m_ui;
    QMenu* m_localesMenu = nullptr;
    bool m_firstShow = true;
    QStringList m_droppedPaths;
};

} // namespace Brenic
