/*
 * Ties the main window's item list to the effect editor and the preview player, and saves
 * snapshots of the picture shown. The effect mediator is made at once, while the player window,
 * its controller and their signal wiring come later, either step by step through BuildNextStep or
 * in one go through EnsurePlayerSide. Both ways end in BuildPlayerSide, and a set m_playerWindow
 * marks the side as built. The slots share m_currentItem, which gets a uid only after the side is
 * built, so a non-empty one means the player controller exists. Becoming current only announces an
 * item to the effect controller; its file is loaded by PlayerSetDataItem when the player or the
 * editor opens.
 */
#include "Mediators/PlayerMediator.h"

#include "Application/AfterFirstPaint.h"
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/PlayerEffectCoordinator.h"
#include "MainWindow/MainForm.h"
#include "Mediators/GuardedSlot.h"
#include "Mediators/EffectMediator.h"
#include "Player/PlayerControlPanel.h"
#include "Player/PlayerController.h"
#include "Player/PlayerSettings.h"
#include "Player/Snapshot.h"
#include "PlayerWindow/PlayerWidget.h"
#include "engine/EngineSettings.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"
#include "framework/AlertBox.h"
#include "framework/Application.h"
#include "framework/HotkeyManager.h"
#include "framework/ISettingsManager.h"
#include "framework/OpenglSupport.h"
#include "media/CompositionCutList.h"
#include "media/MediaSourceInfo.h"
#include "player/OutputStreams.h"
#include "player/VideoPlaybackWindow.h"
#include "presets/FormatConfiguration.h"
#include "presets/IPreset.h"
#include "proc/FilterClassIds.h"
#include "util/SystemServices.h"
#include "widgets/StandardDialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <list>
#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

namespace Brenic {

namespace {

// Looks the text up under the "PlayerMediator" context, so translations of these strings have to
// be filed under that name.
QString Tr(const char* text)
{
    return QCoreApplication::translate("PlayerMediator", text);
}

// Names the Esc command in the hotkey manager; without a manager the key is set on the action
// itself.
const std::string EXIT_FULLSCREEN_ID = "ExitFullscreen";

} // namespace

// Makes only what is needed before the window exists: the effect mediator and the main window's
// connections. The hotkey manager is kept weakly and locked when the player side is built, so it
// may be gone by then.
PlayerMediator::PlayerMediator(MainForm& mainWindow, const std::shared_ptr<Transcoder>& transcoder,
                               const std::shared_ptr<App::HotkeyManager>& hotkeys)
    : m_mainWindow(mainWindow), m_transcoder(transcoder), m_hotkeys(hotkeys)
{
    // Lets Qt carry the enum as a signal argument through queued connections.
    qRegisterMetaType<PlayerViewMode>();
    // Without an application object m_settings stays null, so the code that uses it tests it first
    // and falls back to the defaults.
    if (App::Application* app = App::Application::Instance())
        m_settings = app->GetSettingsManager();

    // Before the player controller, which reads the items the editor edits.
    m_effectMediator = std::make_shared<EffectMediator>(m_mainWindow, m_transcoder);

    connect(&m_mainWindow, &MainForm::WidgetModelItemAboutToRemove, this, &PlayerMediator::OnItemAboutToRemove);
    connect(&m_mainWindow, &MainForm::BlockInterfaceSignal, this, &PlayerMediator::OnBlockInterface);
    connect(&m_mainWindow, &MainForm::ShowPlayer, this, &PlayerMediator::OnShowPlayer);
    connect(&m_mainWindow, &MainForm::ShowEditor, this, &PlayerMediator::OnShowEditor);
    connect(&m_mainWindow, &MainForm::OpenAudioEditor, this, &PlayerMediator::OnOpenAudioEditor);

    // The player window, its controller and their wiring wait until the main window has been
    // painted, and are then built in steps, one per turn of the event loop; whatever needs them
    // earlier (or asks the main window for the player window) builds them at once.
    connect(&m_mainWindow, &MainForm::PlayerWidgetBuilt, this, &PlayerMediator::OnPlayerWidgetBuilt);
    // An existing window needs no spreading over turns, and its PlayerWidgetBuilt may have been
    // emitted before the connection above was made, so the wiring is done here.
    if (m_mainWindow.HasPlayerWidget()) {
        BuildPlayerSide();
    } else {
        // A zero timer fires once per turn of the event loop, after what is already waiting.
        m_stepTimer = new QTimer(this);
        m_stepTimer->setObjectName("playerBuildSteps");
        // BuildNextStep starts the timer again after a step, so a step that has to wait for
        // something else can simply leave it stopped.
        m_stepTimer->setSingleShot(true);
        m_stepTimer->setInterval(0);
        connect(m_stepTimer, &QTimer::timeout, this, &PlayerMediator::BuildNextStep);
        App::AfterFirstPaint(this, [this] { BuildNextStep(); });
    }
}

// Completes the side at once when somebody else's request created the window. During the Window
// step m_windowStep is set and the signal is ignored; otherwise the pages and the wiring would all
// follow in that same turn and the stepwise build would gain nothing.
void PlayerMediator::OnPlayerWidgetBuilt()
{
    if (!m_windowStep)
        BuildPlayerSide();
}

// Runs one step per call and then starts the timer for the next. m_nextStep goes from Window to
// EffectPages, stays at EffectPage as long as BuildNextEffectPage returns true, then passes
// EffectPagesPolish and Wiring to reach Done.
void PlayerMediator::BuildNextStep()
{
    // EnsurePlayerSide may have built everything since the last turn; the steps left over are then
    // dropped.
    if (m_playerWindow)
        m_nextStep = BuildStep::Done;
    switch (m_nextStep) {
    case BuildStep::Window:
        // The window's widgets but its effect pages.
        m_windowStep = true;
        m_mainWindow.GetPlayerWidget();
        m_windowStep = false;
        m_nextStep = BuildStep::EffectPages;
        break;
    case BuildStep::EffectPages:
        // The effects panel with its pages empty.
        m_mainWindow.GetPlayerWidget()->BuildEffectPages();
        m_nextStep = BuildStep::EffectPage;
        break;
    case BuildStep::EffectPage:
        // One page a turn, until none is left.
        if (!m_mainWindow.GetPlayerWidget()->BuildNextEffectPage())
            m_nextStep = BuildStep::EffectPagesPolish;
        break;
    case BuildStep::EffectPagesPolish:
        m_mainWindow.GetPlayerWidget()->ShowEffectPages();
        m_nextStep = BuildStep::Wiring;
        break;
    case BuildStep::Wiring:
        // The wiring makes the picture's view, which tries OpenGL: it comes back once the GL driver
        // is no longer being loaded on another thread instead of waiting for that here.
        if (!m_openglSettled) {
            // Set before the callback is registered, so that the next entry into this case goes on
            // to the wiring instead of waiting again.
            m_openglSettled = true;
            // Its own turn, apart from the check that the load's end also calls back.
            App::AfterOpenglWarmUp(this, [this] { m_stepTimer ? m_stepTimer->start() : BuildNextStep(); });
            // Leaves without reaching the timer start at the end of the method. Starting it there
            // would run the wiring on the next turn, before the warm-up has called back.
            return;
        }
        BuildPlayerSide();
        m_nextStep = BuildStep::Done;
        break;
    case BuildStep::Done:
        break;
    }
    // A request in between may have built everything already.
    if (m_playerWindow)
        m_nextStep = BuildStep::Done;
    if (m_nextStep != BuildStep::Done && m_stepTimer)
        m_stepTimer->start();
}

// Called at the head of work that cannot wait for the steps. It builds synchronously, so the first
// caller may pay for the whole window; later calls cost one test.
void PlayerMediator::EnsurePlayerSide()
{
    if (!m_playerWindow)
        BuildPlayerSide();
}

// Creates the controller and makes the connections between window, panel, controller and effect
// mediator. It must run once only, since a second pass would double the connections, hence the two
// tests of m_playerWindow.
void PlayerMediator::BuildPlayerSide()
{
    if (m_playerWindow)
        return;
    // Takes the main window's player window, built now when it is not yet; its PlayerWidgetBuilt
    // comes back here and finds the side being built.
    PlayerWidget* window = m_mainWindow.GetPlayerWidget().get();
    // If PlayerWidgetBuilt arrived during the call above, a nested call has already done all the
    // wiring, and going on would do it again.
    if (m_playerWindow)
        return;
    // From here on the side counts as built and nested calls return at once, although
    // m_playerController is created only further down. Nothing in between may rely on the
    // controller.
    m_playerWindow = window;
    LOG(INFO) << "The preview player's window is built";
    // After a stepwise build this is the second call, the first being the EffectPagesPolish step;
    // when a request built the window directly it may be the first.
    m_playerWindow->ShowEffectPages();

    m_effectMediator->AttachPlayerWindow(*m_playerWindow);
    PlayerControlPanel* panel = m_playerWindow->GetPlayerPlaybackControlPanelFromPlayer();
    connect(panel, &PlayerControlPanel::PlayerViewModeChanged, this, &PlayerMediator::OnPlayerViewModeChanged);

    // The preview reads the items through the editor, so that it shows edits not applied yet.
    m_playerController =
        std::make_shared<PlayerController>(*m_effectMediator->GetEffectController(), m_settings.get());
    m_playerController->SetPlayerStackedWidget(m_playerWindow->GetPlayerStackedWidgetFromPlayer());
    m_playerController->SetPlaybackControlPanel(panel);

    connect(panel->GetSnapshotButton(), &QToolButton::clicked, this, &PlayerMediator::OnSaveSnapshot);
    connect(panel, &PlayerControlPanel::OpenEditorClicked, this, &PlayerMediator::OnOpenEditorClicked);

    m_playerController->Initialize();
    // The frames over the picture: the active effect's settings reach them, and a frame moved on
    // the picture reaches the effect controller as an edit.
    m_effectCoordinator = PlayerEffectCoordinator::AttachToPlayer(*m_playerController);
    m_effectCoordinator->LinkToEffectController(*m_effectMediator->GetEffectController());

    // Locked for the length of this method only. With no manager the window gets no shared keys,
    // but Esc still works through the action's own shortcut.
    const std::shared_ptr<App::HotkeyManager> hotkeys = m_hotkeys.lock();
    if (hotkeys) {
        // The player window shares the main window's keys.
        m_playerWindow->GetPlayerStackedWidgetFromPlayer()->installEventFilter(hotkeys.get());
        // The view and the object that receives its input can be two different ones, and either
        // may be null, so each is tested and given the filter separately.
        if (QWidget* view = m_playerController->VideoView())
            view->installEventFilter(hotkeys.get());
        if (QObject* input = Player::VideoViewInputTarget(m_playerController->VideoView()))
            input->installEventFilter(hotkeys.get());
        hotkeys->InitHotkeysFromQWidget(panel);
        panel->installEventFilter(hotkeys.get());
        m_playerWindow->installEventFilter(hotkeys.get());
    }
    // Esc leaves full screen.
    m_exitFullScreen = new QAction(Tr("Exit fullscreen"), m_playerWindow);
    m_exitFullScreen->setObjectName("exitFullscreenAction");
    // The key works wherever the focus is inside the player window and does nothing while another
    // window is active.
    m_exitFullScreen->setShortcutContext(Qt::WindowShortcut);
    m_playerWindow->addAction(m_exitFullScreen);
    if (hotkeys)
        hotkeys->RegisterCommand(m_exitFullScreen, EXIT_FULLSCREEN_ID, QKeySequence(Qt::Key_Escape));
    else
        m_exitFullScreen->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(m_exitFullScreen, &QAction::triggered, this, &PlayerMediator::OnGoWindowed);

    // The setting is a plain integer and may hold anything, so a value other than the two known
    // modes becomes the output view before it is cast to the enum. Controller and panel are then
    // given the same mode, to start in agreement.
    int mode = m_settings ? m_settings->GetInt(Settings::playerViewMode, Settings::playerViewModeOutput)
                          : Settings::playerViewModeOutput;
    if (mode != Settings::playerViewModeInput && mode != Settings::playerViewModeOutput)
        mode = Settings::playerViewModeOutput;
    m_playerController->SetPlayerViewMode(PlayerViewMode(mode));
    panel->SetPlayerViewMode(PlayerViewMode(mode));

    PlayerController* controller = m_playerController.get();
    EffectMediator* effects = m_effectMediator.get();
    connect(&m_mainWindow, &MainForm::PausePlayback, controller, &PlayerController::PausePlayback);
    connect(controller, &PlayerController::FullscreenStateChanged, this, &PlayerMediator::OnToggleFullScreenMode);
    connect(controller, &PlayerController::PlayingFileChanged, this, &PlayerMediator::OnPlayingFileChanged);
    connect(effects, &EffectMediator::PausePlayback, controller, &PlayerController::PausePlayback);
    connect(effects, &EffectMediator::NeedRebuildNet, controller, &PlayerController::OnNeedRebuildNet);
    connect(effects, &EffectMediator::EffectActivated, controller, &PlayerController::OnEffectPageActivated);
    // The controller is also the connection's context object, so Qt drops the connection when the
    // controller is destroyed and the captured raw pointer is not used afterwards.
    connect(effects, &EffectMediator::VisibleChangesApplied, controller,
            [controller](const std::string& uid, bool) { controller->OnVisibleEffectChange(uid); });
    connect(effects, &EffectMediator::ShowCutMarkers, m_playerWindow, &PlayerWidget::ShowCutMarkers);
    connect(effects, &EffectMediator::HideCutMarkers, m_playerWindow, &PlayerWidget::HideCutMarkers);
    connect(effects, &EffectMediator::ShowPlayerPreviewLabel, m_playerWindow, &PlayerWidget::ShowPreviewLabel);
    connect(effects, &EffectMediator::DoneClicked, m_playerWindow, &QWidget::close);
    connect(controller, &PlayerController::RequestEffectSettings, effects, &EffectMediator::ResendActiveEffectSettings);
    // Remembers the page for the current item, so that ShowEditor can open there next time. A
    // remembered GUI_EFFECT_NONE counts there as nothing remembered.
    connect(effects, &EffectMediator::EffectActivated, this, [this](const GUIEffectId& id) {
        if (!m_currentItem.empty())
            m_transcoder->GetModel().SetLastUsedEffectIdForItem(m_currentItem, id);
    });
    // Direct connections run in the order they were made, so playback is paused before the effect
    // mediator and the panel handle the close.
    connect(m_playerWindow, &PlayerWidget::PlayerWasClosed, controller, &PlayerController::PausePlayback);
    connect(m_playerWindow, &PlayerWidget::PlayerWasClosed, effects, &EffectMediator::OnPlayerClose);
    connect(m_playerWindow, &PlayerWidget::PlayerWasClosed, panel, &PlayerControlPanel::OnClosePlayer);
    // A dismissed question about an unapplied edit keeps the window open.
    m_playerWindow->SetCloseGuard([effects] { return effects->CanClosePlayer(); });
}

// Builds the player side on demand, so the result is usable even before the first paint. The
// mediator keeps ownership; the pointer must not outlive it.
PlayerController* PlayerMediator::GetPlayerController()
{
    EnsurePlayerSide();
    return m_playerController.get();
}

// Takes the links apart before the objects, and the order of the resets matters: each object goes
// before those it still calls.
PlayerMediator::~PlayerMediator()
{
    // The window belongs to the main window's side and can outlive this object. Its guard holds a
    // raw pointer to the effect mediator, so it has to be cleared before that one goes.
    if (m_playerWindow)
        m_playerWindow->SetCloseGuard(nullptr);
    // The coordinator goes with the player controller; the effect controller stops reaching it first.
    if (m_effectCoordinator)
        m_effectCoordinator->UnlinkEffectController(*m_effectMediator->GetEffectController());
    // Done while the effect mediator still exists, so the model keeps no handler that is about to
    // lose its owner.
    m_transcoder->GetModel().UnregisterEventHandler(m_effectMediator->GetEffectController().get());
    // The controller reads items through the editor and its engine threads may still call in: it
    // goes (its threads joined) before the editor, and both before the engine.
    m_playerController.reset();
    m_effectMediator.reset();
    m_transcoder.reset();
}

// Callers take an empty GetUid() in the result to mean that the model has no such item, and test
// for it before using the rest.
TranscoderDataItemInfo PlayerMediator::Item(const std::string& uid) const
{
    return m_transcoder->GetModel().GetItem(uid);
}

// An item can be previewed and edited when the model knows it and its metadata is valid; one
// without valid metadata is kept away from the effect controller.
bool PlayerMediator::IsUsable(const std::string& uid) const
{
    const TranscoderDataItemInfo item = Item(uid);
    return !item.GetUid().empty() && HasValidMetadata(item);
}

void PlayerMediator::UpdatePlayerWindowTitle()
{
}

void PlayerMediator::Update()
{
    // Also covers a player side not built yet, because m_currentItem is still empty then and the
    // controller below would be null.
    if (m_currentItem.empty())
        return;
    Guarded("Reloading the preview after a preset change", [&] {
        m_effectMediator->GetEffectController()->OnPresetChange();
        m_playerController->UpdateFileForPlayback(m_currentItem, true);
    });
}

// Makes the item current, loads its file and points the effect controller at it. The uid is
// expected to exist; OnShowPlayer and ShowEditor check that first.
void PlayerMediator::PlayerSetDataItem(const std::string& uid)
{
    EnsurePlayerSide();
    m_currentItem = uid;
    m_playerWindow->GetPlayerPlaybackControlPanelFromPlayer()->UncheckCutMarkers();
    EffectController& effects = *m_effectMediator->GetEffectController();
    // The effect controller has no playing item while the player changes files, so it does not
    // apply the old item's edits to the new file; it gets the new uid once the file is set.
    effects.ChangePlayingItem(std::string());
    m_playerController->SetFileForPlayback(uid);
    effects.ChangePlayingItem(uid);
}

void PlayerMediator::PlayerUpdateDataItem(const std::string& uid)
{
    // Changes of other items do not touch the preview. The test for empty keeps an empty uid from
    // matching when nothing is current.
    if (!m_currentItem.empty() && m_currentItem == uid)
        m_playerController->UpdateFileForPlayback(m_currentItem, false);
}

// Detaches the effect controller first, then empties the player, and forgets the item last.
// Afterwards Update and PlayerUpdateDataItem do nothing until an item is made current again.
void PlayerMediator::PlayerRemoveFile()
{
    EnsurePlayerSide();
    m_effectMediator->GetEffectController()->ChangePlayingItem(std::string());
    m_playerController->Clear();
    m_currentItem.clear();
}

// An empty uid is ignored and the previous item stays current. An unusable item empties the player
// instead. A new usable item is only recorded and handed to the effect controller; its file is not
// loaded here.
void PlayerMediator::OnCurrentItemChanged(const std::string& uid)
{
    if (uid.empty())
        return;
    Guarded("Following the current item", [&] {
        EnsurePlayerSide();
        if (!IsUsable(uid)) {
            m_playerController->PausePlayback();
            PlayerRemoveFile();
            return;
        }
        // A click on the row that is already current comes through here too and must not pause
        // playback or reset the effects.
        if (uid == m_currentItem)
            return;
        m_currentItem = uid;
        EffectController& effects = *m_effectMediator->GetEffectController();
        effects.ChangeSelectedItems({uid});
        effects.ChangePlayingItem(uid);
        m_playerController->PausePlayback();
    });
}

void PlayerMediator::OnItemClicked(const std::string& uid)
{
    OnCurrentItemChanged(uid);
}

void PlayerMediator::OnSelectedItemsChanged(QList<std::string> selectedItems)
{
    Guarded("Following the selection", [&] {
        std::list<std::string> usable;
        // Unusable items are left out one by one: of three selected with one lacking valid
        // metadata, two are passed on.
        for (const std::string& uid : selectedItems)
            if (IsUsable(uid))
                usable.push_back(uid);
        // With nothing usable the effect controller keeps its earlier selection, and the player
        // side is not built for nothing.
        if (usable.empty())
            return;
        EnsurePlayerSide();
        m_effectMediator->GetEffectController()->ChangeSelectedItems(usable);
    });
}

// The preview is refreshed only for the current item, but the available effects are updated for
// whichever item changed. This works before the player side exists, since the effect mediator is
// made in the constructor.
void PlayerMediator::OnItemChange(const std::string& uid)
{
    Guarded("Refreshing the preview", [&] {
        PlayerUpdateDataItem(uid);
        m_effectMediator->GetEffectController()->UpdateAvailableEffectsForItem(uid);
    });
}

void PlayerMediator::OnItemAboutToRemove(const std::string& uid)
{
    // Only the removal of the item being edited (or of all items) drops its pending edit; removing
    // another row keeps it.
    if (!uid.empty() && uid != m_currentItem)
        return;
    Guarded("Dropping the effect edit", [&] { m_effectMediator->GetEffectController()->CancelChanges(); });
}

// Shows the bare file name with the translated view, so a source "/videos/clip.mp4" gives
// "clip.mp4 - Input file". Without source metadata the title is left as it was.
void PlayerMediator::SetCaption(const TranscoderDataItemInfo& item, const char* view)
{
    const SP<const ClientAPI::MediaSourceInfo> source = item.GetSourceMetadata();
    if (!source)
        return;
    const QString name = QFileInfo(QString::fromStdString(source->GetSourceName())).fileName();
    m_playerWindow->setWindowTitle(name + " - " + Tr(view));
}

void PlayerMediator::OnShowPlayer()
{
    Guarded("Opening the player", [&] {
        // The item may have left the model since it became current, so it is looked up again
        // rather than trusting the stored uid.
        if (Item(m_currentItem).GetUid().empty())
            return;
        EnsurePlayerSide();
        PlayerSetDataItem(m_currentItem);
        // The plain player shows no effect page. This follows PlayerSetDataItem, so it acts on the
        // item just loaded.
        m_effectMediator->GetEffectController()->ActivateEffect(GUI_EFFECT_NONE, true);
        const TranscoderDataItemInfo item = Item(m_currentItem);
        PlayerControlPanel* panel = m_playerWindow->GetPlayerPlaybackControlPanelFromPlayer();
        panel->GetSnapshotButton()->setEnabled(!item.GetEnabledVideoStreams().empty());
        panel->SwitchControlIndex(PlayerControlPanel::EditPage);
        m_playerController->playbackEnabled = true;
        m_playerController->StartPlayback();
        // The argument tells the two ways of opening apart: false for the player, true for the
        // editor.
        emit NeedToTrackShowPlayer(false);
        m_playerWindow->ShowPlayerWindow(PlayerState::Player);
        SetCaption(item, "Input file");
    });
}

void PlayerMediator::OnShowEditor()
{
    Guarded("Opening the editor", [&] { ShowEditor(); });
}

// Does the work for OnShowEditor and OnOpenAudioEditor, both of which call it inside Guarded; a
// new caller should do the same.
void PlayerMediator::ShowEditor()
{
    if (Item(m_currentItem).GetUid().empty())
        return;
    EnsurePlayerSide();
    PlayerSetDataItem(m_currentItem);
    const TranscoderDataItemInfo item = Item(m_currentItem);
    PlayerControlPanel* panel = m_playerWindow->GetPlayerPlaybackControlPanelFromPlayer();
    panel->SwitchToOutputMode();
    panel->GetSnapshotButton()->setEnabled(!item.GetEnabledVideoStreams().empty());

    TranscoderModel& model = m_transcoder->GetModel();
    EffectController& effects = *m_effectMediator->GetEffectController();
    GUIEffectId effect = model.GetLastUsedEffectIdForItem(m_currentItem);
    // With no page remembered, images open on rotation and everything else on trimming. The preset
    // is consulted only when the source is not an image, so a video with an image preset also
    // opens on rotation.
    if (effect.empty() || effect == GUI_EFFECT_NONE) {
        const SP<const ClientAPI::MediaSourceInfo> source = item.GetSourceMetadata();
        bool image = source && Conf::IsImageContainer(source->GetFormatId());
        if (!image) {
            const SP<const Conf::IPreset> preset = item.GetPreset();
            image = preset && Conf::IsImageContainer(preset->GetFormat());
        }
        effect = image ? GUI_EFFECT_ROTATE : GUI_EFFECT_TRIM;
        effects.ActivateEffect(effect, false);
        // Stored explicitly, so the next opening takes the branch below with this same page.
        model.SetLastUsedEffectIdForItem(m_currentItem, effect);
    } else {
        // The remembered page may no longer suit the item, hence the call that activates it only
        // if possible.
        effects.ActivateEffectIfPossible(effect);
    }

    if (const SP<const ClientAPI::MediaSourceInfo> source = item.GetSourceMetadata()) {
        if (const Core::Property* low = source->GetSourceFormat().FindChild("LOW_VOLUME"))
            m_effectMediator->SetLowVolume(low->GetBool());
    }
    m_playerController->playbackEnabled = true;
    // The editor opens paused, whereas OnShowPlayer starts playback.
    m_playerController->PausePlayback();
    emit NeedToTrackShowPlayer(true);
    m_playerWindow->ShowPlayerWindow(PlayerState::Editor);
    m_playerWindow->ShowPreviewLabel(effect != GUI_EFFECT_STABILIZER && effect != GUI_EFFECT_CROP);
    SetCaption(item, "Output file");
}

void PlayerMediator::OnOpenEditorClicked()
{
    // The window takes the editor's layout only when it is shown again.
    m_playerWindow->close();
    OnShowEditor();
}

void PlayerMediator::OnOpenAudioEditor()
{
    Guarded("Opening the audio editor", [&] {
        if (Item(m_currentItem).GetUid().empty())
            return;
        EnsurePlayerSide();
        // Written before ShowEditor, which reads the remembered effect and so opens on the audio
        // page instead of its default.
        m_transcoder->GetModel().SetLastUsedEffectIdForItem(m_currentItem, GUI_EFFECT_ADJUST_AUDIO);
        ShowEditor();
        // Normalisation switched on, as if the user had ticked it; the volume stays the stored one
        // (with a remembered Apply, closing the editor would otherwise overwrite it).
        EffectController& effects = *m_effectMediator->GetEffectController();
        // The cast gives null when the item has no stored audio effect, and the volume is then
        // sent as 100. A stored 150 is sent back as 150, with normalisation on.
        const IEffectItem::SP stored = effects.GetEffectFromItem(m_currentItem, GUI_EFFECT_ADJUST_AUDIO);
        const auto* audio = dynamic_cast<const EffectItemAdjustAudio*>(stored.get());
        Core::Property volume(Proc::IFilterAudioVolume::CLASS_ID);
        volume.SetChildT(Proc::IFilterAudioVolume::VOLUME_VALUE, (long long)(audio ? audio->volume : 100));
        volume.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, true);
        // The filter's values are nested in a property named after the effect, which is the form
        // handed to ChangeEffectSettings.
        Core::Property settings(GUI_EFFECT_ADJUST_AUDIO);
        settings.SetChild(volume);
        effects.ChangeEffectSettings(settings);
    });
}

// Only the start of a block acts; its end does not reopen the window or bring the current item
// back.
void PlayerMediator::OnBlockInterface(bool block)
{
    // A player side not built yet has nothing open, playing or current.
    if (!block || !m_playerWindow)
        return;
    Guarded("Closing the player for a conversion", [&] {
        m_playerWindow->close();
        m_playerController->PausePlayback();
        PlayerRemoveFile();
    });
}

// Follows the controller's request, but not for a hidden window. Comparing with m_fullScreen turns
// a repeated state into nothing, so window and controller are switched together and once.
void PlayerMediator::OnToggleFullScreenMode(bool state)
{
    if (!m_playerWindow || !m_playerWindow->isVisible())
        return;
    if (state && !m_fullScreen) {
        m_playerWindow->ToggleFullScreen(true);
        m_playerController->ToggleFullScreen(true);
        m_fullScreen = true;
    } else if (!state && m_fullScreen) {
        OnGoWindowed();
    }
}

// Reached by Esc as well as by the controller's request, so Esc in a normal window has to end at
// this test.
void PlayerMediator::OnGoWindowed()
{
    if (!m_fullScreen)
        return;
    m_playerWindow->ToggleFullScreen(false);
    m_playerController->ToggleFullScreen(false);
    m_fullScreen = false;
}

void PlayerMediator::OnPlayerViewModeChanged(PlayerViewMode mode)
{
    EnsurePlayerSide();
    m_playerController->SetPlayerViewMode(mode);
    // Saved as an integer, which BuildPlayerSide reads back and checks the next time the side is
    // built.
    if (m_settings)
        m_settings->SetInt(Settings::playerViewMode, int(mode));
}

void PlayerMediator::OnPlayingFileChanged(const QString&, bool hasVideo)
{
    m_playerWindow->GetPlayerPlaybackControlPanelFromPlayer()->GetSnapshotButton()->setEnabled(hasVideo);
    UpdatePlayerWindowTitle();
}

void PlayerMediator::OnPresetConfigured()
{
    // A player not built yet plays nothing that the preset could change.
    if (!m_playerController)
        return;
    Guarded("Following the preset", [&] { m_playerController->OnPresetChangedForItem(m_currentItem); });
}

// Counts up until a name is free: with "clip.png" and "clip (1).png" present it returns "clip
// (2).png". The name is only a proposal for the dialog; nothing reserves it.
QString PlayerMediator::FreeSnapshotName(const QString& folder, const QString& baseName, const QString& format)
{
    const QString stem = folder + QDir::separator() + baseName;
    // The two-argument form fills both places in one pass, so a file name that itself contains
    // "%2" stays intact.
    QString candidate = QString("%1.%2").arg(stem, format);
    for (int counter = 1; QFileInfo::exists(candidate); ++counter)
        candidate = stem + QString(" (%1).%2").arg(counter).arg(format);
    return candidate;
}

// Prefers the folder of the last successful snapshot and otherwise falls back to the library
// folder.
QString PlayerMediator::SnapshotFolder() const
{
    const std::string libraryName =
        m_settings ? m_settings->GetString(Settings::brenicLibrary, Settings::brenicLibraryDefault)
                   : Settings::brenicLibraryDefault;
    const QString library = Util::GetBrenicLibraryPath(QString::fromStdString(libraryName));
    const QString stored = m_settings ? QString::fromStdString(m_settings->GetString(
                                            Settings::snapshotDestinationPath, library.toStdString()))
                                      : library;
    // Only an absolute folder that still exists is taken.
    if (QDir::isAbsolutePath(stored) && QDir(stored).exists())
        return stored;
    // Makes the last level of the path only, and the path is returned whether or not that worked.
    QDir().mkdir(library);
    return library;
}

void PlayerMediator::OnSaveSnapshot()
{
    Guarded("Saving a snapshot", [&] { SaveSnapshot(); });
}

void PlayerMediator::SaveSnapshot()
{
    if (m_currentItem.empty())
        return;
    const TranscoderDataItemInfo item = Item(m_currentItem);
    if (item.GetUid().empty())
        return;
    const QString source = item.GetSourcePath().ToQString();
    // Takes the name up to its first dot, so "trip.day1.mp4" proposes "trip".
    const QString baseName = QFileInfo(source).baseName();

    // The time of the picture shown now: in the output view the timeline is the converted
    // result's, which runs past the cut parts of the source.
    long long time = m_playerWindow->GetPlayerPlaybackControlPanelFromPlayer()->GetSavedPlaybackTime();
    // With 0 to 10 s and 20 to 30 s kept, 12 s in the output view is 22 s in the source. In the
    // input view the time is already the source's.
    if (m_playerController->GetPlayerViewMode() == PlayerViewMode::Output)
        time = Player::PlaybackTimeline(Media::CompositionCutList(PlayerController::ReadItem(item).keptIntervals))
                   .SourceTime(time);

    const QStringList formats = Snapshot::Formats();
    QString format = m_settings ? QString::fromStdString(
                                      m_settings->GetString(Settings::snapshotFormat, Settings::snapshotFormatDefault))
                                : QString::fromStdString(Settings::snapshotFormatDefault);
    // The stored format may be one that is not offered, so it is checked before a filter and a
    // file name are made from it.
    if (!formats.contains(format))
        format = QString::fromStdString(Settings::snapshotFormatDefault);
    const QString filter = Snapshot::GetExtFilter(format);
    const QString proposed = FreeSnapshotName(SnapshotFolder(), baseName, format);

    QString selectedFilter = filter.section(Snapshot::FILTER_SEPARATOR, 0, 0);
    QString chosen = Gui::StandardDialogs::getSaveFileName(m_playerWindow, Tr("Save Snapshot"), proposed, filter,
                                                           &selectedFilter, QFileDialog::Options());
    if (chosen.isEmpty())
        return;
    // Lowered so that a typed ".PNG" matches the format list.
    QString suffix = QFileInfo(chosen).suffix().toLower();
    if (suffix.isEmpty()) {
        // The format of the filter the dialog ended on, else the proposed one.
        suffix = format;
        // The closing bracket is part of the match, so a key that is only the beginning of a
        // longer extension is not taken. A name "holiday" under a filter ending in "*.png)"
        // becomes "holiday.png".
        for (const QString& key : formats)
            if (selectedFilter.contains("*." + key + ")"))
                suffix = key;
        chosen += "." + suffix;
    }
    // A typed extension is not replaced: "clip.v2" has the suffix "v2" and is refused rather than
    // saved as "clip.v2.png".
    if (!formats.contains(suffix)) {
        App::AlertBox::Exec(1, Tr("Save Snapshot"),
                            Tr("A snapshot can be saved as a BMP, JPG, PNG or TIFF image only."),
                            QMessageBox::Ok, m_playerWindow, Qt::Dialog);
        return;
    }
    // Gets the source path and the time, not the picture on the screen, which is why the time had
    // to be turned into source time above.
    if (!Snapshot::SaveSnapshot(source, time, chosen)) {
        App::AlertBox::Exec(1, Tr("Save Snapshot"),
                            Tr("The snapshot could not be saved to \"%1\".").arg(QDir::toNativeSeparators(chosen)),
                            QMessageBox::Ok, m_playerWindow, Qt::Dialog);
        return;
    }
    // Reached only after a successful save, so a cancelled or failed attempt leaves the remembered
    // folder and format alone.
    if (m_settings) {
        m_settings->SetString(Settings::snapshotDestinationPath, QFileInfo(chosen).absolutePath().toStdString());
        m_settings->SetString(Settings::snapshotFormat, suffix.toStdString());
    }
}

} // namespace Brenic
