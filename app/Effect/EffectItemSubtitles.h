// Burnt-in subtitles: the drawer's placement and time shift.
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

class EffectItemSubtitles : public IEffectItem {
public:
    EffectItemSubtitles() { ResetEffect(); }

    // Takes only a tree named by the drawer record's class id.
    bool UpdateSettings(const Core::Property& settings) override;
    // Takes a drawer record; a record of another class id gives false.
    bool UpdateSettings(const Proc::Settings& settings) override;
    GUIEffectId EffectId() const override { return GUI_EFFECT_SUBTITLES; }
    Core::Property GetSettings() const override { return Proc::Settings2Property(drawerSettings); }
    void ResetEffect() override;
    bool operator==(const IEffectItem& other) const override;

    Proc::SettingsSubtitleDrawer drawerSettings;
};

} // namespace Brenic
