#include "Mediators/EffectMediator.h"

#include "Effect/AppliedEffectsMenu.h"
#include "Effect/EffectController.h"
#include "EffectPanels/ApplyEffectsDialog.h"
#include "MainWindow/MainForm.h"
#include "Player/PlayerControlPanel.h"
#include "PlayerWindow/PlayerWidget.h"
#include "engine/Transcoder.h"
#include "engine/TranscoderModel.h"

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

namespace Brenic {

namespace {

// Failures of the editor's work end in the log, never in Qt's event loop.
template <class Work>
void Guarded(const char* what, Work work)
{
    try {
        work();
    } catch (const std::exception& e) {
        LOG(ERROR) << what << " failed: " << boost::diagnostic_information(e);
    } catch (...) {
        LOG(ERROR) << what << " failed: an unknown error";
    }
}

} // namespace

EffectMediator::EffectMediator(MainForm& form, const std::shared_ptr<Transcoder>& transcoder)
    : m_form(form), m_transcoder(transcoder)
{
    qRegisterMetaType<GUIEffectId>("Brenic::GUIEffectId");
    qRegisterMetaType<std::string>("std::string");
    if (const std::shared_ptr<PlayerWidget> player = m_form.GetPlayerWidget()) {
        m_effectsWidget = player->GetEffectsWidget();
        m_effectsToolBar = player->GetEffectsToolBar();
    }
    TranscoderModel* model = m_transcoder ? &m_transcoder->GetModel() : nullptr;
    m_effectController = std::make_shared<EffectController>(model);
    // Unapplied edits are asked about with the apply dialog.
    m_effectController->SetApplyQuestion(AskWithApplyEffectsDialog);
    // The controller hears of the rotations the model finds in the sources; the player mediator
    // unregisters it.
    if (model)
        model->RegisterEventHandler(m_effectController.get());

    EffectController* controller = m_effectController.get();
    connect(this, &EffectMediator::ResendActiveEffectSettings, controller, &EffectController::ResendActiveEffectSettings);
    // A row asks for the effects applied to its item.
    connect(&m_form, &MainForm::WidgetModelItemEffectListRequested, controller, [controller](const std::string& uid) {
        Guarded("Showing the applied effects", [&] { controller->ShowEffectListForItem(uid); });
    });
    connect(controller, &EffectController::EffectActivated, this, &EffectMediator::OnEffectActivated);
    connect(controller, &EffectController::SameEffectActivated, this, &EffectMediator::OnEffectActivated);
    if (PlayerControlPanel* panel = Panel()) {
        connect(panel, &PlayerControlPanel::TranscodingRangeChanged, controller, [controller](avTime start, avTime end) {
            Guarded("Cutting", [&] { controller->ChangeTranscodingRange(start, end); });
        });
        connect(controller, &EffectController::SwitchToOutput, panel, &PlayerControlPanel::SwitchToOutputMode);
        connect(controller, &EffectController::SwitchToInput, panel, &PlayerControlPanel::SwitchToInputMode);
    }
    connect(controller, &EffectController::PausePlayback, this, &EffectMediator::PausePlayback);
    connect(controller, &EffectController::NeedRebuildNet, this, &EffectMediator::NeedRebuildNet);
    connect(controller, &EffectController::VisibleChangesApplied, this, &EffectMediator::VisibleChangesApplied);
    connect(controller, &EffectController::EffectActivated, this, &EffectMediator::EffectActivated);
    connect(controller, &EffectController::ShowCutMarkers, this, &EffectMediator::ShowCutMarkers);
    connect(controller, &EffectController::HideCutMarkers, this, &EffectMediator::HideCutMarkers);
    connect(controller, &EffectController::ShowPlayerPreviewLabel, this, &EffectMediator::ShowPlayerPreviewLabel);
}

EffectMediator::~EffectMediator() = default;

bool EffectMediator::CanClosePlayer()
{
    bool settled = false;
    Guarded("Settling the effect edit", [&] { settled = m_effectController->FlushEffects(); });
    return settled;
}

void EffectMediator::OnPlayerClose()
{
    Guarded("Settling the effect edit", [&] { m_effectController->FlushEffects(); });
}

PlayerControlPanel* EffectMediator::Panel() const
{
    const std::shared_ptr<PlayerWidget> player = m_form.GetPlayerWidget();
    return player ? player->GetPlayerPlaybackControlPanelFromPlayer() : nullptr;
}

void EffectMediator::OnEffectActivated(GUIEffectId effectId)
{
    PlayerControlPanel* panel = Panel();
    if (!panel)
        return;
    if (effectId == GUI_EFFECT_TRIM)
        panel->ShowCutMarkers();
    else
        panel->HideCutMarkers();
}

void EffectMediator::SetLowVolume(bool lowVolume)
{
    m_lowVolume = lowVolume;
    Guarded("Showing the sound's level", [&] { m_effectController->UpdateActiveEffect(); });
}

} // namespace Brenic
