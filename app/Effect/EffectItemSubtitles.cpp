/*
 * Wraps one subtitle drawer record, which can be replaced whole from a tree or from a typed
 * record. Both ways check the class id first and leave the record untouched when it differs. The
 * constructor goes through ResetEffect, so a new item and a reset one hold the same values.
 */
#include "Effect/EffectItemSubtitles.h"

namespace Brenic {

bool EffectItemSubtitles::UpdateSettings(const Core::Property& settings)
{
    if (settings.GetName() != Proc::SettingsSubtitleDrawer::CLASS_ID)
        return false;
    drawerSettings = Proc::Property2SettingsSubtitleDrawer(settings);
    return true;
}

bool EffectItemSubtitles::UpdateSettings(const Proc::Settings& settings)
{
    if (settings.GetClassId() != Proc::SettingsSubtitleDrawer::CLASS_ID)
        return false;
    // The id check above keeps this reference cast from throwing on a record of another type.
    drawerSettings = dynamic_cast<const Proc::SettingsSubtitleDrawer&>(settings);
    return true;
}

void EffectItemSubtitles::ResetEffect()
{
    drawerSettings = Proc::SettingsSubtitleDrawer();
    drawerSettings.verticalPosition = 0;
    drawerSettings.horizontalPosition = 0;
    drawerSettings.timeShift = 0;
    drawerSettings.horizontalAlignment = Proc::SettingsSubtitleDrawer::H_DEFAULT;
    drawerSettings.verticalAlignment = Proc::SettingsSubtitleDrawer::V_DEFAULT;
}

bool EffectItemSubtitles::operator==(const IEffectItem& other) const
{
    if (other.EffectId() != EffectId())
        return false;
    return drawerSettings == dynamic_cast<const EffectItemSubtitles&>(other).drawerSettings;
}

} // namespace Brenic
