/*
 * Keeps colour and denoise settings as two records plus four separate switches, and moves both
 * through one tree with a child per record. UpdateSettings and GetSettings carry the switches
 * beside the records without combining them. UpdateAutoSettings does that step, so it has to run
 * after a switch changes and before the colour record is used for its automatic fields.
 */
#include "Effect/EffectItemAdjust.h"

namespace Brenic {

namespace {

void TakeBool(const Core::Property& node, const std::string& key, bool& field)
{
    // A missing key leaves the field as it was, so a partial tree cannot clear a switch by
    // omission.
    if (const Core::Property* p = node.FindChild(key))
        field = p->GetBool();
}

} // namespace

bool EffectItemAdjust::UpdateSettings(const Core::Property& settings)
{
    if (const Core::Property* enhance = settings.FindChild(Proc::IEffectMagicEnhance::CLASS_ID)) {
        enhanceSettings = Proc::IEffectMagicEnhance::Property2Settings(*enhance);
        TakeBool(*enhance, ADJUST_VIDEO_MAGIC_ENCHANCE, magicEnhance);
        TakeBool(*enhance, ADJUST_VIDEO_AUTO_CONTRAST, autoContrast);
        TakeBool(*enhance, ADJUST_VIDEO_WHITE_BALANCE, whiteBalance);
    }
    if (const Core::Property* denoise = settings.FindChild(Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID)) {
        denoiseSettings = Proc::Property2SettingsChromaLuma(*denoise);
        TakeBool(*denoise, DENOISE_ENABLED, denoiseEnabled);
    }
    // True even when neither child was present, so the result does not tell whether anything
    // changed.
    return true;
}

bool EffectItemAdjust::UpdateSettings(const Proc::Settings&)
{
    ThrowNotImplemented();
}

Core::Property EffectItemAdjust::GetSettings() const
{
    Core::Property p(GUI_EFFECT_ADJUST_COLORS);
    Core::Property enhance = Proc::IEffectMagicEnhance::Settings2Property(enhanceSettings);
    // The switches go in as extra keys of the record's own child, where UpdateSettings looks for
    // them.
    enhance.SetChildT(ADJUST_VIDEO_MAGIC_ENCHANCE, magicEnhance);
    enhance.SetChildT(ADJUST_VIDEO_AUTO_CONTRAST, autoContrast);
    enhance.SetChildT(ADJUST_VIDEO_WHITE_BALANCE, whiteBalance);
    p.SetChild(enhance);
    Core::Property denoise = Proc::Settings2Property(denoiseSettings);
    denoise.SetChildT(DENOISE_ENABLED, denoiseEnabled);
    p.SetChild(denoise);
    return p;
}

void EffectItemAdjust::ResetEffect()
{
    enhanceSettings = Proc::SettingsEffectMagicEnhance();
    denoiseSettings = Proc::SettingsEffectDenoiseChromaLuma();
    magicEnhance = autoContrast = whiteBalance = denoiseEnabled = false;
}

bool EffectItemAdjust::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    // The id check above comes first because a reference dynamic_cast throws std::bad_cast on
    // another item class.
    const auto& b = dynamic_cast<const EffectItemAdjust&>(other);
    return enhanceSettings == b.enhanceSettings && denoiseSettings == b.denoiseSettings &&
           magicEnhance == b.magicEnhance && autoContrast == b.autoContrast && whiteBalance == b.whiteBalance &&
           denoiseEnabled == b.denoiseEnabled;
}

void EffectItemAdjust::UpdateAutoSettings()
{
    // With magicEnhance on and autoContrast off, the record gets autoContrast 1 and magicEnhance
    // 1, while the autoContrast switch itself stays false.
    enhanceSettings.autoContrast = (magicEnhance || autoContrast) ? 1 : 0;
    enhanceSettings.magicEnhance = magicEnhance ? 1 : 0;
    enhanceSettings.whiteBalance = whiteBalance ? 1 : 0;
}

} // namespace Brenic
