// Trim: a copy of the playing item's cut list.
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

class EffectItemTrim : public IEffectItem {
public:
    EffectItemTrim() { ResetEffect(); }

    // Takes only a tree named by the cut list's class id.
    bool UpdateSettings(const Core::Property& settings) override;
    // Takes a cut list (another record throws std::bad_cast).
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_TRIM; }
    Core::Property GetSettings() const override { return Proc::Settings2Property(cutSettings); }
    // The list that cuts nothing.
    void ResetEffect() override { cutSettings = Proc::SettingsFilterCutController(); }
    bool operator==(const IEffectItem& other) const override;

    Proc::SettingsFilterCutController cutSettings;
};

} // namespace Brenic
