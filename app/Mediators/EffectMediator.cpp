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

    // A row asks for the effects applied to its item.
    connect(&m_form, &MainForm::WidgetModelItemEffectListRequested, this, [this](const std::string& uid) {
        if (uid.empty() || !m_transcoder)
            return;
        Guarded("Showing the applied effects", [&] {
            const TranscoderDataItemInfo item = m_transcoder->GetModel().GetItem(uid);
            if (!item.GetUid().empty())
                AppliedEffectsMenu::Show(item);
        });
    });
}

EffectMediator::~EffectMediator() = default;

void EffectMediator::OnPlayerClose()
{
    Guarded("Settling the effect edit", [&] { m_effectController->FlushEffects(); });
}

void EffectMediator::OnEffectActivated(GUIEffectId effectId)
{
    const std::shared_ptr<PlayerWidget> player = m_form.GetPlayerWidget();
    if (!player)
        return;
    PlayerControlPanel* panel = player->GetPlayerPlaybackControlPanelFromPlayer();
    if (effectId == GUI_EFFECT_TRIM)
        panel->ShowCutMarkers();
    else
        panel->HideCutMarkers();
}

void EffectMediator::SetLowVolume(bool lowVolume)
{
    m_lowVolume = lowVolume;
}

} // namespace Brenic
