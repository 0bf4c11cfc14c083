// Captions: the caption generator's state.
#pragma once

#include "Effect/CaptionsGenerator.h"
#include "Effect/EffectItem.h"

namespace Brenic {

class EffectItemCaptions : public IEffectItem {
public:
    EffectItemCaptions() = default;

    bool UpdateSettings(const Core::Property& settings) override;
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_CAPTIONS; }
    Core::Property GetSettings() const override { return generator.GetSettings(); }
    void ResetEffect() override { generator = CaptionsGenerator(); }
    // Text, font, colours and transparency exactly; the frame by its shape and place on the
    // generators' resolutions.
    bool operator==(const IEffectItem& other) const override;

    CaptionsGenerator generator;
};

} // namespace Brenic
