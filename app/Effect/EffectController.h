// Which effect is being edited for which inputs. The effect editors are not part of this build:
// there is never a pending edit, so settling one always succeeds.
#pragma once

#include "Effect/EffectItem.h"
#include "media/StreamInfoBase.h"

namespace Brenic {

// No effect is being edited: an empty tree, and nothing to take.
class EffectItemNone : public IEffectItem {
public:
    EffectItemNone() = default;
    bool UpdateSettings(const Core::Property&) override { return false; }
    bool UpdateSettings(const Proc::Settings&) override { return false; }
    GUIEffectId EffectId() const override { return GUI_EFFECT_NONE; }
    Core::Property GetSettings() const override { return Core::Property(std::string()); }
    void ResetEffect() override {}
    bool operator==(const IEffectItem& other) const override { return other.EffectId() == EffectId(); }
};

class EffectController {
public:
    EffectController() = default;
    EffectController(const EffectController&) = delete;
    EffectController& operator=(const EffectController&) = delete;

    // Applies or discards a pending edit; false would abandon what asked (a conversion start).
    bool FlushEffects();
    // A newly configured preset.
    void OnPresetChange();

    int GetPresetChangeCount() const { return m_presetChanges; }

    // --- an effect item as entries of an item's effect lists ---
    // Each takes a copy of a list and edits it in place: the entries of that effect are added,
    // replaced or removed, every other entry stays. An item of another class leaves the list as
    // it is.
    using EffectList = ClientAPI::EffectList;
    // The preview's lists with the item's edit in them (a watermark or captions being edited are
    // left out: their overlay shows them).
    void InsertEffectSettings(EffectList& video, EffectList& audio, const IEffectItem::SP& item,
                              bool relativeResize) const;
    // overlays: also turn the watermark and captions frames when the picture turns by a quarter.
    void InsertRotationSettings(EffectList& video, const IEffectItem::SP& item, bool overlays) const;
    // True when the item's image differs from the watermark the list had. removeOnly: only
    // remove the list's watermark (false then).
    bool InsertWatermarkSettings(EffectList& video, const IEffectItem::SP& item, bool removeOnly) const;
    void InsertAdjustSettings(EffectList& video, const IEffectItem::SP& item) const;
    void InsertDenoiseSettings(EffectList& video, const IEffectItem::SP& item) const;
    void InsertAdjustAudioSettings(EffectList& audio, const IEffectItem::SP& item) const;
    void InsertNoiseGateSettings(EffectList& audio, const IEffectItem::SP& item) const;
    // overlays: rescale the watermark and captions frames to the cropped picture.
    void InsertCropSettings(EffectList& video, const IEffectItem::SP& item, bool overlays) const;
    void InsertStabilizerSettings(EffectList& video, const IEffectItem::SP& item, bool unused = false) const;
    // Removes the captions overlay (the preview of captions being edited).
    void InsertCaptionsSettings(EffectList& video, const IEffectItem::SP& item = nullptr) const;
    // The index of the last entry of that name, -1 when none.
    static int FindEffectInApplyer(const EffectList& effects, const std::string& classId);

private:
    int m_presetChanges = 0;
};

} // namespace Brenic
