// Colour adjustment: the colour record with its three automatic switches, and denoising.
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

class EffectItemAdjust : public IEffectItem {
public:
    // Flags kept inside the colour child (the first three) and the denoise child of the tree.
    inline static const std::string ADJUST_VIDEO_MAGIC_ENCHANCE = "ADJUST_VIDEO_MAGIC_ENCHANCE";
    inline static const std::string ADJUST_VIDEO_AUTO_CONTRAST = "ADJUST_VIDEO_AUTO_CONTRAST";
    inline static const std::string ADJUST_VIDEO_WHITE_BALANCE = "ADJUST_VIDEO_WHITE_BALANCE";
    inline static const std::string DENOISE_ENABLED = "DENOISE_ENABLED";

    EffectItemAdjust() = default;

    // Each child present replaces its record whole, then its flags when present.
    bool UpdateSettings(const Core::Property& settings) override;
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_ADJUST_COLORS; }
    Core::Property GetSettings() const override;
    void ResetEffect() override;
    bool operator==(const IEffectItem& other) const override;

    // Copies the automatic flags into the colour record (1 on, 0 off): its automatic contrast is
    // on with magic enhance or auto contrast.
    void UpdateAutoSettings();

    Proc::SettingsEffectMagicEnhance enhanceSettings;
    Proc::SettingsEffectDenoiseChromaLuma denoiseSettings;
    bool magicEnhance = false;
    bool autoContrast = false;
    bool whiteBalance = false;
    bool denoiseEnabled = false;
};

} // namespace Brenic
