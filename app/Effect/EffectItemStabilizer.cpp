/*
 * Keeps the stabiliser record together with an on/off flag. Taking a tree switches the effect on
 * and a reset switches it off, while GetSettings and the comparison deal with the record alone.
 */
#include "Effect/EffectItemStabilizer.h"

namespace Brenic {

bool EffectItemStabilizer::UpdateSettings(const Core::Property& settings)
{
    // The record may be a child of the effect's tree, as GetSettings writes it, or the tree
    // itself, as EffectFromItem passes it.
    if (const Core::Property* record = settings.FindChild(Proc::SettingsEffectStabilizer::CLASS_ID))
        stabilizerSettings = Proc::Property2SettingsStabilizer(*record);
    else if (settings.GetName() == Proc::SettingsEffectStabilizer::CLASS_ID)  // the stored effect itself
        stabilizerSettings = Proc::Property2SettingsStabilizer(settings);
    // A tree without a record also gets here and turns the effect on with the record it had.
    enabled = true;
    return true;
}

bool EffectItemStabilizer::UpdateSettings(const Proc::Settings&)
{
    ThrowNotImplemented();
}

Core::Property EffectItemStabilizer::GetSettings() const
{
    Core::Property p(GUI_EFFECT_STABILIZER);
    p.SetChild(Proc::Settings2Property(stabilizerSettings));
    return p;
}

void EffectItemStabilizer::ResetEffect()
{
    stabilizerSettings = Proc::SettingsEffectStabilizer();
    enabled = false;
}

bool EffectItemStabilizer::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    return stabilizerSettings == dynamic_cast<const EffectItemStabilizer&>(other).stabilizerSettings;
}

} // namespace Brenic
