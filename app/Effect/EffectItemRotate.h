// Rotate and flip: quarter turns clockwise and the two flip flags.
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

class EffectItemRotate : public IEffectItem {
public:
    // The rotation is taken modulo 4 quarter turns (a negative one turns the other way).
    explicit EffectItemRotate(Proc::SettingsEffectTranspose::Rotation rotation = Proc::SettingsEffectTranspose::ROTATION_0);

    bool UpdateSettings(const Core::Property& settings) override;
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_ROTATE; }
    Core::Property GetSettings() const override;
    void ResetEffect() override;
    bool operator==(const IEffectItem& other) const override;

    Proc::SettingsEffectFlip flipSettings;
    Proc::SettingsEffectTranspose transposeSettings;
};

} // namespace Brenic
