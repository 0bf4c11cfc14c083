// Stabilisation: its settings record, and whether it is on (not part of the tree).
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

class EffectItemStabilizer : public IEffectItem {
public:
    EffectItemStabilizer() = default;

    bool UpdateSettings(const Core::Property& settings) override;
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_STABILIZER; }
    Core::Property GetSettings() const override;
    // Defaults, and off.
    void ResetEffect() override;
    // Compares the records only.
    bool operator==(const IEffectItem& other) const override;

    Proc::SettingsEffectStabilizer stabilizerSettings;
    bool enabled = true;
};

} // namespace Brenic
