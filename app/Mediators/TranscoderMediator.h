// Joins the main window to the conversion engine: makes the presets controller, the statistics
// handler, the file list's model and row delegate, the media-information queue, the capabilities
// manager, the output-folder chooser and the export manager, and connects them to the window.
// Its slots start, pause, resume and stop runs and finish them (TranscoderMediatorRun.cpp), and
// keep the list's rows, selection and relays alive (TranscoderMediatorList.cpp).
#pragma once

#include "Application/Constants.h"
#include "Application/StdMetaTypes.h"
#include "Export/ExportManager.h"
#include "core/RefCount.h"
#include "core/ioPath.h"
#include "engine/ITranscoderFeaturesHandler.h"

#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

class TranscoderFeaturesAdapter;

namespace Brenic {

namespace App {
class ISettingsManager;
}
namespace ClientAPI {
class MediaInfoExtractorQueue;
}
namespace WatchFolder {
class WatchFolder;
}
class DataItemDelegate;
class DestinationDirectoryMediator;
class EffectMediator;
class MainForm;
class MediaFileListModel;
class PresetsController;
class StatisticsHandler;
class Transcoder;
class TranscoderFeaturesManager;

class TranscoderMediator : public QObject, public virtual ITranscoderFeaturesHandler {
    Q_OBJECT
public:
    // What the end of a run does to the desktop; tests replace these.
    struct SystemActions {
        std::function<void(const QString& resourcePath)> playSound;
        std::function<bool(const ioPath& folder, const PathList& files)> exploreFile;
        std::function<bool()> turnOffSystem;
        std::function<bool()> hibernateSystem;
        // The desktop's own: sounds through Qt Multimedia, the file manager, logind.
        static SystemActions Default();
    };

    TranscoderMediator(QObject* parent, MainForm& mainWindow, const std::shared_ptr<Transcoder>& transcoder);
    ~TranscoderMediator() override;
    TranscoderMediator(const TranscoderMediator&) = delete;
    TranscoderMediator& operator=(const TranscoderMediator&) = delete;

    void SetEffectMediator(const std::shared_ptr<EffectMediator>& effectMediator);
    // Rebuilds the output-folder list (after a language change).
    void UpdateDestinationList();
    // Posts a new capability computation to the capabilities manager's own thread.
    void UpdateCapabilities();
    void InitializeMediaInfoExtractionQueue();
    // Sets up, once, what serves the user's later steps only and otherwise waits for the window's
    // first paint: the watch folder joined to the window and the model, the export modules'
    // options in the upload menu, the wheel guard on the window's widgets.
    void SetUpForLaterSteps();
    bool IsSetUpForLaterSteps() const { return m_setUpForLaterSteps; }

    void SetSystemActions(SystemActions actions) { m_systemActions = std::move(actions); }

    const std::shared_ptr<PresetsController>& GetPresetsController() const { return m_presetsController; }
    const std::shared_ptr<StatisticsHandler>& GetStatisticsHandler() const { return m_statisticsHandler; }
    MediaFileListModel* GetListModel() const { return m_listModel; }
    DestinationDirectoryMediator* GetDestinationMediator() const { return m_destinationMediator; }
    ExportManager& GetExportManager() { return m_exportManager; }
    unsigned long long GetPauseCount() const { return m_pauseCount; }
    bool IsWhenCompleteActionScheduled() const { return bool(m_whenCompleteAction); }

    // ITranscoderFeaturesHandler, called on the GUI thread through the capabilities adapter.
    void SetPresetsCapabilities(
        std::map<std::string, ITranscoderDataItemInfo::TranscodingFeatures> capabilities) override;
    void SetItemCapabilities(const std::string& uid, ITranscoderDataItemInfo::TranscodingFeatures features,
                             bool flag) override;

signals:
    void WidgetModelItemChanged(const std::string& itemUid);
    void WidgetModelItemPresetChanged(const std::string& itemUid);
    void ItemClicked(const std::string& uid);
    void CurrentItemChanged(const std::string& uid);
    void SelectedItemsChanged(QList<std::string> selectedItemUids);
    void PresetConfigured();

public slots:
    // Run control (TranscoderMediatorRun.cpp).
    void OnExported(std::string moduleName, bool success, Brenic::ExportParameters moduleParameters);
    void OnAllTranscodingCompleted(bool isSuccess, const Brenic::PathList& lstPathConvertedItems);
    void OnAllTranscodingAborted(const Brenic::PathList& lstPathConvertedItems);
    void OnTranscodingTaskComplete(const std::string& uid);
    void OnWhenCompleteModeChanged(Brenic::WhenCompleteMode mode);
    // Rows, selection and relays (TranscoderMediatorList.cpp).
    void OnItemsAdded(const QModelIndex& parent, int start, int end);
    void OnItemsRemoved(const QModelIndex& parent, int start, int end);
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void RemoveFile(const std::string& uid);
    void OnItemPresetChanged(const std::string& uid);
    void OnCurrentRowChanged(int indexRow);
    void ShowFileInfo(const std::string& uid);
    void OnQuit();
    void OnSettingsChanged();
    void OnConvertResumeClicked();
    void OnConvertPauseClicked();
    void OnConvertStopClicked();
    void OnConvertStartClicked();
    void OnRemoveSelectedFiles();
    void OnRemoveAllFiles();
    void OnSelectedRowsChanged();
    void OnDuplicateSelectedFiles();

private:
    void ConnectListModel();
    void ConnectDelegateAndView();
    void ConnectListCommands();
    void ConnectMainWindowCommands();
    void ConnectPresetsController();
    void ConnectEndOfRun();
    void CreateCapabilities();
    // Installs the wheel guard on the widgets under root.
    void GuardAgainstWheel(QWidget& root);
    // Guards a popup or dialog built after the window (and the widgets under it).
    void GuardBuiltLater(QWidget* popup);
    void ConnectListViewSelection();
    void DisconnectListViewSelection();
    void OnPresetConfigured(const SP<const Conf::IPreset>& preset);
    void OnInterfaceBlocked(bool blocked);
    QString GeneralStartFailureMessage() const;
    // Runs the scheduled shut-down or hibernation; a refusal is logged and shown.
    void RunWhenCompleteAction();
    std::string CurrentRowUid() const;
    bool PlayerWindowVisible() const;
    bool WatchFolderOn() const;

    MainForm& m_mainWindow;
    QObject* m_wheelGuard = nullptr;
    App::ISettingsManager* m_settings = nullptr;
    std::shared_ptr<PresetsController> m_presetsController;
    SP<TranscoderFeaturesManager> m_featuresManager;
    std::unique_ptr<TranscoderFeaturesAdapter> m_featuresAdapter;
    SP<ClientAPI::MediaInfoExtractorQueue> m_extractionQueue;
    std::shared_ptr<Transcoder> m_transcoder;
    std::shared_ptr<StatisticsHandler> m_statisticsHandler;
    DestinationDirectoryMediator* m_destinationMediator = nullptr;
    std::shared_ptr<EffectMediator> m_effectMediator;
    ExportManager m_exportManager;
    MediaFileListModel* m_listModel = nullptr;
    DataItemDelegate* m_delegate = nullptr;
    QList<int> m_selectedRows;
    // The scheduled after-run action: Shut down (1) or Hibernate (2); none for 0.
    WhenCompleteMode m_whenCompleteMode = WHEN_COMPLETE_DO_NOTHING;
    std::function<bool()> m_whenCompleteAction;
    unsigned long long m_pauseCount = 0;
    // Joined by SetUpForLaterSteps.
    WatchFolder::WatchFolder* m_watchFolder = nullptr;
    bool m_setUpForLaterSteps = false;
    SystemActions m_systemActions;
};

} // namespace Brenic
