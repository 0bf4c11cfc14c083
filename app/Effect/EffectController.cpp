/*
 * Holds one effect open for editing on the playing item, as a working copy that the editor changes
 * and a stored copy read from the model. Where the two differ an edit is pending, and switching
 * effects, flushing or moving the selection to unrelated items first settles it through
 * ShowApplyDialog. UpdateActiveEffect reloads the working copy from the model unless an edit is
 * pending, so the pending flag must be right before it is called. GetItem lays the working effect
 * over the stored item, which lets the preview show an edit the model does not have yet. Views
 * learn of changes through signals, and trimming goes through a TrimController that exists only
 * when there is a model.
 */
#include "Effect/EffectController.h"

#include "Effect/AppliedEffectsMenu.h"
#include "Effect/EffectItemCaptions.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "Effect/EffectItemSubtitles.h"
#include "Effect/EffectItemWatermark.h"
#include "Effect/EffectSettings.h"
#include "Effect/EffectsFromItem.h"
#include "Player/TrimController.h"
#include "core/CallStack.h"
#include "engine/TranscoderModel.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "media/EffectListHelpers.h"
#include "media/StreamInfoVideo.h"
#include "presets/FormatConfiguration.h"
#include "presets/IPreset.h"
#include "presets/PresetFilterKeys.h"
#include "proc/FilterClassIds.h"

#include <glog/logging.h>

#include <algorithm>
#include <stdexcept>

namespace Brenic {

namespace {

// Trim and audio adjustment are left out: trim also suits items without a picture, and audio
// adjustment is tested against the audio streams instead.
bool IsVideoEffect(const GUIEffectId& id)
{
    return id == GUI_EFFECT_WATERMARK || id == GUI_EFFECT_CAPTIONS || id == GUI_EFFECT_ADJUST_COLORS ||
           id == GUI_EFFECT_ROTATE || id == GUI_EFFECT_CROP || id == GUI_EFFECT_STABILIZER ||
           id == GUI_EFFECT_SUBTITLES;
}

// Crop, trim and subtitles belong to one file: they are written to the playing item only.
bool IsPlayingItemOnly(const GUIEffectId& id)
{
    return id == GUI_EFFECT_CROP || id == GUI_EFFECT_TRIM || id == GUI_EFFECT_SUBTITLES;
}

bool Contains(const std::list<std::string>& list, const std::string& uid)
{
    return std::find(list.begin(), list.end(), uid) != list.end();
}

void AppendOnce(std::list<std::string>& list, const std::string& uid)
{
    if (!Contains(list, uid))
        list.push_back(uid);
}

// A null preset counts as one that writes no stream of the type.
bool PresetHasStream(const Conf::IPreset* preset, const std::string& type)
{
    return preset && !preset->GetStreamIndexes(type).empty();
}

std::string PresetContainer(const TranscoderDataItemInfo& item)
{
    const SP<const Conf::IPreset> preset = item.GetPreset();
    return preset ? preset->GetFormat() : std::string();
}

bool SourceIsImage(const TranscoderDataItemInfo& item)
{
    const auto info = item.GetSourceMetadata();
    return info && Conf::IsImageContainer(info->GetFormatId());
}

// An item the model does not know comes back with an empty uid, which is the test for a missing
// item throughout this code. Items under automatic conversion take no effects.
bool UsableForEffects(const TranscoderDataItemInfo& item)
{
    return !item.GetUid().empty() && item.GetSourceMetadata() && !item.IsAutoConvertation();
}

// Both ends must have video: an enabled stream in the source and a video stream in the preset. A
// film converted with a sound-only preset therefore gives false.
bool HasVideo(const TranscoderDataItemInfo& item)
{
    return !item.GetEnabledVideoStreams().empty() && PresetHasStream(item.GetPreset().get(), Conf::IPreset::STREAM_TYPE_VIDEO);
}

bool HasAudio(const TranscoderDataItemInfo& item)
{
    return !item.GetEnabledAudioStreams().empty() && PresetHasStream(item.GetPreset().get(), Conf::IPreset::STREAM_TYPE_AUDIO);
}

// Whether the combined video effects of the list hold an entry of one of the names.
bool AppliesVideoEffect(const ClientAPI::EffectList& video, std::initializer_list<const std::string*> names)
{
    // Video effects such as rotation and colours are packed into one applier entry of the list, so
    // their names are found in its unpacked settings and not in the list itself.
    const auto applier = ClientAPI::FindEffectInList(video, Proc::IFilterApplyEffectsVideo::CLASS_ID);
    if (!applier)
        return false;
    for (const Core::Property& entry : Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier))
        for (const std::string* name : names)
            if (entry.GetName() == *name)
                return true;
    return false;
}

// Compares with a tolerance, so that rounding in a frame passed through properties does not count
// as an edit.
bool SameRect(const QRectF& a, const QRectF& b)
{
    using EffectGeometry::FuzzyEqual;
    return FuzzyEqual(a.x(), b.x()) && FuzzyEqual(a.y(), b.y()) && FuzzyEqual(a.width(), b.width()) &&
           FuzzyEqual(a.height(), b.height());
}

// Whole numbers may be stored as integers, so both kinds are read. A missing key or another type
// gives 0.0, which the caller cannot tell from a stored zero.
double ReadDouble(const Core::Property& property, const std::string& key)
{
    const Core::Property* child = property.FindChild(key);
    if (!child)
        return 0.0;
    if (child->IsInt64())
        return double(child->GetInt64());
    return child->IsDouble() ? child->GetDouble() : 0.0;
}

// An item's record with other video and audio effect lists; everything else as stored.
class TranscoderDataItemInfoWithReplacedEffects : public TranscoderDataItemInfo {
public:
    // The base part is a copy of the item, and the two getters below hide its own lists. The
    // replacement works only through virtual calls: copying the object as a plain
    // TranscoderDataItemInfo would slice the new lists off.
    TranscoderDataItemInfoWithReplacedEffects(const TranscoderDataItemInfo& item, EffectList video, EffectList audio)
        : TranscoderDataItemInfo(item), m_video(std::move(video)), m_audio(std::move(audio))
    {
    }
    EffectList GetVideoEffectList() const override { return m_video; }
    EffectList GetAudioEffectList() const override { return m_audio; }

private:
    EffectList m_video;
    EffectList m_audio;
};

} // namespace

// Returns the frame and hands the aspect ratio back through the reference. Keys that are absent
// leave zeros, so a property without frame data gives an empty rectangle.
QRectF SelectionFrameParametersFromProperty(const Core::Property& property, double& aspect)
{
    aspect = ReadDouble(property, GUI_EFFECT_WORK_RECT_ASPECT_RATIO);
    return QRectF(ReadDouble(property, GUI_EFFECT_SELECTION_FRAME_X), ReadDouble(property, GUI_EFFECT_SELECTION_FRAME_Y),
                  ReadDouble(property, GUI_EFFECT_SELECTION_FRAME_WIDTH),
                  ReadDouble(property, GUI_EFFECT_SELECTION_FRAME_HEIGHT));
}

QSize WorkRectFromProperty(const Core::Property& property)
{
    // The conversion to int drops the fraction: a width of 1279.9 becomes 1279.
    return QSize(int(ReadDouble(property, GUI_EFFECT_WORK_RECT_WIDTH)), int(ReadDouble(property, GUI_EFFECT_WORK_RECT_HEIGHT)));
}

// The working effect starts as an EffectItemNone, so it can be dereferenced before any effect is
// loaded. Without a model the constructor stops early and m_trim stays null, which is why its
// users test it.
EffectController::EffectController(TranscoderModel* model, std::shared_ptr<App::ISettingsManager> settings)
    : m_workingEffect(new EffectItemNone()), m_model(model), m_settings(std::move(settings))
{
    // The signals' argument types, for queued connections and spies.
    qRegisterMetaType<Core::Property>("Core::Property");
    // Qt looks an argument type up by its name as spelled, so the same type is registered under
    // both spellings. The two names for std::string below follow the same rule.
    qRegisterMetaType<Core::Property>("Brenic::Core::Property");
    qRegisterMetaType<std::string>("std::string");
    qRegisterMetaType<std::string>("GUIEffectId");
    if (!m_model)
        return;
    m_trim = std::make_shared<TrimController>(*m_model);
    // These signals of the trim controller are passed on unchanged under this object's name, so
    // listeners need to connect to this object only. TrimUpdated differs: it goes to a slot that
    // reloads the effect first.
    connect(m_trim.get(), &TrimController::NeedRebuildNet, this, &EffectController::NeedRebuildNet);
    connect(m_trim.get(), &TrimController::TranscodingRangeChanged, this, &EffectController::TranscodingRangeChanged);
    connect(m_trim.get(), &TrimController::CutControllerErased, this, &EffectController::CutControllerErased);
    connect(m_trim.get(), &TrimController::ActiveItemChanged, this, &EffectController::ActiveItemChanged);
    connect(m_trim.get(), &TrimController::TrimUpdated, this, &EffectController::OnTrimUpdated);
}

EffectController::~EffectController() = default;

// The manager given to the constructor wins over the application's. The result is null when
// neither exists, so callers must test it; the pointer does not pass ownership.
App::ISettingsManager* EffectController::Settings() const
{
    if (m_settings)
        return m_settings.get();
    App::Application* app = App::Application::Instance();
    return app ? app->GetProductSettingsManager().get() : nullptr;
}

size_t EffectController::GetItemCount() const
{
    return m_model ? m_model->GetItemCount() : 0;
}

// With no item or no model the result is an EffectItemNone instead of null. The cut settings come
// from the trim controller and not from the item, with default ones when there is no controller.
IEffectItem::SP EffectController::GetEffectFromItem(const std::string& itemUid, const std::string& effectId) const
{
    if (itemUid.empty() || !m_model)
        return IEffectItem::SP(new EffectItemNone());
    return EffectFromItem(m_model->GetItem(itemUid), effectId,
                          m_trim ? m_trim->GetCutSettings() : Proc::SettingsFilterCutController());
}

// Replaces both copies and so drops whatever was edited. The effect is read twice on purpose: if
// both pointers shared one object, an edit would change both and CheckChanges would find no
// difference.
void EffectController::LoadEffect(const GUIEffectId& effectId)
{
    m_storedEffect = GetEffectFromItem(m_playingItemUid, effectId);
    m_workingEffect = GetEffectFromItem(m_playingItemUid, effectId);
}

void EffectController::CheckChanges()
{
    // Compares values and not the fact that something was touched, so an edit moved back to the
    // stored values is no longer pending.
    m_hasPendingChanges = !m_storedEffect || !(*m_workingEffect == *m_storedEffect);
}

// --- activation ---

void EffectController::ActivateEffect(const GUIEffectId& effectId, bool rebuildNet)
{
    // Choosing the effect that is already open keeps the edit and asks nothing. Crop still
    // switches the player to the input, as its frame is drawn on the uncropped picture.
    if (effectId == GetActiveEffectId()) {
        emit SameEffectActivated(effectId);
        if (effectId == GUI_EFFECT_CROP)
            emit SwitchToInput();
        return;
    }
    // The pending edit has to be settled here, because LoadEffect below overwrites the working
    // copy.
    if (m_hasPendingChanges) {
        switch (ShowApplyDialog()) {
        case ApplyChoice::Apply:
            // When applying fails the old effect stays open with its edit, and the signal sets the
            // views back to it.
            if (!ApplyPending()) {
                emit EffectActivated(GetActiveEffectId());
                return;
            }
            break;
        case ApplyChoice::DontApply:
            m_hasPendingChanges = false;
            emit ActiveEffectCanceled();
            break;
        case ApplyChoice::Closed:
            // The question was dismissed: the edit stays and the effect stays active (the tool
            // bar's buttons are set back to it).
            emit EffectActivated(GetActiveEffectId());
            return;
        }
    }
    emit ShowPlayerPreviewLabel(effectId != GUI_EFFECT_CROP && effectId != GUI_EFFECT_STABILIZER);
    LoadEffect(effectId);

    const GUIEffectId active = GetActiveEffectId();
    // This flag enables the Apply button although nothing was edited. Crop sets it from the result
    // of InitializeEffect, the stabilizer when it is already enabled.
    m_applyWithoutEdits = false;
    if (active == GUI_EFFECT_CROP) {
        emit SwitchToInput();
        if (auto* crop = dynamic_cast<EffectItemCrop*>(m_workingEffect.get()))
            m_applyWithoutEdits = crop->InitializeEffect();
    } else if (active == GUI_EFFECT_STABILIZER) {
        if (auto* stabilizer = dynamic_cast<EffectItemStabilizer*>(m_workingEffect.get()))
            m_applyWithoutEdits = stabilizer->enabled;
        emit SwitchToOutput();
    } else {
        emit SwitchToOutput();
    }
    emit ToggleApplyToAllVisibility(!IsPlayingItemOnly(active));

    if (!m_model || m_model->GetItem(m_playingItemUid).GetUid().empty())
        return;
    // Cleared before UpdateActiveEffect, which would otherwise skip reloading the effect from the
    // model.
    m_hasPendingChanges = false;
    // Records whether the selected items hold different settings of this effect; if so, Apply is
    // enabled without an edit. The audio items are compared only when the video items agree.
    m_selectionDiffers = HasDifferentEffect(m_videoItemUids, active);
    if (!m_selectionDiffers)
        m_selectionDiffers = HasDifferentEffect(m_audioItemUids, active);

    emit EffectActivated(active);
    UpdateActiveEffect();
    UpdateControls();
    emit EffectSettingsChanged(m_workingEffect->GetSettings());
    if (rebuildNet)
        emit NeedRebuildNet();
    emit PausePlayback();
}

// Rebuilds the lists of video and audio items from the selection and then opens the wanted effect,
// or another one when the selection cannot carry it.
void EffectController::ActivateEffectIfPossible(const std::string& effectId)
{
    m_videoItemUids.clear();
    m_audioItemUids.clear();
    bool hasVideo = false;
    bool hasAudio = false;
    bool isImage = false;
    bool audioOnly = false;
    for (const std::string& uid : m_selectedItemUids) {
        const TranscoderDataItemInfo item = m_model ? m_model->GetItem(uid) : TranscoderDataItemInfo();
        if (item.GetUid().empty() || item.IsAutoConvertation())
            continue;
        if (HasVideo(item)) {
            AppendOnce(m_videoItemUids, uid);
            hasVideo = true;
        }
        if (HasAudio(item)) {
            AppendOnce(m_audioItemUids, uid);
            hasAudio = true;
        }
        const std::string container = PresetContainer(item);
        isImage = Conf::IsImageContainer(container) || SourceIsImage(item);
        audioOnly = Conf::IsAudioContainer(container) || container == "aac";
    }
    const bool video = IsVideoEffect(effectId);
    const bool audio = effectId == GUI_EFFECT_ADJUST_AUDIO;
    GUIEffectId chosen = effectId;
    // The order of these tests decides the fallback. Crop wanted for a sound file whose preset
    // writes no video skips the first test because audioOnly is set, and ends at trim. Crop wanted
    // for a single picture with video passes the first two tests and becomes rotate.
    if (video && !hasVideo && !audioOnly)
        chosen = GUI_EFFECT_ROTATE;
    else if (audio && !hasAudio)
        chosen = GUI_EFFECT_ROTATE;
    else if (isImage && hasVideo)
        chosen = GUI_EFFECT_ROTATE;
    else if (audioOnly)
        chosen = GUI_EFFECT_TRIM;
    ActivateEffect(chosen, false);
}

void EffectController::ActivateRotate() { ActivateEffect(GUI_EFFECT_ROTATE, true); }
void EffectController::ActivateCaptions() { ActivateEffect(GUI_EFFECT_CAPTIONS, true); }
void EffectController::ActivateWatermark() { ActivateEffect(GUI_EFFECT_WATERMARK, true); }
void EffectController::ActivateAdjust() { ActivateEffect(GUI_EFFECT_ADJUST_COLORS, true); }
void EffectController::ActivateAdjustAudio() { ActivateEffect(GUI_EFFECT_ADJUST_AUDIO, true); }
void EffectController::ActivateCrop() { ActivateEffect(GUI_EFFECT_CROP, true); }
void EffectController::ActivateVidstab() { ActivateEffect(GUI_EFFECT_STABILIZER, true); }
void EffectController::ActivateTrim() { ActivateEffect(GUI_EFFECT_TRIM, true); }
void EffectController::ActivateSubtitles() { ActivateEffect(GUI_EFFECT_SUBTITLES, true); }

// Comparing neighbours is enough, since the search ends at the first difference: for settings A,
// A, B it returns true at the third item. An empty list or a single item gives false.
bool EffectController::HasDifferentEffect(const std::list<std::string>& itemUids, const std::string& effectId) const
{
    IEffectItem::SP previous;
    for (const std::string& uid : itemUids) {
        // Items without sound have no audio settings to compare, and would otherwise show up as a
        // difference.
        if (effectId == GUI_EFFECT_ADJUST_AUDIO) {
            bool video = false;
            bool audio = false;
            ItemSupportEffectTypes(uid, video, audio);
            if (!audio)
                continue;
        }
        IEffectItem::SP item = GetEffectFromItem(uid, effectId);
        if (previous && !(*item == *previous))
            return true;
        previous = item;
    }
    return false;
}

// Looks at the enabled streams of the source only, while HasVideo and HasAudio also ask the
// preset. Both results are reset first, so they are valid on the early returns too.
void EffectController::ItemSupportEffectTypes(const std::string& itemUid, bool& video, bool& audio) const
{
    video = false;
    audio = false;
    if (!m_model)
        return;
    const TranscoderDataItemInfo item = m_model->GetItem(itemUid);
    if (item.IsAutoConvertation())
        return;
    video = !item.GetEnabledVideoStreams().empty();
    audio = !item.GetEnabledAudioStreams().empty();
}

// --- the question ---

ApplyChoice EffectController::ShowApplyDialog()
{
    App::ISettingsManager* settings = Settings();
    const int remembered = settings ? settings->GetInt(Settings::rememberedEffectAction, Settings::rememberedEffectActionDefault)
                                    : Settings::rememberedEffectActionDefault;
    // A remembered choice answers without showing the question, so a caller may get Apply or
    // DontApply at once.
    if (remembered != Settings::rememberedEffectActionUndefined)
        return remembered == Settings::rememberedEffectActionApply ? ApplyChoice::Apply : ApplyChoice::DontApply;
    const ApplyAnswer answer = m_question ? m_question() : ApplyAnswer();
    // Returning here keeps a dismissed question from being remembered, so the settings receive
    // only apply or reject.
    if (answer.choice == ApplyChoice::Closed)
        return ApplyChoice::Closed;
    if (answer.remember && settings)
        settings->SetInt(Settings::rememberedEffectAction, answer.choice == ApplyChoice::Apply
                                                               ? Settings::rememberedEffectActionApply
                                                               : Settings::rememberedEffectActionReject);
    return answer.choice;
}

// Settles the pending edit before the caller goes on. False means that the edit is still open,
// because applying failed or the question was dismissed, and the caller should stop.
bool EffectController::FlushEffects()
{
    if (m_hasPendingChanges) {
        switch (ShowApplyDialog()) {
        case ApplyChoice::Apply:
            if (!ApplyPending())
                return false;
            break;
        case ApplyChoice::DontApply:
            // With the flag cleared, UpdateActiveEffect below loads the stored effect over the
            // rejected edit.
            m_hasPendingChanges = false;
            emit ActiveEffectCanceled();
            break;
        case ApplyChoice::Closed:
            return false;
        }
    }
    UpdateActiveEffect();
    return true;
}

// Leaves the working copy as it is; the next UpdateActiveEffect reads the stored effect again
// because the flag is clear.
void EffectController::CancelChanges()
{
    m_hasPendingChanges = false;
    emit ActiveEffectCanceled();
}

// --- edits ---

void EffectController::ChangeEffectSettings(const Core::Property& settings)
{
    if (m_workingEffect->UpdateSettings(settings)) {
        const GUIEffectId active = GetActiveEffectId();
        // Subtitles are applied with each change and do not wait for the Apply button.
        if (active == GUI_EFFECT_SUBTITLES)
            ApplyChanges();
        // Must come before UpdateActiveEffect: that method reloads the effect from the model when
        // nothing is pending, and would wipe out the change just made.
        CheckChanges();
        UpdateControls();
        UpdateActiveEffect();
        if (active == GUI_EFFECT_CROP)
            emit SwitchToInput();
        else
            emit SwitchToOutput();
    }
    emit PausePlayback();
}

void EffectController::OnEffectParameterChanged(GUIEffectId effectId, const Core::Property& property)
{
    // A report for an effect that is no longer open is dropped, so it cannot change the effect
    // that replaced it.
    if (effectId != GetActiveEffectId())
        return;
    double aspect = 0.0;
    const QRectF rect = SelectionFrameParametersFromProperty(property, aspect);
    const QSize work = WorkRectFromProperty(property);
    bool changed = false;
    if (effectId == GUI_EFFECT_CAPTIONS) {
        auto* captions = dynamic_cast<EffectItemCaptions*>(m_workingEffect.get());
        if (!captions)
            return;
        // Comparing first matters because UpdateActiveEffect sends the frame out through
        // m_parameterChangeHandler: a frame that comes back unaltered is not taken for an edit.
        changed = !SameRect(rect, captions->generator.GetFrame());
        if (changed) {
            captions->generator.SetResolution(QPoint(work.width(), work.height()));
            Core::Property frame(GUI_EFFECT_CAPTIONS);
            frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, rect.x());
            frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, rect.y());
            frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, rect.width());
            frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, rect.height());
            frame.SetChildT(GUI_EFFECT_WORK_RECT_ASPECT_RATIO, aspect);
            captions->generator.Initialize(frame);
        }
    } else if (effectId == GUI_EFFECT_WATERMARK) {
        auto* mark = dynamic_cast<EffectItemWatermark*>(m_workingEffect.get());
        if (!mark)
            return;
        // A change of the aspect ratio alone counts as an edit here, while for captions only the
        // frame is compared.
        changed = !SameRect(rect, mark->frameRect) || aspect != mark->frameAspectRatio;
        if (changed) {
            mark->workRectWidth = work.width();
            mark->workRectHeight = work.height();
            mark->frameRect = rect;
            mark->frameAspectRatio = aspect;
        }
    } else if (effectId == GUI_EFFECT_CROP) {
        auto* crop = dynamic_cast<EffectItemCrop*>(m_workingEffect.get());
        if (!crop)
            return;
        changed = crop->GetFrameRect() != rect;
        if (changed)
            crop->SetFrameRect(rect);
    } else {
        // Captions, watermark and crop are the effects with a frame. The exception is reached only
        // when another effect is open and a frame is reported for it.
        throw AddStack(std::logic_error("Unsupported effect id"));
    }
    if (!changed)
        return;
    // The same order as in ChangeEffectSettings: the flag is set first, so that UpdateActiveEffect
    // keeps the new frame.
    CheckChanges();
    UpdateControls();
    UpdateActiveEffect();
    if (effectId == GUI_EFFECT_CROP)
        emit SwitchToInput();
    else
        emit SwitchToOutput();
    emit PausePlayback();
}

// The trim controller already holds the new range, so both copies are read from it again.
// CheckChanges then compares two fresh reads, and a trim does not stay pending like other edits.
void EffectController::OnTrimUpdated()
{
    m_workingEffect = GetEffectFromItem(m_playingItemUid, GUI_EFFECT_TRIM);
    m_storedEffect = GetEffectFromItem(m_playingItemUid, GUI_EFFECT_TRIM);
    emit TranscodingRangeChanged();
    emit NeedRebuildNet();
    CheckChanges();
    emit PausePlayback();
}

void EffectController::ChangeTranscodingRange(avTime start, avTime end)
{
    if (m_trim)
        m_trim->UpdateRanges(start, end);
}

void EffectController::ShowEffectListForItem(const std::string& itemUid)
{
    // The stored effects, not the edit in progress: the model's item, not GetItem's.
    if (itemUid.empty() || !m_model)
        return;
    const TranscoderDataItemInfo item = m_model->GetItem(itemUid);
    if (!item.GetUid().empty())
        AppliedEffectsMenu::Show(item);
}

// --- selection, playing item, preset ---

void EffectController::ChangeSelectedItems(const std::list<std::string>& itemUids)
{
    if (GetActiveEffectId() == GUI_EFFECT_CROP)
        emit SwitchToInput();
    else
        emit SwitchToOutput();
    // No question is asked while m_applying is set, as the edit is being settled already.
    if (m_hasPendingChanges && !m_applying) {
        bool overlaps = false;
        // With a and b selected and an edit pending, a new selection of b and c shares b and asks
        // nothing, while c and d asks. An empty selection shares nothing and asks too.
        for (const std::string& uid : itemUids)
            overlaps = overlaps || Contains(m_selectedItemUids, uid);
        if (!overlaps) {
            // None of the items the edit was made for stays selected: the user settles the edit
            // for them before the selection moves on (a dismissed question keeps it pending).
            switch (ShowApplyDialog()) {
            case ApplyChoice::Apply:
                ApplyPending();
                break;
            case ApplyChoice::DontApply:
                // Cleared before UpdateActiveEffect, so that the stored effect replaces the
                // rejected edit.
                m_hasPendingChanges = false;
                emit ActiveEffectCanceled();
                UpdateActiveEffect();
                break;
            case ApplyChoice::Closed:
                break;
            }
        }
    }
    // Replaced only after the question, so the edit is settled while the old selection is still in
    // place.
    m_selectedItemUids = itemUids;
    UpdateAvailableEffects();
}

// An unknown uid leaves the playing item as it was, and the refresh below still runs. A pending
// edit is carried over to the new item, unless UpdateAvailableEffects cancels it because the item
// lacks the stream it needs.
void EffectController::ChangePlayingItem(const std::string& itemUid)
{
    if (m_model) {
        const TranscoderDataItemInfo item = m_model->GetItem(itemUid);
        if (!item.GetUid().empty()) {
            // Set before the signal and SetActiveItem, so that handlers asking for the playing
            // item get the new one.
            m_playingItemUid = itemUid;
            emit ItemUidChanged(itemUid);
            if (m_trim)
                m_trim->SetActiveItem(itemUid);
            const auto size = GetBoundingVideoFrameSize(item);
            m_playingItemResolution = QSize(size.first, size.second);
            emit PlayingItemResolutionChanged(m_playingItemResolution);
        }
    }
    UpdateAvailableEffects();
    UpdateActiveEffect();
    if (m_trim)
        m_trim->LoadTranscodingRange();
    UpdateControls();
}

// Sorts the selected items by what they can carry, then reports what the playing item can carry.
// When the playing item is unusable the lists are still refreshed, but no signal goes out.
void EffectController::UpdateAvailableEffects()
{
    m_videoItemUids.clear();
    m_audioItemUids.clear();
    if (!m_model)
        return;
    for (const std::string& uid : m_selectedItemUids) {
        const TranscoderDataItemInfo item = m_model->GetItem(uid);
        if (!UsableForEffects(item))
            continue;
        if (HasVideo(item))
            AppendOnce(m_videoItemUids, uid);
        if (HasAudio(item))
            AppendOnce(m_audioItemUids, uid);
    }
    const TranscoderDataItemInfo playing = m_model->GetItem(m_playingItemUid);
    if (!UsableForEffects(playing))
        return;
    const bool hasVideo = HasVideo(playing);
    const bool hasAudio = HasAudio(playing);
    const bool isImage = SourceIsImage(playing);
    // True for a picture source with any preset, and for a film whose preset writes pictures.
    const bool picturePreset = isImage || Conf::IsImageContainer(PresetContainer(playing));
    emit UpdateAvailableEffectsButtons(hasVideo, hasAudio, isImage, picturePreset);
    emit EffectsAvailable(hasVideo || hasAudio);
    const GUIEffectId active = GetActiveEffectId();
    // The playing item has lost the stream that the open effect works on, so an edit of it cannot
    // be kept.
    if ((IsVideoEffect(active) && !hasVideo) || (active == GUI_EFFECT_ADJUST_AUDIO && !hasAudio))
        CancelChanges();
    m_selectionDiffers = HasDifferentEffect(m_videoItemUids, active);
    if (!m_selectionDiffers)
        m_selectionDiffers = HasDifferentEffect(m_audioItemUids, active);
    UpdateControls();
}

void EffectController::UpdateAvailableEffectsForItem(const std::string& itemUid)
{
    if (Contains(m_selectedItemUids, itemUid))
        UpdateAvailableEffects();
}

void EffectController::OnPresetChange()
{
    // Counted before the early return, so the number grows with each call, even without a playing
    // item.
    ++m_presetChanges;
    if (!m_model || m_model->GetItem(m_playingItemUid).GetUid().empty())
        return;
    // Cuts go only from the items whose own preset writes pictures: the other items keep theirs.
    for (const std::string& uid : m_model->GetItemUids()) {
        const TranscoderDataItemInfo item = m_model->GetItem(uid);
        if (!Conf::IsImageContainer(PresetContainer(item)))
            continue;
        // Looked up first, so that items without a cut are not written to.
        if (ClientAPI::FindEffectInList(item.GetGlobalEffectList(), Proc::SettingsFilterCutController::CLASS_ID))
            m_model->RemoveGlobalEffectFromItem(uid, Proc::SettingsFilterCutController::CLASS_ID);
    }
    // The playing item may have lost its cut in the loop above, so its range is read again.
    if (m_trim)
        m_trim->LoadTranscodingRange();
}

// --- what the editor shows ---

bool EffectController::IsActiveEffectApplied(const TranscoderDataItemInfo& item) const
{
    // Answers for the item as it is passed in. UpdateControls passes the stored one, so an edit
    // that is still pending does not count as applied.
    const GUIEffectId active = GetActiveEffectId();
    const bool video = !item.GetEnabledVideoStreams().empty();
    const ClientAPI::EffectList list = item.GetVideoEffectList();
    if (active == GUI_EFFECT_ROTATE)
        return video && AppliesVideoEffect(list, {&Proc::SettingsEffectTranspose::CLASS_ID, &Proc::SettingsEffectFlip::CLASS_ID});
    if (active == GUI_EFFECT_ADJUST_COLORS)
        return video && AppliesVideoEffect(list, {&Proc::IEffectMagicEnhance::CLASS_ID,
                                                  &Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID});
    if (active == GUI_EFFECT_CROP)
        return video && AppliesVideoEffect(list, {&Proc::IResize::CLASS_ID});
    if (active == GUI_EFFECT_STABILIZER)
        return video && AppliesVideoEffect(list, {&Proc::SettingsEffectStabilizer::CLASS_ID});
    if (active == GUI_EFFECT_WATERMARK) {
        if (!video)
            return false;
        // The mixer entry alone is not enough: it must also carry the watermark mark, or another
        // use of the mixer would be taken for a watermark.
        for (const Core::Property& entry : list)
            if (entry.GetName() == Proc::IFilterVideoMixer::CLASS_ID && entry.ChildExists(Proc::IFilterWatermark::IS_WATERMARK))
                return true;
        return false;
    }
    if (active == GUI_EFFECT_CAPTIONS) {
        // Captions are kept as settings of the item and not in the effect list; settings without
        // text count as no captions.
        CaptionsGenerator generator;
        generator.Initialize(item.GetCaptionsSettings());
        return video && !generator.GetText().isEmpty();
    }
    if (active == GUI_EFFECT_SUBTITLES) {
        // Subtitles are stored in the effect list of each video stream, not in the item's list, so
        // one stream with a drawer is enough.
        for (const auto& stream : item.GetEnabledVideoStreams()) {
            const auto drawer = ClientAPI::FindEffectInList(stream->GetEffectList(), Proc::IFilterSubtitleDrawer::CLASS_ID);
            if (drawer && drawer->ChildExists(Proc::SettingsSubtitleDrawer::CLASS_ID))
                return true;
        }
        return false;
    }
    if (active == GUI_EFFECT_ADJUST_AUDIO) {
        if (item.GetEnabledAudioStreams().empty())
            return false;
        const ClientAPI::EffectList audio = item.GetAudioEffectList();
        return ClientAPI::FindEffectInList(audio, Proc::IFilterAudioVolume::CLASS_ID) ||
               ClientAPI::FindEffectInList(audio, Proc::IFilterApplyEffectsAudio::CLASS_ID);
    }
    if (active == GUI_EFFECT_TRIM)
        return bool(ClientAPI::FindEffectInList(item.GetGlobalEffectList(), Proc::SettingsFilterCutController::CLASS_ID));
    return false;
}

void EffectController::UpdateControls()
{
    // Apply is enabled for an edit, for a selection with differing settings, or for an effect that
    // may be applied as it stands. It is sent even when there is no playing item; the other two
    // signals need one.
    emit UpdateApplyControl(m_hasPendingChanges || m_selectionDiffers || m_applyWithoutEdits);
    if (!m_model)
        return;
    const TranscoderDataItemInfo item = m_model->GetItem(m_playingItemUid);
    if (item.GetUid().empty())
        return;
    const bool applied = IsActiveEffectApplied(item);
    // Reset is offered for a stored effect as well as for an edit that has not been applied.
    emit UpdateResetControl(applied || m_hasPendingChanges);
    emit UpdateLabelState(applied);
}

// Brings the editor and the preview in line with the working effect. With an edit pending it shows
// the edit; otherwise it reads the effect from the model again.
void EffectController::UpdateActiveEffect()
{
    // Kept aside because the signals and the handler called below can lead back into this object
    // and change the flag. It is put back before UpdateControls, so a mere refresh does not create
    // or lose an edit.
    const bool pending = m_hasPendingChanges;
    m_applyWithoutEdits = false;
    const GUIEffectId active = GetActiveEffectId();
    if (!pending) {
        LoadEffect(active);
        if (auto* crop = dynamic_cast<EffectItemCrop*>(m_workingEffect.get()))
            m_applyWithoutEdits = crop->InitializeEffect();
        else if (auto* stabilizer = dynamic_cast<EffectItemStabilizer*>(m_workingEffect.get()))
            m_applyWithoutEdits = stabilizer->enabled;
    }
    // Watermark and captions pass their settings to the handler, while the other effects announce
    // a visible change. Rotate and crop also ask for a rebuild, and crop uses the handler too, as
    // it has a frame.
    if (active == GUI_EFFECT_WATERMARK || active == GUI_EFFECT_CAPTIONS) {
        if (m_parameterChangeHandler)
            m_parameterChangeHandler->OnEffectParameterChanged(active, m_workingEffect->GetSettings());
    } else {
        if (active == GUI_EFFECT_ROTATE)
            emit NeedRebuildNet();
        emit VisibleChangesApplied(m_playingItemUid, false);
        if (active == GUI_EFFECT_CROP) {
            if (m_parameterChangeHandler)
                m_parameterChangeHandler->OnEffectParameterChanged(GUI_EFFECT_CROP, m_workingEffect->GetSettings());
            emit NeedRebuildNet();
        }
    }
    emit EffectSettingsChanged(m_workingEffect->GetSettings());
    m_hasPendingChanges = pending;
    UpdateControls();
}

// --- the preview's items ---

TranscoderDataItemInfo EffectController::GetItem(const std::string& uid) const
{
    // The stored item with the working effect laid over it, for the preview. The model is not
    // changed, and an unknown uid gives the empty item back.
    if (!m_model)
        return TranscoderDataItemInfo();
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    if (item.GetUid().empty())
        return item;
    EffectList video = item.GetVideoEffectList();
    EffectList audio = item.GetAudioEffectList();
    InsertEffectSettings(video, audio, m_workingEffect, ItemHasRelativeResize(item));
    const TranscoderDataItemInfoWithReplacedEffects replaced(item, std::move(video), std::move(audio));
    // The cast is needed: the derived object itself would match the copy constructor, which slices
    // off the replaced lists. Through the interface the lists are read by virtual calls.
    return TranscoderDataItemInfo(static_cast<const ITranscoderDataItemInfo&>(replaced));
}

// False only when the preset sets a custom frame size with a mode other than smart fit or up to.
// Missing settings at an earlier step give true, while a custom size without a mode gives false.
bool EffectController::ItemHasRelativeResize(const TranscoderDataItemInfo& item) const
{
    using Keys = Conf::PresetFilterKeys;
    const SP<const Conf::IPreset> preset = item.GetPreset();
    if (!preset)
        return true;
    const Core::Property* resize = nullptr;
    // Declared outside the loop because resize points into it; a copy local to the loop would be
    // gone by the time resize is read.
    Core::Property stream;
    for (int index : preset->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_VIDEO)) {
        stream = preset->GetStream(size_t(index));
        resize = stream.FindChild(Keys::RESIZE_FILTER_CLASS_ID);
        if (resize)
            break;
    }
    if (!resize || (resize->GetName().empty() && resize->Count() == 0) || resize->IsEmpty())
        return true;
    const Core::Property* s = resize->FindChild(Keys::RESIZE_CLASS_ID);
    if (!s)
        return true;
    const Core::Property* sizeMode = s->FindChild(Keys::FRAME_SIZE_MODE);
    if (!sizeMode || !sizeMode->IsString() || sizeMode->GetString() != Keys::FRAME_SIZE_CUSTOM)
        return true;
    const Core::Property* mode = s->FindChild(Keys::MODE);
    const std::string m = mode && mode->IsString() ? mode->GetString() : std::string();
    return m == Keys::MODE_SMART_FIT || m == Keys::MODE_UP_TO;
}

// --- rotation declared by the source ---

int EffectController::QuarterTurns(int degrees)
{
    // The remainder of a negative number is negative in C++, so a full turn is added: -90 becomes
    // 270 and then 3 quarter turns.
    const int normal = ((degrees % 360) + 360) % 360;
    return ((normal + 45) / 90) % 4;
}

void EffectController::OnItemHasInitialEffects(const std::string& uid)
{
    // The model calls from its own thread; the item is written on this object's thread, where
    // every other edit of effects happens.
    QMetaObject::invokeMethod(this, [this, uid] { ApplyInitialRotation(uid); }, Qt::QueuedConnection);
}

void EffectController::ApplyInitialRotation(const std::string& uid)
{
    if (!m_model)
        return;
    // Read again here because the call was queued, and the item may have been removed in the
    // meantime.
    const TranscoderDataItemInfo item = m_model->GetItem(uid);
    if (item.GetUid().empty() || item.IsAutoConvertation())
        return;
    const auto video = item.GetEnabledVideoStreams();
    // The first enabled video stream decides for the whole item. No stream, or one of another
    // type, counts as not turned.
    const auto* stream = video.empty() ? nullptr : dynamic_cast<const ClientAPI::StreamInfoVideo*>(video.front().get());
    const int turns = stream ? QuarterTurns(stream->GetRotation()) : 0;
    if (turns == 0)
        return;
    // The rotation is absolute: a second report of the same item writes the same entry again.
    IEffectItem::SP rotate(new EffectItemRotate(turns));
    // Written to the item directly, without the pending flag or the question, since the angle
    // comes from the source and not from the user.
    ApplyRotationEffect(uid, rotate);
    LOG(INFO) << "The picture of " << item.GetSourcePath().utf8string() << " is turned by " << turns * 90
              << " degrees, as its source declares";
}

} // namespace Brenic
