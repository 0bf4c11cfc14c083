/*
 * Connects the effect controller to the widgets that show and change effects. The constructor
 * makes the controller and joins what exists from the start: the model, the main form and the
 * subtitles relay. AttachPlayerWindow later adds the tool bar, the settings pages and the control
 * panel. Clicks then run guarded controller slots, and the controller's signals come back to the
 * widgets or leave through this object's own signals. Several connections share one signal and
 * depend on the order in which they are made.
 */
#include "Mediators/EffectMediator.h"

#include "Effect/AppliedEffectsMenu.h"
#include "Effect/EffectController.h"
#include "EffectPanels/AdjustAudioSettingsWidget.h"
#include "EffectPanels/AdjustVideoSettingsWidget.h"
#include "EffectPanels/ApplyEffectsDialog.h"
#include "EffectPanels/CropSettingsWidget.h"
#include "EffectPanels/EffectsToolBar.h"
#include "EffectPanels/EffectsWidget.h"
#include "EffectPanels/RotateSettingsWidget.h"
#include "EffectPanels/StabilizerSettingsWidget.h"
#include "EffectPanels/SubtitlesSettingsWidget.h"
#include "EffectPanels/WatermarkWidget.h"
#include "MainWindow/MainForm.h"
#include "Mediators/GuardedSlot.h"
#include "Player/PlayerControlPanel.h"
#include "PlayerWindow/PlayerWidget.h"
#include "engine/Transcoder.h"
#include "framework/AlertBox.h"
#include "engine/TranscoderModel.h"

#include <QAbstractButton>
#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

namespace Brenic {

namespace {

} // namespace

EffectMediator::EffectMediator(MainForm& form, const std::shared_ptr<Transcoder>& transcoder)
    : m_form(form), m_transcoder(transcoder)
{
    // Qt needs these types registered by name to carry them as arguments in queued connections.
    // The names match the way the signals spell them.
    qRegisterMetaType<GUIEffectId>("Brenic::GUIEffectId");
    qRegisterMetaType<std::string>("std::string");
    // Without a transcoder the controller is made with a null model and is registered nowhere as
    // an event handler.
    TranscoderModel* model = m_transcoder ? &m_transcoder->GetModel() : nullptr;
    m_effectController = std::make_shared<EffectController>(model);
    // Unapplied edits are asked about with the apply dialog.
    m_effectController->SetApplyQuestion(AskWithApplyEffectsDialog);
    // The controller hears of the rotations the model finds in the sources, from the first item
    // on, whether or not the player window has been built; the player mediator unregisters it.
    if (model)
        model->RegisterEventHandler(m_effectController.get());

    // The lambdas capture a plain pointer and name the controller as the connection's context, so
    // Qt drops the connection when the controller dies. A captured shared pointer would keep the
    // controller alive as long as the connection.
    EffectController* controller = m_effectController.get();
    connect(this, &EffectMediator::ResendActiveEffectSettings, controller, &EffectController::ResendActiveEffectSettings);
    // A row asks for the effects applied to its item.
    connect(&m_form, &MainForm::WidgetModelItemEffectListRequested, controller, [controller](const std::string& uid) {
        Guarded("Showing the applied effects", [&] { controller->ShowEffectListForItem(uid); });
    });
    // An Apply that could not be written tells the user so (the edit stays pending).
    connect(controller, &EffectController::ApplyFailed, this, [this](const QString& message) {
        // Before the player window is attached there is no effects widget, and the box is shown
        // without a parent.
        App::AlertBox::Exec(1, QString(), message, QMessageBox::Ok, m_effectsWidget ? m_effectsWidget->window() : nullptr,
                            Qt::Dialog);
    });
    // The subtitles conversation through the relay the conversion mediator joins to the rows. The
    // rows speak only in answer to the subtitles page, so nothing is said before the page exists.
    connect(&m_subtitles, &SubtitlesRelay::SubtitlesListClearRequested, this, &EffectMediator::SubtitlesListClearRequested);
    // These signals travel from the rows to the page: relay, this mediator, then the page once
    // AttachPlayerWindow has joined it.
    connect(&m_subtitles, &SubtitlesRelay::GotSubtitlesList, this, &EffectMediator::GotSubtitlesList);
    connect(&m_subtitles, &SubtitlesRelay::SubtitlesIndexSelected, this, &EffectMediator::SubtitlesIndexSelected);
    connect(&m_subtitles, &SubtitlesRelay::EncodingSelected, this, &EffectMediator::EncodingSelected);
    // The page's answers go the other way, from this mediator back to the relay.
    connect(this, &EffectMediator::SubtitlesIndexChangedForItem, &m_subtitles, &SubtitlesRelay::SubtitlesIndexChangedForItem);
    connect(this, &EffectMediator::EncodingChangedForItem, &m_subtitles, &SubtitlesRelay::EncodingChangedForItem);
    connect(this, &EffectMediator::SubtitlesUpdateRequestedForItem, &m_subtitles,
            &SubtitlesRelay::SubtitlesUpdateRequestedForItem);
}

// The widget pointers taken here are neither owned nor cleared later, and lambdas below capture
// them too. The player window's parts must therefore stay alive as long as the controller or this
// mediator can still signal them. The tool bar, the pages and the panel are each optional: a null
// one leaves its connections out.
void EffectMediator::AttachPlayerWindow(PlayerWidget& player)
{
    // Attaching twice would double the connections, and one click on Apply would then run
    // ApplyChanges twice.
    if (m_attached)
        return;
    m_attached = true;
    m_effectsWidget = player.GetEffectsWidget();
    m_effectsToolBar = player.GetEffectsToolBar();
    m_panel = player.GetPlayerPlaybackControlPanelFromPlayer();

    EffectController* controller = m_effectController.get();
    // A slot of the controller, run guarded.
    const auto run = [controller](const char* what, void (EffectController::*slot)()) {
        // Everything is captured by value because the returned lambda runs long after this
        // function has returned. The text is kept as a bare pointer, so callers must pass string
        // literals. The slot is a member pointer without arguments, which also drops the clicked
        // signal's checked flag.
        return [controller, what, slot] { Guarded(what, [&] { (controller->*slot)(); }); };
    };
    EffectsToolBar* toolBar = m_effectsToolBar;
    EffectsWidget* pages = m_effectsWidget;
    if (toolBar) {
        // The controller is the context of these connections, so they end with it and a late click
        // cannot reach a destroyed object.
        connect(toolBar->GetActionAdjustVideoEffect(), &QAbstractButton::clicked, controller,
                run("Opening adjust video", &EffectController::ActivateAdjust));
        connect(toolBar->GetActionAdjustAudioEffect(), &QAbstractButton::clicked, controller,
                run("Opening adjust audio", &EffectController::ActivateAdjustAudio));
        connect(toolBar->GetActionRotateEffect(), &QAbstractButton::clicked, controller,
                run("Opening rotate", &EffectController::ActivateRotate));
        connect(toolBar->GetActionWatermarkEffect(), &QAbstractButton::clicked, controller,
                run("Opening the watermark", &EffectController::ActivateWatermark));
        connect(toolBar->GetActionCropEffect(), &QAbstractButton::clicked, controller,
                run("Opening crop", &EffectController::ActivateCrop));
        connect(toolBar->GetActionVidstabEffect(), &QAbstractButton::clicked, controller,
                run("Opening the stabiliser", &EffectController::ActivateVidstab));
        connect(toolBar->GetActionTrimEffect(), &QAbstractButton::clicked, controller,
                run("Opening trim", &EffectController::ActivateTrim));
        connect(toolBar->GetActionSubtitlesEffect(), &QAbstractButton::clicked, controller,
                run("Opening subtitles", &EffectController::ActivateSubtitles));
    }
    if (pages) {
        // ResetEffect is overloaded; qOverload with an empty list picks the version without
        // arguments, the one that run accepts.
        connect(pages->GetActionResetEffect(), &QAbstractButton::clicked, controller,
                run("Resetting the effect", qOverload<>(&EffectController::ResetEffect)));
        connect(pages->GetActionApplyEffect(), &QAbstractButton::clicked, controller,
                run("Applying the effect", &EffectController::ApplyChanges));
        // Done is passed on as a signal and changes nothing in the controller here.
        connect(pages->GetActionDone(), &QAbstractButton::clicked, this, &EffectMediator::DoneClicked);
        // The watermark button first activates the watermark, then lets the page ask for the
        // effect of its tab (captions or the image).
        auto* watermark = qobject_cast<WatermarkWidget*>(pages->GetWatermarkWidget());
        // Qt calls the slots of one signal in the order they were connected. ActivateWatermark was
        // connected to this button further up, so it runs first; moving this block above the tool
        // bar's would reverse the two steps.
        if (toolBar && watermark)
            connect(toolBar->GetActionWatermarkEffect(), &QAbstractButton::clicked, watermark,
                    [watermark] { Guarded("Opening the watermark's tab", [&] { watermark->UpdateActiveEffect(); }); });
        connect(pages, &EffectsWidget::ApplyToAllWasTriggered, controller, &EffectController::ApplyToAllWasTriggered);
        // The pages get the controller before its signals are connected to them below, so a page
        // shown by EffectActivated already has it.
        pages->GetRotateSettingsWidget()->setEffectController(controller);
        if (watermark)
            watermark->setEffectController(controller);
        pages->GetAdjustVideoSettingsWidget()->setEffectController(controller);
        pages->GetAdjustAudioSettingsWidget()->setEffectController(controller);
        pages->GetCropSettingsWidget()->setEffectController(controller);
        pages->GetStabilizerSettingsWidget()->setEffectController(controller);
        // The cast gives null for a page of another type, and that page is then left without a
        // controller.
        if (auto* subtitles = qobject_cast<SubtitlesSettingsWidget*>(pages->GetSubtitlesSettingsWidget()))
            subtitles->setEffectController(controller);
        // A low sound reported before the pages existed reaches the adjust-audio page.
        pages->GetAdjustAudioSettingsWidget()->lowVolume = m_lowVolume;
    }
    // Both signals lead to OnEffectActivated, so opening the current effect again also sets the
    // markers and the Apply button. Being connected first, it runs before the page is switched
    // further down.
    connect(controller, &EffectController::EffectActivated, this, &EffectMediator::OnEffectActivated);
    connect(controller, &EffectController::SameEffectActivated, this, &EffectMediator::OnEffectActivated);
    if (PlayerControlPanel* panel = Panel()) {
        // The range travels both ways. A marker moved in the panel goes to the controller through
        // this guarded call, and a range changed in the controller comes back through the
        // connection below.
        connect(panel, &PlayerControlPanel::TranscodingRangeChanged, controller, [controller](avTime start, avTime end) {
            Guarded("Cutting", [&] { controller->ChangeTranscodingRange(start, end); });
        });
        connect(controller, &EffectController::TranscodingRangeChanged, panel, &PlayerControlPanel::ChangeTranscodingRange);
        connect(controller, &EffectController::CutControllerErased, panel, &PlayerControlPanel::OnReset);
        // This refreshes the range a second time for a repeated activation, after
        // OnEffectActivated has done so through its own connection.
        connect(controller, &EffectController::SameEffectActivated, panel, &PlayerControlPanel::UpdateRangeBetweenMarkers);
        connect(controller, &EffectController::ActiveItemChanged, panel, &PlayerControlPanel::OnNewItem);
        connect(controller, &EffectController::SwitchToOutput, panel, &PlayerControlPanel::SwitchToOutputMode);
        connect(controller, &EffectController::SwitchToInput, panel, &PlayerControlPanel::SwitchToInputMode);
    }
    if (pages) {
        // The state of the Apply and Reset controls is decided in the controller; the pages just
        // show what these signals carry.
        connect(controller, &EffectController::UpdateApplyControl, pages, &EffectsWidget::UpdateApplyControl);
        connect(controller, &EffectController::UpdateResetControl, pages, &EffectsWidget::UpdateResetControl);
        connect(controller, &EffectController::UpdateLabelState, pages, &EffectsWidget::UpdateLabelState);
        connect(controller, &EffectController::ToggleApplyToAllVisibility, pages,
                &EffectsWidget::ToggleApplyToAllVisibility);
    }
    if (toolBar)
        connect(controller, &EffectController::UpdateAvailableEffectsButtons, toolBar,
                &EffectsToolBar::UpdateAvailableEffectsButtons);
    // The old check mark is dropped first, then the page is shown, and the new button is checked
    // last. For a change from crop to rotate, crop's mark is gone before rotate's page appears.
    connect(controller, &EffectController::EffectActivated, this, [toolBar, pages](const GUIEffectId& id) {
        if (toolBar)
            toolBar->DropCheckedState();
        if (pages)
            pages->ShowEffectSettings(id);
        if (toolBar)
            toolBar->SetChecked(id);
    });
    // For the effect that is already open the page is not switched; the button is just checked
    // again, so a click on it cannot leave it unchecked.
    connect(controller, &EffectController::SameEffectActivated, this, [toolBar](const GUIEffectId& id) {
        if (toolBar)
            toolBar->SetChecked(id);
    });
    // From here on the controller's signals are passed on unchanged, so that other objects can
    // connect to this mediator without knowing the controller.
    connect(controller, &EffectController::PausePlayback, this, &EffectMediator::PausePlayback);
    connect(controller, &EffectController::NeedRebuildNet, this, &EffectMediator::NeedRebuildNet);
    connect(controller, &EffectController::VisibleChangesApplied, this, &EffectMediator::VisibleChangesApplied);
    // Connected after the tool bar and page handlers, so those who listen to this mediator hear of
    // the effect once both widgets show it.
    connect(controller, &EffectController::EffectActivated, this, &EffectMediator::EffectActivated);
    connect(controller, &EffectController::ShowCutMarkers, this, &EffectMediator::ShowCutMarkers);
    connect(controller, &EffectController::HideCutMarkers, this, &EffectMediator::HideCutMarkers);
    connect(controller, &EffectController::ShowPlayerPreviewLabel, this, &EffectMediator::ShowPlayerPreviewLabel);
    if (pages) {
        // The subtitles conversation between the rows and the subtitles page.
        connect(this, &EffectMediator::SubtitlesListClearRequested, pages, [pages] { pages->OnSubtitlesListClearRequested(); });
        // These lambdas have the pages as context, so they end with the widget they call.
        connect(this, &EffectMediator::GotSubtitlesList, pages, [pages](const QStringList& list) { pages->OnGotSubtitlesList(list); });
        connect(this, &EffectMediator::SubtitlesIndexSelected, pages, [pages](int index) { pages->OnSubtitlesIndexSelected(index); });
        connect(this, &EffectMediator::EncodingSelected, pages, [pages](const QString& encoding) { pages->OnEncodingSelected(encoding); });
        // A request made on the page leaves through the mediator's signal of the same name, which
        // the constructor joined to the relay. The answer returns as GotSubtitlesList by the
        // connections above.
        connect(pages, &EffectsWidget::SubtitlesIndexChangedForItem, this, &EffectMediator::SubtitlesIndexChangedForItem);
        connect(pages, &EffectsWidget::EncodingChangedForItem, this, &EffectMediator::EncodingChangedForItem);
        connect(pages, &EffectsWidget::SubtitlesUpdateRequestedForItem, this, &EffectMediator::SubtitlesUpdateRequestedForItem);
    }
    // The panel's cut markers work on the controller's cut list.
    if (PlayerControlPanel* panel = Panel())
        panel->SetTrimController(controller->GetTrimController());
}

EffectMediator::~EffectMediator() = default;

bool EffectMediator::CanClosePlayer()
{
    // It starts as false so that an exception inside FlushEffects, which Guarded logs and
    // swallows, counts as not settled. The player window then stays open and the edit is not lost
    // without a word.
    bool settled = false;
    Guarded("Settling the effect edit", [&] { settled = m_effectController->FlushEffects(); });
    return settled;
}

void EffectMediator::OnPlayerClose()
{
    // The result is ignored because the window has already closed and can no longer be kept open.
    Guarded("Settling the effect edit", [&] { m_effectController->FlushEffects(); });
}

PlayerControlPanel* EffectMediator::Panel() const
{
    // Null until AttachPlayerWindow has run, and also afterwards if the player gave no panel.
    return m_panel;
}

void EffectMediator::OnEffectActivated(GUIEffectId effectId)
{
    PlayerControlPanel* panel = Panel();
    // Without a panel nothing is done, and the visibility of Apply stays as it was too.
    if (!panel)
        return;
    if (effectId == GUI_EFFECT_TRIM)
        panel->ShowCutMarkers();
    else
        panel->HideCutMarkers();
    // Runs for every effect, after the markers have been shown or hidden.
    panel->UpdateRangeBetweenMarkers();
    // Trim's cuts are stored as they are made, and subtitles are applied at once: neither has Apply.
    if (m_effectsWidget)
        m_effectsWidget->GetActionApplyEffect()->setVisible(effectId != GUI_EFFECT_TRIM && effectId != GUI_EFFECT_SUBTITLES);
}

void EffectMediator::SetLowVolume(bool lowVolume)
{
    // The value is kept even when there is no page yet; AttachPlayerWindow copies it to the
    // adjust-audio page when that exists.
    m_lowVolume = lowVolume;
    if (m_effectsWidget)
        m_effectsWidget->GetAdjustAudioSettingsWidget()->lowVolume = lowVolume;
    // The page has the new value before the controller updates the active effect. The call is made
    // without a player window as well.
    Guarded("Showing the sound's level", [&] { m_effectController->UpdateActiveEffect(); });
}

} // namespace Brenic
