// Which effect is being edited for which inputs. The effect editors are not part of this build:
// there is never a pending edit, so settling one always succeeds.
#pragma once

namespace Brenic {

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
