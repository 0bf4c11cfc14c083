// Audio adjustment: volume in per cent, normalisation, and the noise gate.
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

class EffectItemAdjustAudio : public IEffectItem {
public:
    // Keys of the noise-gate child of the tree.
    inline static const std::string THRESHOLD = "threshold";
    inline static const std::string NOISE_GATE_ENABLED = "noiseGateEnabled";
    // What a page shows for a tree without the noise-gate child.
    inline static const double DEFAULT_NOISE_LEVEL = -30.0;
    inline static const bool DEFAULT_NOISE_ENABLED = false;

    EffectItemAdjustAudio() = default;

    // Takes the volume child (or the stored volume filter's own settings), then the noise-gate
    // child (or the gates of the stored audio effect list).
    bool UpdateSettings(const Core::Property& settings) override;
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_ADJUST_AUDIO; }
    Core::Property GetSettings() const override;
    void ResetEffect() override;
    // The threshold compares exactly, so a NaN is never equal.
    bool operator==(const IEffectItem& other) const override;

    int volume = 100;
    bool normalize = false;
    double noiseThreshold = DEFAULT_NOISE_LEVEL;
    bool noiseGateEnabled = DEFAULT_NOISE_ENABLED;
};

} // namespace Brenic
