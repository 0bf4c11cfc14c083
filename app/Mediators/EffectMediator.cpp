#include "Mediators/EffectMediator.h"

#include "Effect/EffectController.h"

namespace Brenic {

EffectMediator::EffectMediator(TranscoderModel* model) : m_effectController(std::make_shared<EffectController>(model))
{
}

EffectMediator::~EffectMediator() = default;

} // namespace Brenic
