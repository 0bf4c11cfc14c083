/*
 * Holds a copy of a cut list, taken from a tree or a typed record and compared by value.
 */
#include "Effect/EffectItemTrim.h"

namespace Brenic {

bool EffectItemTrim::UpdateSettings(const Core::Property& settings)
{
    if (settings.GetName() != Proc::SettingsFilterCutController::CLASS_ID)
        return false;
    cutSettings = Proc::Property2SettingsCutController(settings);
    return true;
}

bool EffectItemTrim::UpdateSettings(const Proc::Settings& settings)
{
    const auto& list = dynamic_cast<const Proc::SettingsFilterCutController&>(settings);
    // Only the intervals and the tag are taken over; the tree overload above replaces the whole
    // record.
    cutSettings.intervals = list.intervals;
    cutSettings.tag = list.tag;
    return true;
}

bool EffectItemTrim::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    return cutSettings == dynamic_cast<const EffectItemTrim&>(other).cutSettings;
}

} // namespace Brenic
