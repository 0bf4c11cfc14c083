// Which effect is being edited for which inputs. The effect editors are not part of this build:
// there is never a pending edit, so settling one always succeeds.
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

// No effect is being edited: an empty tree, and nothing to take.
class EffectItemNone : public IEffectItem {
public:
    EffectItemNone() = default;
    bool UpdateSettings(const Core::Property&) override { return false; }
    bool UpdateSettings(const Proc::Settings&) override { return false; }
    GUIEffectId EffectId() const override { return GUI_EFFECT_NONE; }
    Core::Property GetSettings() const override { return Core::Property(std::string()); }
    void ResetEffect() override {}
    bool operator==(const IEffectItem& other) const override { return other.EffectId() == EffectId(); }
};

class EffectController {
public:
    EffectController() = default;
    EffectController(const EffectController&) = delete;
    EffectController& operator=(const EffectController&) = delete;

    // Applies or discards a pending edit; false would abandon what asked (a conversion start).
    bool FlushEffects();
    // A newly configured preset.
    void OnPresetChange();

    int GetPresetChangeCount() const { return m_presetChanges; }

private:
    int m_presetChanges = 0;
};

} // namespace Brenic
