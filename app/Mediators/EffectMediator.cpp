#include "Mediators/EffectMediator.h"

#include "Effect/EffectController.h"
#include "EffectPanels/ApplyEffectsDialog.h"

namespace Brenic {

EffectMediator::EffectMediator(TranscoderModel* model) : m_effectController(std::make_shared<EffectController>(model))
{
    // Unapplied edits are asked about with the apply dialog.
    m_effectController->SetApplyQuestion(AskWithApplyEffectsDialog);
}

EffectMediator::~EffectMediator() = default;

} // namespace Brenic
