// The conversion mediator's construction, wiring and destruction.
#include "Mediators/TranscoderMediator.h"

#include "Application/AfterFirstPaint.h"
#include "Application/ConverterApplication.h"
#include "EngineBridge/TranscoderFeaturesAdapter.h"
#include "List/DataItemDelegate.h"
#include "List/DragDropListView.h"
#include "List/MediaFileListModel.h"
#include "MainWindow/MainForm.h"
#include "Mediators/DestinationDirectoryMediator.h"
#include "Mediators/EffectMediator.h"
#include "Effect/EffectController.h"
#include "Presets/AccelerationCapabilitiesHandler.h"
#include "Presets/PresetsController.h"
#include "Presets/PresetsWidget.h"
#include "Statistics/StatisticsHandler.h"
#include "WatchFolder/WatchFolder.h"
#include "core/AppLocations.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderFeaturesManager.h"
#include "engine/TranscoderModel.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "media/IMediaInfoExtractor.h"
#include "media/MediaInfoExtractorQueue.h"
#include "util/SystemServices.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterMediatorResources()
{
    // Resources compiled into a static library are registered by this macro; without the call the
    // linker may drop them and their paths would not resolve. The constructor calls it before it
    // builds anything else, and a repeated call does no harm.
    Q_INIT_RESOURCE(sounds);
    Q_INIT_RESOURCE(mediators);
}

namespace Brenic {

namespace {

// While a spin box has the keyboard focus, the wheel changes nothing in the main window: neither
// the spin box nor the list under the mouse.
class WheelEventFilter : public QObject {
public:
    // The parent owns the filter. Qt drops a destroyed filter from the widgets it was installed
    // on, so they need no separate clean-up.
    explicit WheelEventFilter(QObject* parent) : QObject(parent) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        // focusWidget() is null when no widget has the focus; the cast then gives null as well and
        // the wheel works as usual. The test looks at the focused widget, not at the one under the
        // mouse, so a focused spin box stops the wheel everywhere the filter is installed.
        if (event->type() == QEvent::Wheel && qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget())) {
            // Returning true keeps the event from the widget. Because it is also marked as
            // ignored, Qt offers it to the parent widget next, where the same filter stops it
            // again if it is installed there.
            event->ignore();
            return true;
        }
        return false;
    }
};

// Gives null when there is no application object or it has no settings store. Callers therefore
// test the pointer and fall back to the defaults in Settings.
App::ISettingsManager* ApplicationSettings()
{
    App::Application* app = App::Application::Instance();
    const std::shared_ptr<App::ISettingsManager> store = app ? app->GetSettingsManager() : nullptr;
    // The application object keeps the store alive.
    return store.get();
}

} // namespace

// Only stores the functions and runs none of them, so SetSystemActions can still replace the whole
// set after the mediator has been constructed.
TranscoderMediator::SystemActions TranscoderMediator::SystemActions::Default()
{
    SystemActions actions;
    actions.playSound = &Util::PlaySoundFromResourceFile;
    actions.exploreFile = &Util::ExploreFile;
    actions.turnOffSystem = &Util::TurnOffSystem;
    actions.hibernateSystem = &Util::HibernateSystem;
    return actions;
}

// The order of the steps below matters: the presets controller supplies the storage that the list
// model, the main window and the capabilities manager take, and the Connect methods use the
// objects made before them. A new step belongs after whatever it reads.
TranscoderMediator::TranscoderMediator(QObject* parent, MainForm& mainWindow,
                                       const std::shared_ptr<Transcoder>& transcoder)
    : QObject(parent),
      m_mainWindow(mainWindow),
      m_settings(ApplicationSettings()),
      m_transcoder(transcoder),
      m_systemActions(SystemActions::Default())
{
    RegisterMediatorResources();
    // Registration by name lets Qt copy these types into queued calls and find them from
    // string-based connections; the names must match the spelling used in the signal and slot
    // signatures.
    qRegisterMetaType<QList<std::string>>("QList<std::string>");
    qRegisterMetaType<ExportParameters>("Brenic::ExportParameters");
    TranscoderModel& model = m_transcoder->GetModel();

    m_statisticsHandler = std::make_shared<StatisticsHandler>(model);
    m_presetsController = std::make_shared<PresetsController>(m_mainWindow.GetPresetsWidget());
    // Instance() may give null, in which case the controller is simply not announced. The
    // destructor makes the same test before it withdraws the controller.
    if (ConverterApplication* app = ConverterApplication::Instance())
        app->SetPresetsController(m_presetsController);
    const SP<ClientAPI::PresetStorage> storage = m_presetsController->GetPresetStorage();
    // The handler is created before the controller that provides the storage, so it receives the
    // storage here in a second step.
    m_statisticsHandler->SetPresetStorage(storage);

    m_listModel = new MediaFileListModel(model, storage, this);
    m_delegate = new DataItemDelegate(this);
    m_mainWindow.GetListView()->setItemDelegate(m_delegate);

    // Qt calls directly connected slots in the order they were connected. These connections come
    // before setModel, so OnItemsAdded and OnItemsRemoved run ahead of the handlers the view
    // attaches when it takes the model.
    ConnectListModel();
    ConnectDelegateAndView();
    ConnectListCommands();
    m_mainWindow.GetListView()->setModel(m_listModel);
    ConnectMainWindowCommands();
    ConnectPresetsController();

    InitializeMediaInfoExtractionQueue();
    // The queue must exist before it is handed over, and this is where the transcoder learns of
    // it. Code that calls InitializeMediaInfoExtractionQueue again has to repeat this step, since
    // that method only replaces the mediator's own reference.
    m_transcoder->SetMediaInfoExtractionQueue(m_extractionQueue);

    const int limit = m_settings ? m_settings->GetInt(Settings::previewTimeLimit, Settings::previewTimeLimitDefault)
                                 : Settings::previewTimeLimitDefault;
    const int percent = m_settings
                            ? m_settings->GetInt(Settings::previewTimePercent, Settings::previewTimePercentDefault)
                            : Settings::previewTimePercentDefault;
    // The limit is widened before it is multiplied: a limit of 3,000,000 gives 3,000,000,000,
    // which does not fit a 32-bit int.
    model.SetPreviewParams(Settings::previewWidthDefault, Settings::previewHeightDefault, percent,
                           int64_t(limit) * 1000);

    m_mainWindow.Initialize(m_transcoder, storage);
    // Connected after Initialize, so whatever the window itself joins to these signals in there is
    // called before the mediator's end-of-run slots.
    ConnectEndOfRun();
    CreateCapabilities();

    // Puts the stored choice into the model at start-up; with no settings store the default
    // applies.
    model.SetLosslessConversionEnabled(
        m_settings ? m_settings->GetBool(Settings::losslessConversion, Settings::losslessConversionDefault)
                   : Settings::losslessConversionDefault);

    m_destinationMediator = new DestinationDirectoryMediator(m_mainWindow, this);
    connect(&m_mainWindow, &MainForm::DestinationBrowseClicked, m_destinationMediator,
            &DestinationDirectoryMediator::OnDestinationBrowseClicked);
    connect(&m_mainWindow, &MainForm::DestinationOpenClicked, m_destinationMediator,
            &DestinationDirectoryMediator::OnDestinationOpenClicked);

    m_exportManager.Initialize(m_transcoder);
    // The upload button has its menu from the start (the menu's arrow is part of the button); the
    // modules' options fill it once the window has been painted.
    m_mainWindow.InstallExportWidgets({});
    connect(&m_exportManager, &ExportManager::Exported, this, &TranscoderMediator::OnExported);

    // Runs once the controller's PresetConfigured is connected to this mediator, so a preset
    // configured during the load is noticed here. SetEffectMediator can only be called later, so
    // the effects do not hear of that first load through it.
    m_presetsController->LoadLastUsedPreset();

    // One filter serves every widget of the window; popups and dialogs built later get it when they
    // are built.
    m_wheelGuard = new WheelEventFilter(&m_mainWindow);
    // The guard has to exist before these connections, because GuardBuiltLater installs
    // m_wheelGuard on whatever it is given.
    connect(&m_mainWindow, &MainForm::PopupBuilt, this, [this](QWidget* popup) { GuardBuiltLater(popup); });
    connect(m_presetsController.get(), &PresetsController::DeviceDialogBuilt, this,
            [this](QWidget* dialog) { GuardBuiltLater(dialog); });

    // The parent is known here only as a QObject, so its slot is looked up by name at run time:
    // renaming UpdatePlayer() there would still compile, and Qt would just log a warning. Being
    // connected after LoadLastUsedPreset, the parent does not receive a PresetChanged emitted
    // during that load.
    if (parent)
        connect(m_presetsController.get(), SIGNAL(PresetChanged()), parent, SLOT(UpdatePlayer()));

    // What only answers the user's later steps waits for the first paint. A request of the window's
    // for the watch folder that comes before (the watch folder's mode starts with one, and paints no
    // window) sets it all up first and is then handed on.
    const auto setUpFirst = [this](void (WatchFolder::WatchFolder::*slot)()) {
        // The slot pointer is captured by value, as the returned lambda outlives the call that
        // made it. On a first EnableWatchFolder the flag is false, so everything is set up and
        // OnEnableWatchFolder is called by hand: a connection made while a signal is being emitted
        // is not served by that same emission. On a second one the flag is true and the lambda
        // does nothing, which keeps the request from being handled twice.
        return [this, slot] {
            if (m_setUpForLaterSteps)
                return;
            SetUpForLaterSteps();
            (m_watchFolder->*slot)();
        };
    };
    connect(&m_mainWindow, &MainForm::EnableWatchFolder, this, setUpFirst(&WatchFolder::WatchFolder::OnEnableWatchFolder));
    connect(&m_mainWindow, &MainForm::WatchFolderSettingsClicked, this,
            setUpFirst(&WatchFolder::WatchFolder::ShowSettingsDialog));
    connect(&m_mainWindow, &MainForm::OpenWatchFolder, this, setUpFirst(&WatchFolder::WatchFolder::OnOpenWatchFolder));
    // If a watch folder request came first, the set-up has already been done and this call returns
    // at once.
    App::AfterFirstPaint(this, [this] { SetUpForLaterSteps(); });
}

// Reached from two sides, the first paint and an early request for the watch folder; whichever
// comes first does the work.
void TranscoderMediator::SetUpForLaterSteps()
{
    if (m_setUpForLaterSteps)
        return;
    // Set before the work rather than after it, so that a signal raised while the set-up is
    // running cannot start it a second time.
    m_setUpForLaterSteps = true;
    TranscoderModel& model = m_transcoder->GetModel();
    // The watch folder's engine reads its journal and log, and its door makes a local server; it
    // acts on its own files only, none of which can be in the list before it is joined here.
    m_watchFolder = &WatchFolder::WatchFolder::GetInstance();
    m_watchFolder->Initialize(&m_mainWindow, &model, m_presetsController->GetPresetStorage());
    // Paired with the UnregisterEventHandler call in the destructor, which is made only when
    // m_watchFolder was set. The watch folder is a shared instance that the mediator does not own
    // or delete.
    model.RegisterEventHandler(m_watchFolder);
    connect(m_watchFolder, &WatchFolder::WatchFolder::ConvertFile, &m_mainWindow, &MainForm::AddFile);
    connect(m_watchFolder, &WatchFolder::WatchFolder::RemoveFile, this, &TranscoderMediator::RemoveFile);
    connect(m_watchFolder, &WatchFolder::WatchFolder::ShowTrayMessage, &m_mainWindow, &MainForm::ShowTrayMessage);
    // The settings dialog is not yet among the window's widgets when they are guarded below, so it
    // is guarded when it reports that it has been built.
    connect(m_watchFolder, &WatchFolder::WatchFolder::SettingsDialogBuilt, this,
            [this](QWidget* dialog) { GuardBuiltLater(dialog); });

    // The modules' option widgets live in the upload menu, which opens at a click only.
    m_mainWindow.InstallExportWidgets(m_exportManager.GetExporterWidgets());

    // The wheel reaches a widget only once the window is on screen.
    GuardAgainstWheel(m_mainWindow);
}

// Also false until SetUpForLaterSteps has run, as m_watchFolder is null up to then.
bool TranscoderMediator::WatchFolderOn() const
{
    return m_watchFolder && m_watchFolder->IsEnabled();
}

void TranscoderMediator::GuardBuiltLater(QWidget* popup)
{
    if (!popup)
        return;
    // GuardAgainstWheel covers only the widgets below its root, so the popup itself needs the
    // filter separately.
    popup->installEventFilter(m_wheelGuard);
    GuardAgainstWheel(*popup);
}

// Takes things down step by step while the transcoder and its model are still held by
// m_transcoder. The list model and the delegate are Qt children and go later, in the QObject
// destructor, after the members of this class.
TranscoderMediator::~TranscoderMediator()
{
    TranscoderModel& model = m_transcoder->GetModel();
    // Released before the list is emptied, so that the handler, unless somebody else still holds
    // it, does not take the removals below for events to count.
    m_statisticsHandler.reset();
    // Emptying the model makes the list report removed rows. Without this, OnItemsRemoved would
    // run on a mediator that is half taken down. Only the connections to this object are cut; the
    // window and the view still follow the rows.
    if (m_listModel)
        m_listModel->disconnect(this);
    model.RemoveAllItems();
    if (m_watchFolder)
        model.UnregisterEventHandler(m_watchFolder);
    // Drops the extractions still waiting, whose items have just been removed from the model.
    if (m_extractionQueue)
        m_extractionQueue->RemoveAll();
    if (m_featuresManager) {
        // The adapter goes with the mediator; no report may reach either afterwards.
        m_featuresManager->UnregisterFeaturesHandler(m_featuresAdapter.get());
        // Undoes the second registration made in CreateCapabilities. The manager is reference
        // counted and may live on elsewhere, so releasing it alone would not guarantee that its
        // handlers are no longer called.
        if (PresetsWidget* browser = m_mainWindow.GetPresetsWidget())
            m_featuresManager->UnregisterFeaturesHandler(browser->GetAccelerationHandler()->GetAdapter());
        model.UnregisterEventHandler(m_featuresManager.get());
        m_featuresManager.reset();
    }
    // Freed only after it has been unregistered and the manager released, because the manager was
    // given a bare pointer to it.
    m_featuresAdapter.reset();
    // The application's reference is weak; the controller ends here, while its widgets exist.
    if (ConverterApplication* app = ConverterApplication::Instance())
        app->SetPresetsController(nullptr);
    m_presetsController.reset();
}

void TranscoderMediator::ConnectListModel()
{
    MediaFileListModel* list = m_listModel;
    MainForm* window = &m_mainWindow;
    connect(list, &QAbstractItemModel::rowsInserted, this, &TranscoderMediator::OnItemsAdded);
    connect(list, &QAbstractItemModel::rowsRemoved, this, &TranscoderMediator::OnItemsRemoved);
    connect(list, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) { OnDataChanged(topLeft, bottomRight); });
    // The relays to the parent are made only when there is one. Qt compares signatures in
    // normalized form, in which const std::string& becomes std::string, so this text matches the
    // signal although it is declared with a reference.
    if (parent())
        connect(this, SIGNAL(WidgetModelItemChanged(std::string)), parent(), SIGNAL(WidgetModelItemChanged(std::string)));
    connect(list, &MediaFileListModel::TranscoderModelStatusChanged, window, &MainForm::OnTranscoderModelStatusChanged);
    connect(list, &MediaFileListModel::EffectListRequested, window, &MainForm::OnEffectListRequested);
    connect(list, &MediaFileListModel::ItemPresetChanged, this, &TranscoderMediator::OnItemPresetChanged);
    if (parent())
        connect(this, SIGNAL(WidgetModelItemPresetChanged(std::string)), parent(),
                SIGNAL(WidgetModelItemPresetChanged(std::string)));
    connect(list, &MediaFileListModel::TotalProgressChanged, window, &MainForm::OnTotalProgressChanged);
    connect(list, &MediaFileListModel::AllTranscodingCompleted, window, &MainForm::OnAllTranscodingCompleted);
    connect(list, &MediaFileListModel::AllTranscodingCompleted, window, &MainForm::StopRamainingTimer);
    // The end of a run reaches this mediator by way of the window: the list's signal is passed on
    // as the window's own, which ConnectEndOfRun listens to. It is connected last of the three, so
    // the window has updated itself and stopped its timer before OnAllTranscodingCompleted can
    // play a sound or start a shut-down.
    connect(list, &MediaFileListModel::AllTranscodingCompleted, window, &MainForm::AllTranscodingCompleted);
    connect(list, &MediaFileListModel::AllTranscodingAborted, window, &MainForm::AllTranscodingAborted);
    connect(list, &MediaFileListModel::TranscodingTaskComplete, window, &MainForm::TranscodingTaskComplete);
    connect(list, &MediaFileListModel::ItemAboutToRemove, window, &MainForm::WidgetModelItemAboutToRemove);
    // The lambda drops the signal's bool, which OnStartPlayback does not take. The window is given
    // as the context object, so the connection ends with it.
    connect(list, &MediaFileListModel::StartPlayback, window, [window](bool) { window->OnStartPlayback(); });
    connect(list, &MediaFileListModel::ShowPlayer, window, &MainForm::ShowPlayer);
    connect(list, &MediaFileListModel::ShowEditor, window, &MainForm::ShowEditor);
    connect(list, &MediaFileListModel::PausePlayback, window, &MainForm::PausePlayback);
    connect(list, &MediaFileListModel::OpenAudioEditor, window, &MainForm::OpenAudioEditor);
}

void TranscoderMediator::ConnectDelegateAndView()
{
    MainForm* window = &m_mainWindow;
    DragDropListView* view = m_mainWindow.GetListView();
    connect(m_delegate, &DataItemDelegate::OutputSizeSliderRequested, window, &MainForm::OnOutputSizeSliderRequested);
    connect(m_delegate, &DataItemDelegate::OutputPathEditorRequested, window, &MainForm::OnOutputPathEditorRequested);
    // A row's ShowPlayer starts playback, as the list's StartPlayback does, whereas the list
    // model's signal of the same name goes to the window's ShowPlayer.
    connect(m_delegate, &DataItemDelegate::ShowPlayer, window, &MainForm::OnStartPlayback);
    // Signal to signal: selecting an item in a row's delegate is announced to the mediator's
    // listeners directly, without passing through OnCurrentRowChanged.
    connect(m_delegate, &DataItemDelegate::ItemSelected, this, &TranscoderMediator::CurrentItemChanged);
    connect(m_listModel, &MediaFileListModel::Error, window, &MainForm::ShowErrorBox);
    connect(m_listModel, SIGNAL(ElementDropped(QModelIndex)), view, SLOT(OnElementDropped(QModelIndex)));
    ConnectListViewSelection();
}

// Can be called again at any time: UniqueConnection refuses a duplicate, so two calls still give
// one OnCurrentRowChanged per change. That check works for member functions but not for lambdas,
// so these slots should stay member functions.
void TranscoderMediator::ConnectListViewSelection()
{
    DragDropListView* view = m_mainWindow.GetListView();
    connect(view, &DragDropListView::currentRowChanged, this, &TranscoderMediator::OnCurrentRowChanged,
            Qt::UniqueConnection);
    connect(view, &DragDropListView::selectedRowsChanged, this, &TranscoderMediator::OnSelectedRowsChanged,
            Qt::UniqueConnection);
}

// Cuts exactly the two connections ConnectListViewSelection makes and leaves the view's other
// listeners alone. Until it is connected again, the mediator does not follow selection changes,
// and those made meanwhile are not delivered afterwards.
void TranscoderMediator::DisconnectListViewSelection()
{
    DragDropListView* view = m_mainWindow.GetListView();
    disconnect(view, &DragDropListView::currentRowChanged, this, &TranscoderMediator::OnCurrentRowChanged);
    disconnect(view, &DragDropListView::selectedRowsChanged, this, &TranscoderMediator::OnSelectedRowsChanged);
}

void TranscoderMediator::ConnectListCommands()
{
    MainForm* window = &m_mainWindow;
    // The index is turned into the item's uid at once, since an index is valid only until the list
    // changes while the uid stays with the item.
    connect(window, &MainForm::ItemClicked, this,
            [this](QModelIndex index) { emit ItemClicked(m_listModel->GetUidByIndex(index)); });
    connect(window, &MainForm::AddListItems, this, [this](PathList paths) {
        // The preset is read when the files are added, not when the connection is made, so new
        // items get the preset that is current at that moment. AddItem and AddDVD below do the
        // same.
        m_listModel->AddListItems(paths, m_presetsController->GetCurrentPreset());
    });
    connect(window, &MainForm::AddItem, this,
            [this](ioPath path) { m_listModel->AddItem(path, m_presetsController->GetCurrentPreset()); });
    connect(window, &MainForm::AddDVD, this,
            [this](ioPath folder) { m_listModel->AddDVD(folder, m_presetsController->GetCurrentPreset()); });
    // Both calls receive the toggle's value, so switching join off passes false to the selection
    // as well as to the mode.
    connect(window, &MainForm::JoinToggled, this, [this](bool on) {
        m_listModel->SelectAllItems(on);
        m_listModel->SetJoinModeEnabled(on);
    });
    connect(window, &MainForm::BlockInterfaceSignal, m_delegate, &DataItemDelegate::BlockingInterfaceSignal);
    // Connected after the delegate, so the rows' delegate has already been told of the block when
    // OnInterfaceBlocked runs.
    connect(window, &MainForm::BlockInterfaceSignal, this, &TranscoderMediator::OnInterfaceBlocked);
}

void TranscoderMediator::ConnectMainWindowCommands()
{
    MainForm* window = &m_mainWindow;
    connect(window, &MainForm::NotifyOnQuit, this, &TranscoderMediator::OnQuit);
    connect(window, &MainForm::WhenCompleteModeChanged, this, &TranscoderMediator::OnWhenCompleteModeChanged);
    connect(window, &MainForm::ConvertStartClicked, this, &TranscoderMediator::OnConvertStartClicked);
    connect(window, &MainForm::ConvertStopClicked, this, &TranscoderMediator::OnConvertStopClicked);
    connect(window, &MainForm::ConvertPauseClicked, this, &TranscoderMediator::OnConvertPauseClicked);
    connect(window, &MainForm::ConvertResumeClicked, this, &TranscoderMediator::OnConvertResumeClicked);
    connect(window, &MainForm::SettingsChanged, this, &TranscoderMediator::OnSettingsChanged);
    connect(window, &MainForm::DuplicateRowsTriggered, this, &TranscoderMediator::OnDuplicateSelectedFiles);
    connect(window, &MainForm::RemoveSelectedFilesClicked, this, &TranscoderMediator::OnRemoveSelectedFiles);
    connect(window, &MainForm::RemoveAllFilesClicked, this, &TranscoderMediator::OnRemoveAllFiles);
    connect(window, &MainForm::FileInfoClickedInMenu, this, &TranscoderMediator::ShowFileInfo);
    // These two commands go straight to the presets controller. It is the receiver, so they end
    // when the destructor releases it, even though the window lives on.
    connect(window, &MainForm::ConfigurePresetClicked, m_presetsController.get(),
            &PresetsController::OnConfigurePresetClicked);
    connect(window, &MainForm::NeedToDetectDevice, m_presetsController.get(), &PresetsController::DetectDevicePreset);
}

void TranscoderMediator::ConnectPresetsController()
{
    PresetsController* presets = m_presetsController.get();
    connect(presets, &PresetsController::NeedToTrackDeviceDetectClicked, this,
            [this] { m_statisticsHandler->TrackDeviceDetectClicked(); });
    connect(presets, &PresetsController::NeedToTrackDeviceDetected, this,
            [this](bool found) { m_statisticsHandler->TrackDeviceDetected(found); });
    connect(presets, &PresetsController::OnDevicesTabClicked, this,
            [this](int tab) { m_statisticsHandler->TrackPresetsTabClicked(tab); });
    // This is the first listener to PresetConfigured. The one SetEffectMediator adds comes later,
    // so the mediator handles a new preset before the effect controller does.
    connect(presets, &PresetsController::PresetConfigured, this, &TranscoderMediator::OnPresetConfigured);
}

void TranscoderMediator::ConnectEndOfRun()
{
    MainForm* window = &m_mainWindow;
    connect(window, &MainForm::AllTranscodingCompleted, this, &TranscoderMediator::OnAllTranscodingCompleted);
    connect(window, &MainForm::AllTranscodingAborted, this, &TranscoderMediator::OnAllTranscodingAborted);
    connect(window, &MainForm::TranscodingTaskComplete, this, &TranscoderMediator::OnTranscodingTaskComplete);
}

// Registers two handlers with the manager, the preset browser's and this mediator's, each through
// an adapter. The destructor removes both, so a handler added here needs its counterpart there.
void TranscoderMediator::CreateCapabilities()
{
    TranscoderModel& model = m_transcoder->GetModel();
    const SP<ClientAPI::PresetStorage> storage = m_presetsController->GetPresetStorage();
    // Create registers the manager with the store and the model itself; a second registration
    // would deliver every event twice.
    m_featuresManager = TranscoderFeaturesManager::Create(model, storage);
    // The browser's handler touches widgets: it gets its reports through its own GUI adapter.
    if (PresetsWidget* browser = m_mainWindow.GetPresetsWidget())
        m_featuresManager->RegisterFeaturesHandler(browser->GetAccelerationHandler()->GetAdapter());
    m_featuresAdapter = std::make_unique<TranscoderFeaturesAdapter>(this);
    m_featuresManager->RegisterFeaturesHandler(m_featuresAdapter.get());
    // The presets' hardware capabilities probe the machine's devices through FFmpeg: not needed to
    // draw the window.
    App::AfterFirstPaint(this, [this] {
        // The task runs later, in a turn of the event loop, so the manager is tested again at that
        // time instead of being taken from this call.
        if (m_featuresManager)
            m_featuresManager->DoUpdateCapabilities();
    });
}

void TranscoderMediator::GuardAgainstWheel(QWidget& root)
{
    // The search goes through all levels but finds only the widgets that exist now and not root
    // itself, which is why later popups go through GuardBuiltLater. Guarding a widget twice is
    // harmless: Qt moves an installed filter to the front instead of adding it again.
    for (QWidget* widget : root.findChildren<QWidget*>())
        widget->installEventFilter(m_wheelGuard);
    // The wheel reaches a combo box only once it has the keyboard focus.
    for (QComboBox* combo : root.findChildren<QComboBox*>())
        combo->setFocusPolicy(Qt::StrongFocus);
}

// Takes a share in the effect mediator; null is accepted and lets go of the previous one. Each
// call with a mediator adds another PresetConfigured connection, so it should be called once with
// one, or OnPresetChange would run several times per preset.
void TranscoderMediator::SetEffectMediator(const std::shared_ptr<EffectMediator>& effectMediator)
{
    m_effectMediator = effectMediator;
    if (!m_effectMediator)
        return;
    EffectMediator* effects = m_effectMediator.get();
    connect(m_presetsController.get(), &PresetsController::PresetConfigured, this, [this] {
        // Reads the member at the time of the signal, not the pointer given at connection, so it
        // copes with a mediator that has since been replaced or cleared, and with one that has no
        // controller.
        if (m_effectMediator && m_effectMediator->GetEffectController())
            m_effectMediator->GetEffectController()->OnPresetChange();
    });
    SubtitlesRelay::Join(m_delegate->Subtitles(), effects->Subtitles());
}

// Does nothing until the constructor has made the folder chooser.
void TranscoderMediator::UpdateDestinationList()
{
    if (m_destinationMediator)
        m_destinationMediator->SetDirectoriesList();
}

void TranscoderMediator::UpdateCapabilities()
{
    if (m_featuresManager)
        m_featuresManager->DoUpdateCapabilities();
}

void TranscoderMediator::InitializeMediaInfoExtractionQueue()
{
    const std::string typeName =
        m_settings ? m_settings->GetString(Settings::MediaInfoExtractor::TypeKey, std::string()) : std::string();
    const auto found = Settings::MediaInfoExtractor::TypeMap.find(typeName);
    // A stored name that TypeMap does not contain selects TypeDefault, so an unknown value in the
    // settings still yields a usable extractor.
    const ClientAPI::ExtractorType type =
        found == Settings::MediaInfoExtractor::TypeMap.end() ? Settings::MediaInfoExtractor::TypeDefault : found->second;
    const SP<ClientAPI::IMediaInfoExtractor> extractor = ClientAPI::CreateMediaInfoExtractor(type);
    Core::Property settings;
    // The folder is handed over as UTF-8 text whichever extractor type was chosen, and before the
    // queue is created, so that the first extraction already has it.
    settings.SetChildT<std::string>(ClientAPI::IMediaInfoExtractor::REMOTE_EXTRACTOR_FOLDER_PATH,
                                    Core::AppLocations::GetLocations().applicationDirectory.utf8string());
    extractor->SetSettings(settings);
    m_extractionQueue = ClientAPI::MediaInfoExtractorQueue::Create(extractor);
}

void TranscoderMediator::SetPresetsCapabilities(std::map<std::string, ITranscoderDataItemInfo::TranscodingFeatures>)
{
    // Preset capabilities are the preset browser's, through its own handler.
}

// The capabilities are computed on the manager's own thread and delivered afterwards, so the item
// may have left the list in between. The model answers an unknown uid with a record whose uid is
// empty, and the report is then dropped.
void TranscoderMediator::SetItemCapabilities(const std::string& uid,
                                             ITranscoderDataItemInfo::TranscodingFeatures features, bool flag)
{
    TranscoderModel& model = m_transcoder->GetModel();
    if (model.GetItem(uid).GetUid().empty())
        return;  // removed meanwhile
    model.SetTranscodingFeaturesCapabilitiesForItem(uid, features, flag);
}

} // namespace Brenic
