#include "Effect/EffectController.h"

namespace Brenic {

bool EffectController::FlushEffects()
{
    return true;
}

void EffectController::OnPresetChange()
{
    ++m_presetChanges;
}

} // namespace Brenic
