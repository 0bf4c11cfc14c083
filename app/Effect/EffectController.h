// Which effect is being edited for which inputs. The controller keeps one active effect of the item
// that plays in the preview twice: as the item stores it and as it is being edited. An edit made on
// a settings page or on the frame over the video is pending while the two differ; the preview reads
// the items through GetItem, which carries the edit, so an edit shows before it is applied. Apply
// writes the edit into the playing item or into every item as entries of their effect lists.
// Leaving an effect with a pending edit asks the user (or takes the answer they asked to be
// remembered). GUI thread only, except the model's reports (OnItemHasInitialEffects).
#pragma once

#include "Application/StdMetaTypes.h"
#include "Effect/EffectItem.h"
#include "Effect/IEffectParameterChangeHandler.h"
#include "engine/ITranscoderItemInfoSource.h"
#include "engine/ITranscoderModelEvent.h"
#include "media/StreamInfoBase.h"

#include <QObject>
#include <QRectF>
#include <QSize>

#include <functional>
#include <list>
#include <memory>
#include <string>

namespace Brenic {

namespace App {
class ISettingsManager;
}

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

// The frame rectangle (relative to the picture) of an overlay's geometry tree; aspect receives
// the work rectangle's aspect ratio.
QRectF SelectionFrameParametersFromProperty(const Core::Property& property, double& aspect);
// The work rectangle's size in pixels (truncated).
QSize WorkRectFromProperty(const Core::Property& property);

// The user's answer to the question about unapplied edits.
enum class ApplyChoice {
    Apply,      // "Apply"
    DontApply,  // "Don't Apply"
    Closed,     // the window was closed without a choice: the edit stays and the action that asked stops
};
struct ApplyAnswer {
    ApplyChoice choice = ApplyChoice::Closed;
    bool remember = false;  // "Remember my choice" was ticked
};
// Asks the question (the program shows the apply dialog; tests answer themselves).
using ApplyQuestion = std::function<ApplyAnswer()>;

class EffectController : public QObject,
                         public ITranscoderItemInfoSource,
                         public IEffectParameterChangeHandler,
                         public ITranscoderModelEvent {
    Q_OBJECT
public:
    // Without a model the controller edits nothing of the list's items. settings: where a
    // remembered answer is kept (null: the application's product settings).
    explicit EffectController(TranscoderModel* model = nullptr,
                              std::shared_ptr<App::ISettingsManager> settings = nullptr);
    ~EffectController() override;
    EffectController(const EffectController&) = delete;
    EffectController& operator=(const EffectController&) = delete;

    // How the user is asked about unapplied edits. Without a question every ask counts as a
    // window closed without a choice (nothing is lost).
    void SetApplyQuestion(ApplyQuestion question) { m_question = std::move(question); }
    void SetSettingsManager(std::shared_ptr<App::ISettingsManager> settings) { m_settings = std::move(settings); }
    // The overlay side that draws the frame of the watermark, captions and crop; may be null.
    void SetParameterChangeHandler(IEffectParameterChangeHandler* handler) { m_parameterChangeHandler = handler; }

    // --- state, for the panels and the tests ---
    GUIEffectId GetActiveEffectId() const { return m_workingEffect->EffectId(); }
    const IEffectItem::SP& GetWorkingEffect() const { return m_workingEffect; }
    const IEffectItem::SP& GetStoredEffect() const { return m_storedEffect; }
    bool HasPendingChanges() const { return m_hasPendingChanges; }
    bool SelectionDiffers() const { return m_selectionDiffers; }
    bool ApplyWithoutEdits() const { return m_applyWithoutEdits; }
    bool IsApplyToAll() const { return m_applyToAll; }
    const std::string& GetPlayingItemUid() const { return m_playingItemUid; }
    const std::list<std::string>& GetSelectedItemUids() const { return m_selectedItemUids; }
    const std::list<std::string>& GetVideoItemUids() const { return m_videoItemUids; }
    const std::list<std::string>& GetAudioItemUids() const { return m_audioItemUids; }
    QSize GetPlayingItemResolution() const { return m_playingItemResolution; }
    int GetPresetChangeCount() const { return m_presetChanges; }

    // Settles a pending edit before a conversion starts or the player window closes: applied or
    // dropped as the user answers. False when the question was closed without a choice: the edit
    // stays pending and the caller does not go on.
    bool FlushEffects();
    // The answer to the question about unapplied edits, a remembered one without asking.
    ApplyChoice ShowApplyDialog();
    // The pending rule: the edit is pending while the working item differs from the stored one.
    void CheckChanges();
    // Reloads the active effect from the playing item (unless an edit is pending) and pushes it
    // to the overlay, the player and the pages; then UpdateControls.
    void UpdateActiveEffect();
    // Apply, Reset and the "applied" label of the effects panel.
    void UpdateControls();
    // A new effect item of the effect as the item stores it (trim: the trim controller's list).
    IEffectItem::SP GetEffectFromItem(const std::string& itemUid, const std::string& effectId) const;
    // Whether the items do not all store the same settings of the effect.
    bool HasDifferentEffect(const std::list<std::string>& itemUids, const std::string& effectId) const;
    // Whether the item has enabled video / audio streams (false for a watch-folder item).
    void ItemSupportEffectTypes(const std::string& itemUid, bool& video, bool& audio) const;
    // Rebuilds the selected items that take video and audio effects and tells the tool bar what
    // the playing item supports.
    void UpdateAvailableEffects();
    // Whether the item's output size follows its source (false only for a fixed custom size).
    bool ItemHasRelativeResize(const TranscoderDataItemInfo& item) const;

    // ITranscoderItemInfoSource: the model's item with the working edit in its video and audio
    // effect lists.
    TranscoderDataItemInfo GetItem(const std::string& uid) const override;
    size_t GetItemCount() const;

    // IEffectParameterChangeHandler: the frame over the video was moved or resized.
    void OnEffectParameterChanged(GUIEffectId effectId, const Core::Property& property) override;

    // ITranscoderModelEvent: the model found a rotation in the item's source (on an engine
    // thread): the item's picture is turned upright by a rotate effect, written on this object's
    // thread.
    void OnItemHasInitialEffects(const std::string& uid) override;
    // The same on this thread: writes the rotation the item's video declares.
    void ApplyInitialRotation(const std::string& uid);
    // Clockwise quarter turns of a rotation in degrees (any value, negative ones too).
    static int QuarterTurns(int degrees);

    // --- writing an effect item into a model item ---
    void ApplyEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplyCaptionsEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplyWatermarkEffect(const std::string& uid, const IEffectItem::SP& item);
    // The watermark and captions frames follow when the turn changes by an odd number of quarters.
    void ApplyRotationEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplyAdjustVideoEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplyAdjustAudioEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplyCropEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplyStabilizerEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplySubtitlesEffect(const std::string& uid, const IEffectItem::SP& item);
    void ApplyTrimEffect(const std::string& uid, const IEffectItem::SP& item);
    // Resets the effect of one item to its defaults.
    void ResetEffect(const std::string& itemUid, const GUIEffectId& effectId);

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

public slots:
    // The timeline's markers erased [start, end) of the playing item (source time).
    void ChangeTranscodingRange(avTime start, avTime end);
    // A preset was configured: cuts go from the items whose own preset writes pictures.
    void OnPresetChange();
    // The playing item's cut list; null without a model.
    std::shared_ptr<TrimController> GetTrimController() const { return m_trim; }
    // The item's applied effects (the list row's menu).
    void ShowEffectListForItem(const std::string& itemUid);
    // A settings page's edit: a tree named by the page's effect id.
    void ChangeEffectSettings(const Core::Property& settings);
    // Makes the effect the active one (settling a pending edit of another first).
    void ActivateEffect(const GUIEffectId& effectId, bool rebuildNet = true);
    void ChangePlayingItem(const std::string& itemUid);
    void ChangeSelectedItems(const std::list<std::string>& itemUids);
    void ApplyToAllWasTriggered(bool state) { m_applyToAll = state; }
    // Writes the working effect into the playing item or, with "Apply to all files", every item.
    void ApplyChanges();
    // Drops the pending flag (the next refresh brings the stored state back).
    void CancelChanges();
    // Resets the active effect to its defaults on the playing item (or every item).
    void ResetEffect();
    void ResendActiveEffectSettings() { UpdateActiveEffect(); }
    // Reopens the editor at an item's last used effect, or the nearest the selection supports.
    void ActivateEffectIfPossible(const std::string& effectId);
    void ActivateRotate();
    void ActivateCaptions();
    void ActivateWatermark();
    void ActivateAdjust();
    void ActivateAdjustAudio();
    void ActivateCrop();
    void ActivateVidstab();
    void ActivateTrim();
    void ActivateSubtitles();
    // A selected item changed: availability is computed again.
    void UpdateAvailableEffectsForItem(const std::string& itemUid);

signals:
    void TranscodingRangeChanged();
    void EffectsAvailable(bool available);
    void HideCutMarkers();
    void ShowCutMarkers();
    // The active effect's tree; every page fills itself from a tree named by its own effect id.
    void EffectSettingsChanged(const Core::Property& settings);
    void EffectActivated(const GUIEffectId& effectId);
    void SameEffectActivated(const GUIEffectId& effectId);
    // The preview should load the item again (its snapshot carries the edit).
    void VisibleChangesApplied(const std::string& itemUid, bool forceRebuildNet = false);
    void CutControllerErased();
    void ActiveItemChanged();
    void SwitchToOutput();
    void SwitchToInput();
    void PausePlayback();
    void NeedRebuildNet();
    void ActiveEffectApplyed();
    void ActiveEffectCanceled();
    void ActiveEffectReseted();
    void PlayingItemResolutionChanged(QSize resolution);
    void UpdateApplyControl(bool enabled);
    void UpdateResetControl(bool enabled);
    void UpdateLabelState(bool applied);
    void UpdateAvailableEffectsButtons(bool hasVideo, bool hasAudio, bool isImage, bool picturePreset);
    void ToggleApplyToAllVisibility(bool visible);
    void ShowPlayerPreviewLabel(bool visible);
    void ItemUidChanged(const std::string& itemUid);
    // An apply failed; nothing of it was kept. The text says why.
    void ApplyFailed(const QString& message);

private:
    void OnTrimUpdated();
    // ApplyChanges; false when the apply failed (nothing of it was kept and the edit stays).
    bool ApplyPending();
    // Loads the stored and the working item of the effect from the playing item.
    void LoadEffect(const GUIEffectId& effectId);
    // Whether the playing item, as stored, holds the active effect.
    bool IsActiveEffectApplied(const TranscoderDataItemInfo& item) const;
    App::ISettingsManager* Settings() const;

    std::shared_ptr<TrimController> m_trim;
    IEffectItem::SP m_workingEffect;
    IEffectItem::SP m_storedEffect;
    bool m_hasPendingChanges = false;
    bool m_selectionDiffers = false;
    IEffectParameterChangeHandler* m_parameterChangeHandler = nullptr;
    TranscoderModel* m_model = nullptr;
    std::string m_playingItemUid;
    std::list<std::string> m_selectedItemUids;
    std::list<std::string> m_videoItemUids;
    std::list<std::string> m_audioItemUids;
    QSize m_playingItemResolution{-1, -1};
    bool m_applyWithoutEdits = false;
    bool m_applyToAll = false;
    std::shared_ptr<App::ISettingsManager> m_settings;
    ApplyQuestion m_question;
    bool m_applying = false;
    int m_presetChanges = 0;
};

} // namespace Brenic

Q_DECLARE_METATYPE(Brenic::Core::Property)
