#include "Mediators/EffectMediator.h"

#include "Effect/EffectController.h"

namespace Brenic {

EffectMediator::EffectMediator() : m_effectController(std::make_shared<EffectController>())
{
}

EffectMediator::~EffectMediator() = default;

} // namespace Brenic
