/*
 * Reads volume, normalisation and the noise gate from several tree shapes into four plain fields,
 * and writes them back in one shape, with a volume child and a gate child. UpdateSettings handles
 * volume and gate in two independent steps, so a tree that carries one of them leaves the other's
 * fields alone.
 */
#include "Effect/EffectItemAdjustAudio.h"

#include "proc/FilterClassIds.h"

namespace Brenic {

bool EffectItemAdjustAudio::UpdateSettings(const Core::Property& settings)
{
    using Volume = Proc::IFilterAudioVolume;
    // The volume child wins. Without it, both keys must sit directly in the tree; one of them
    // alone changes nothing.
    if (const Core::Property* child = settings.FindChild(Volume::CLASS_ID)) {
        volume = int(child->GetChild(Volume::VOLUME_VALUE).GetInt64());
        normalize = child->GetChild(Volume::NORMALIZE_MODE).GetBool();
    } else if (settings.ChildExists(Volume::VOLUME_VALUE) && settings.ChildExists(Volume::NORMALIZE_MODE)) {
        // The stored volume filter's own settings.
        volume = int(settings.GetChild(Volume::VOLUME_VALUE).GetInt64());
        normalize = settings.GetChild(Volume::NORMALIZE_MODE).GetBool();
    }
    // The stored audio effect list holds its gates as children of the gate's class id too, but
    // without the page's flag: it is told apart by its own name.
    if (settings.GetName() != Proc::IFilterApplyEffectsAudio::CLASS_ID) {
        if (const Core::Property* gate = settings.FindChild(Proc::SettingsAudioNoiseGate::CLASS_ID)) {
            noiseThreshold = gate->GetChild(THRESHOLD).GetDouble();
            noiseGateEnabled = gate->GetChild(NOISE_GATE_ENABLED).GetBool();
        }
    } else {
        // The stored audio effect list: a gate in it is on.
        for (const Core::Property& effect : Proc::IFilterApplyEffectsAudio::FilterSettings2SettingsEffects(settings)) {
            // Other audio effects in the list are passed over. If several gates carry a threshold,
            // the last one decides.
            if (effect.GetName() != Proc::SettingsAudioNoiseGate::CLASS_ID)
                continue;
            if (const Core::Property* threshold = effect.FindChild(THRESHOLD)) {
                noiseThreshold = threshold->GetDouble();
                // Presence in the list stands for the switch, as stored gates have no flag. This
                // path can turn the gate on but not off: a list without a gate keeps the previous
                // noiseGateEnabled.
                noiseGateEnabled = true;
            }
        }
    }
    return true;
}

bool EffectItemAdjustAudio::UpdateSettings(const Proc::Settings&)
{
    ThrowNotImplemented();
}

Core::Property EffectItemAdjustAudio::GetSettings() const
{
    Core::Property p(GUI_EFFECT_ADJUST_AUDIO);
    Core::Property v(Proc::IFilterAudioVolume::CLASS_ID);
    // Widened to a 64-bit integer to match the GetInt64 call that reads it in UpdateSettings.
    v.SetChildT(Proc::IFilterAudioVolume::VOLUME_VALUE, (long long)volume);
    v.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, normalize);
    p.SetChild(v);
    Core::Property gate(Proc::SettingsAudioNoiseGate::CLASS_ID);
    gate.SetChildT(THRESHOLD, noiseThreshold);
    gate.SetChildT(NOISE_GATE_ENABLED, noiseGateEnabled);
    p.SetChild(gate);
    return p;
}

void EffectItemAdjustAudio::ResetEffect()
{
    // The same values as the member initialisers in the header, so a reset item equals a newly
    // made one.
    volume = 100;
    normalize = false;
    noiseThreshold = DEFAULT_NOISE_LEVEL;
    noiseGateEnabled = DEFAULT_NOISE_ENABLED;
}

bool EffectItemAdjustAudio::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    const auto& b = dynamic_cast<const EffectItemAdjustAudio&>(other);
    return volume == b.volume && normalize == b.normalize && noiseThreshold == b.noiseThreshold &&
           noiseGateEnabled == b.noiseGateEnabled;
}

} // namespace Brenic
