// Which effect is being edited for which inputs, and the effects of the model's items. The effect
// editors are not part of this build: there is never a pending edit, so settling one always
// succeeds.
#pragma once

#include "Effect/EffectItem.h"
#include "engine/ITranscoderModelEvent.h"
#include "media/StreamInfoBase.h"

#include <QObject>

#include <memory>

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

class TranscoderModel;
class TrimController;

class EffectController : public QObject, public ITranscoderModelEvent {
    Q_OBJECT
public:
    // Without a model the controller edits nothing of the list's items.
    explicit EffectController(TranscoderModel* model = nullptr);
    ~EffectController() override;
    EffectController(const EffectController&) = delete;
    EffectController& operator=(const EffectController&) = delete;

    // The playing item's cut list; null without a model.
    const std::shared_ptr<TrimController>& GetTrimController() const { return m_trim; }
    // A new effect item of the effect as the item stores it (trim: the trim controller's list).
    IEffectItem::SP GetEffectFromItem(const std::string& itemUid, const std::string& effectId) const;

    // The model found a rotation in the item's source (on an engine thread): the item's picture is
    // turned upright by a rotate effect, written on this object's thread.
    void OnItemHasInitialEffects(const std::string& uid) override;
    // The same on this thread: writes the rotation the item's video declares.
    void ApplyInitialRotation(const std::string& uid);
    // Clockwise quarter turns of a rotation in degrees (any value, negative ones too).
    static int QuarterTurns(int degrees);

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
    TranscoderModel* m_model = nullptr;
    std::shared_ptr<TrimController> m_trim;
    int m_presetChanges = 0;
};

} // namespace Brenic
