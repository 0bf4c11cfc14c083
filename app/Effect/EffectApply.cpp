// Writing the working effect into the model's items, and resetting an effect on them.
#include "Effect/EffectController.h"

#include "Effect/EffectItemCaptions.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemSubtitles.h"
#include "Effect/EffectItemWatermark.h"
#include "Player/TrimController.h"
#include "engine/TranscoderModel.h"
#include "media/EffectListHelpers.h"
#include "presets/FormatConfiguration.h"
#include "proc/FilterClassIds.h"

#include <QCoreApplication>

#include <glog/logging.h>

#include <algorithm>
#include <exception>

namespace Brenic {

namespace {

using EffectList = ClientAPI::EffectList;

bool Contains(const std::list<std::string>& list, const std::string& uid)
{
    return std::find(list.begin(), list.end(), uid) != list.end();
}

// Replaces the whole list: the old entries are removed first and the new ones added in list order.
// An exception in between leaves the item with part of its list, which is why ApplyPending takes a
// backup beforehand.
void WriteVideoList(TranscoderModel& model, const std::string& uid, const EffectList& list)
{
    model.RemoveAllVideoEffectsFromItem(uid);
    for (const Core::Property& entry : list)
        model.AddVideoEffectForItem(uid, entry);
}

void WriteAudioList(TranscoderModel& model, const std::string& uid, const EffectList& list)
{
    model.RemoveAllAudioEffectsFromItem(uid);
    for (const Core::Property& entry : list)
        model.AddAudioEffectForItem(uid, entry);
}

// Reads the turn from the transpose setting inside the video container, counted in quarters; 0
// when there is no container or no transpose in it.
int StoredTurns(const EffectList& video)
{
    const auto applier = ClientAPI::FindEffectInList(video, Proc::IFilterApplyEffectsVideo::CLASS_ID);
    if (!applier)
        return 0;
    const EffectList inner = Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier);
    const int t = EffectController::FindEffectInApplyer(inner, Proc::SettingsEffectTranspose::CLASS_ID);
    return t < 0 ? 0 : Proc::Property2SettingsTranspose(inner[size_t(t)]).rotation;
}

// The combining settings of a watermark entry; null for any other entry.
Core::Property* WatermarkCombining(Core::Property& entry)
{
    if (entry.GetName() != Proc::IFilterVideoMixer::CLASS_ID || !entry.ChildExists(Proc::IFilterWatermark::IS_WATERMARK))
        return nullptr;
    Core::Property* merge = entry.FindChild(Proc::MetaGraph::MERGE_WITH);
    if (!merge || merge->Count() == 0)
        return nullptr;
    // Just the first merge entry is looked at. The result points into the given entry, so writing
    // through it changes the caller's list.
    return merge->GetChild(0).FindChild(Proc::MetaGraph::MERGE_SETTINGS);
}

// What one item held before an apply wrote into it, so that a failed apply can put it back.
struct ItemBackup {
    std::string uid;
    EffectList video;
    EffectList audio;
    Core::Property captions;
    ioPath watermark;
    // One list for each enabled video stream; Restore uses the position here as the stream index.
    std::vector<EffectList> streams;
};

ItemBackup Backup(const TranscoderDataItemInfo& item)
{
    ItemBackup b;
    b.uid = item.GetUid();
    b.video = item.GetVideoEffectList();
    b.audio = item.GetAudioEffectList();
    b.captions = item.GetCaptionsSettings();
    b.watermark = item.GetWatermarkFile();
    for (const auto& stream : item.GetEnabledVideoStreams())
        b.streams.push_back(stream->GetEffectList());
    return b;
}

// Writes back what Backup read. The stream indexes hold as long as the set of enabled streams has
// not changed since then.
void Restore(TranscoderModel& model, const ItemBackup& b)
{
    WriteVideoList(model, b.uid, b.video);
    WriteAudioList(model, b.uid, b.audio);
    model.SetCaptionsSettingsForItem(b.uid, b.captions);
    model.SetWatermarkFile(b.uid, b.watermark);
    for (size_t i = 0; i < b.streams.size(); ++i)
        model.UpdateEffectsListForItemsStream(b.uid, b.streams[i], unsigned(i));
}

} // namespace

// Drops the result; a caller that must know whether the edit went through uses ApplyPending or
// listens to ApplyFailed.
void EffectController::ApplyChanges()
{
    ApplyPending();
}

// Writes the working effect into its target items, all or nothing. False means that a write failed
// and the pending flags are untouched; without a model there is nothing to write and the result is
// true.
bool EffectController::ApplyPending()
{
    if (!m_model)
        return true;
    const GUIEffectId id = GetActiveEffectId();
    std::list<std::string> targets;
    // Crop, trim and subtitles go to the playing item alone, even when the user chose to apply to
    // all items.
    if (id == GUI_EFFECT_CROP || id == GUI_EFFECT_TRIM || id == GUI_EFFECT_SUBTITLES || !m_applyToAll) {
        targets.push_back(m_playingItemUid);
    } else {
        for (const std::string& uid : m_model->GetItemUids())
            targets.push_back(uid);
    }
    // Raised just around the selection change, to mark that change as part of an apply.
    m_applying = true;
    ChangeSelectedItems(targets);
    m_applying = false;

    // Taken after the selection change, which settles the lists, and copied, so the loop does not
    // depend on the members while the model is being written. Adjusting audio walks the audio
    // items, trim the selected ones, and the other effects the video items.
    const std::list<std::string> walk =
        id == GUI_EFFECT_TRIM ? m_selectedItemUids : id == GUI_EFFECT_ADJUST_AUDIO ? m_audioItemUids : m_videoItemUids;
    std::vector<ItemBackup> written;
    try {
        for (const std::string& uid : walk) {
            // The backup is stored before the write, so an item that fails halfway is restored
            // along with those already finished.
            written.push_back(Backup(m_model->GetItem(uid)));
            ApplyEffect(uid, m_workingEffect);
        }
    } catch (const std::exception& e) {
        // Nothing of a failed apply stays: the items written before the failure get back what
        // they held, and the edit stays pending.
        for (const ItemBackup& b : written) {
            // Each restore has its own try block: one item that cannot be put back is logged and
            // the others still get their turn.
            try {
                Restore(*m_model, b);
            } catch (const std::exception& again) {
                LOG(ERROR) << "The effects of an item could not be restored: " << again.what();
            }
        }
        LOG(ERROR) << "The effect could not be applied: " << e.what();
        emit ApplyFailed(QCoreApplication::translate("EffectController", "The effect could not be applied: %1")
                             .arg(QString::fromStdString(e.what())));
        return false;
    }

    // The stored item takes over the applied settings. Some items read a tree as steps from
    // their present state (the turn), so a fresh item takes the working item's tree; where that
    // does not give an equal item, the item as now stored is read back.
    IEffectItem::SP stored = IEffectItem::Create(id);
    stored->UpdateSettings(m_workingEffect->GetSettings());
    if (!(*stored == *m_workingEffect))
        stored = GetEffectFromItem(m_playingItemUid, id);
    // Reached after all the items were written; from here on the applied state is the one later
    // edits are measured against.
    m_storedEffect = stored;
    m_hasPendingChanges = false;
    m_selectionDiffers = false;
    m_applyWithoutEdits = false;
    UpdateControls();
    emit ActiveEffectApplyed();
    if (id == GUI_EFFECT_CROP)
        emit NeedRebuildNet();
    return true;
}

// Chooses the writer by the item's own effect id, not by the active effect, so ResetEffect can
// pass an item of another kind. A null item or an id without a branch writes nothing.
void EffectController::ApplyEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!item)
        return;
    const GUIEffectId id = item->EffectId();
    if (id == GUI_EFFECT_CAPTIONS)
        ApplyCaptionsEffect(uid, item);
    else if (id == GUI_EFFECT_WATERMARK)
        ApplyWatermarkEffect(uid, item);
    else if (id == GUI_EFFECT_ROTATE)
        ApplyRotationEffect(uid, item);
    else if (id == GUI_EFFECT_ADJUST_COLORS)
        ApplyAdjustVideoEffect(uid, item);
    else if (id == GUI_EFFECT_ADJUST_AUDIO)
        ApplyAdjustAudioEffect(uid, item);
    else if (id == GUI_EFFECT_CROP)
        ApplyCropEffect(uid, item);
    else if (id == GUI_EFFECT_STABILIZER)
        ApplyStabilizerEffect(uid, item);
    else if (id == GUI_EFFECT_SUBTITLES)
        ApplySubtitlesEffect(uid, item);
    else if (id == GUI_EFFECT_TRIM)
        ApplyTrimEffect(uid, item);
}

void EffectController::ApplyCaptionsEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!m_model || !Contains(m_videoItemUids, uid))
        return;
    const auto* captions = dynamic_cast<const EffectItemCaptions*>(item.get());
    Core::Property settings{std::string()};
    // Without a text a bare property is stored in place of the captions tree, so font and colours
    // alone do not count as captions.
    if (captions && !captions->generator.GetText().isEmpty())
        settings = captions->GetSettings();
    m_model->SetCaptionsSettingsForItem(uid, settings);
}

void EffectController::ApplyWatermarkEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!m_model || !Contains(m_videoItemUids, uid))
        return;
    const TranscoderDataItemInfo info = m_model->GetItem(uid);
    const auto* mark = dynamic_cast<const EffectItemWatermark*>(item.get());
    if (info.GetUid().empty() || !mark)
        return;
    EffectList list = info.GetVideoEffectList();
    // The image file is recorded only when the insertion reports success, while the list is
    // written back in both cases.
    if (InsertWatermarkSettings(list, item, false))
        m_model->SetWatermarkFile(uid, ioPath(mark->imagePath));
    WriteVideoList(*m_model, uid, list);
}

// Stores the turn and, when it changes by an odd number of quarters on an item with a relative
// resize, also swaps the sides of the watermark's work rectangle and refits the captions to the
// turned picture.
void EffectController::ApplyRotationEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!m_model)
        return;
    const TranscoderDataItemInfo info = m_model->GetItem(uid);
    const auto* rotate = dynamic_cast<const EffectItemRotate*>(item.get());
    if (info.GetUid().empty() || !rotate)
        return;
    EffectList list = info.GetVideoEffectList();
    const bool relative = ItemHasRelativeResize(info);
    // The overlays follow a change of the turn by an odd number of quarters (not the new turn
    // alone: applying 90 degrees again, or turning back to 0, must not leave them turned).
    const bool quarter = (StoredTurns(list) - rotate->transposeSettings.rotation) % 2 != 0;
    // From here on the list holds the new turn, so the difference had to be taken before. Stored 1
    // and new 2 give -1, and -1 % 2 is -1 in C++, which is why the test above is != 0 and not ==
    // 1.
    InsertRotationSettings(list, item, relative);
    if (quarter && relative) {
        for (Core::Property& entry : list) {
            Core::Property* c = WatermarkCombining(entry);
            if (!c)
                continue;
            const Core::Property* w = c->FindChild(GUI_EFFECT_WORK_RECT_WIDTH);
            const Core::Property* h = c->FindChild(GUI_EFFECT_WORK_RECT_HEIGHT);
            if (!w || !h)
                continue;
            // Both sides are read before either is written, since w and h point into the tree
            // being changed: 1280 by 720 becomes 720 by 1280.
            const long long width = EffectGeometry::ReadInteger(*w);
            const long long height = EffectGeometry::ReadInteger(*h);
            c->SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, height);
            c->SetChildT(GUI_EFFECT_WORK_RECT_HEIGHT, width);
        }
        IEffectItem::SP stored = GetEffectFromItem(uid, GUI_EFFECT_CAPTIONS);
        if (auto* captions = dynamic_cast<EffectItemCaptions*>(stored.get())) {
            CaptionsGenerator& g = captions->generator;
            const QPoint res = g.GetResolution();
            // The ratio of the picture before the turn; a height of 0 falls back to 1.0 instead of
            // dividing by zero.
            const double k = res.y() > 0 ? double(res.x()) / double(res.y()) : 1.0;
            const QRectF f = g.GetFrame();
            g.SetResolution(QPoint(res.y(), res.x()));
            // A width of 0 makes k 0, and the divisions below need it above 0.
            if (k > 0) {
                Core::Property frame(GUI_EFFECT_CAPTIONS);
                frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, f.x() / k);
                frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, f.y() / k);
                // Width and height keep their size in pixels on the swapped resolution. At 640 by
                // 480 k is 1.333: a width of 0.6 becomes 0.8, and both 0.6 * 640 and 0.8 * 480 are
                // 384; a height of 0.2 becomes 0.15, and both 0.2 * 480 and 0.15 * 640 are 96.
                frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, f.width() * k);
                frame.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, f.height() / k);
                // The tree carries the four frame keys and nothing else, so text, font and colours
                // stay as they were.
                g.Initialize(frame);
            }
            ApplyCaptionsEffect(uid, stored);
        }
    }
    WriteVideoList(*m_model, uid, list);
}

void EffectController::ApplyAdjustVideoEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!m_model || !Contains(m_videoItemUids, uid))
        return;
    const TranscoderDataItemInfo info = m_model->GetItem(uid);
    if (info.GetUid().empty())
        return;
    EffectList list = info.GetVideoEffectList();
    // Both insertions work on the same copy of the list, so the second builds on the first and the
    // item is written once.
    InsertAdjustSettings(list, item);
    InsertDenoiseSettings(list, item);
    WriteVideoList(*m_model, uid, list);
}

void EffectController::ApplyAdjustAudioEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!m_model || !Contains(m_audioItemUids, uid))
        return;
    const TranscoderDataItemInfo info = m_model->GetItem(uid);
    if (info.GetUid().empty())
        return;
    // The list holds the effect entries only: the conversion converts the sound to what each
    // filter takes by itself, so no resample or format entries are written around them (they
    // would be wrapped again on every apply).
    EffectList list = info.GetAudioEffectList();
    InsertAdjustAudioSettings(list, item);
    InsertNoiseGateSettings(list, item);
    WriteAudioList(*m_model, uid, list);
}

void EffectController::ApplyCropEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!m_model || !Contains(m_videoItemUids, uid))
        return;
    const TranscoderDataItemInfo info = m_model->GetItem(uid);
    auto* crop = dynamic_cast<EffectItemCrop*>(item.get());
    if (info.GetUid().empty() || !crop)
        return;
    const bool relative = ItemHasRelativeResize(info);
    EffectList list = info.GetVideoEffectList();
    const auto size = GetBoundingVideoFrameSize(info);
    // The size comes from the item being written. When it is unknown, the crop keeps the source
    // size and rectangle it already has.
    if (size.first > 0 && size.second > 0) {
        // The item is shared with the caller, so in an apply this updates the working effect
        // itself, the one ApplyPending later compares with the stored item.
        crop->sourceWidth = size.first;
        crop->sourceHeight = size.second;
        crop->RecalculateRect();
    }
    InsertCropSettings(list, item, relative);
    WriteVideoList(*m_model, uid, list);
    IEffectItem::SP stored = GetEffectFromItem(uid, GUI_EFFECT_CAPTIONS);
    if (auto* captions = dynamic_cast<EffectItemCaptions*>(stored.get())) {
        captions->generator.SetResolution(QPoint(size.first, size.second));
        // An item without a caption text gains no captions here, as ApplyCaptionsEffect then
        // stores a bare property.
        ApplyCaptionsEffect(uid, stored);
    }
}

void EffectController::ApplyStabilizerEffect(const std::string& uid, const IEffectItem::SP& item)
{
    if (!m_model)
        return;
    const TranscoderDataItemInfo info = m_model->GetItem(uid);
    const auto source = info.GetSourceMetadata();
    // Still images are never stabilised.
    if (info.GetUid().empty() || !source || Conf::IsImageContainer(source->GetFormatId()))
        return;
    EffectList list = info.GetVideoEffectList();
    // An item without video effects first gets an empty container entry; a list that has entries
    // goes to the insertion as it is.
    if (list.empty())
        list.push_back(Proc::IFilterApplyEffectsVideo::SettingsEffects2FilterSettings({}));
    InsertStabilizerSettings(list, item);
    WriteVideoList(*m_model, uid, list);
    IEffectItem::SP stored = GetEffectFromItem(uid, GUI_EFFECT_CAPTIONS);
    if (stored && stored->EffectId() == GUI_EFFECT_CAPTIONS)
        ApplyCaptionsEffect(uid, stored);
}

// Writes the subtitle placement into the drawer entry of each enabled video stream that has one.
// Settings equal to the defaults are stored as the absence of the settings child, so the defaults
// never create a drawer.
void EffectController::ApplySubtitlesEffect(const std::string& uid, const IEffectItem::SP& item)
{
    const auto* subtitles = dynamic_cast<const EffectItemSubtitles*>(item.get());
    if (!m_model || !subtitles)
        return;
    const TranscoderDataItemInfo info = m_model->GetItem(uid);
    if (info.GetUid().empty())
        return;
    const EffectItemSubtitles defaults;
    // Subtitles placed on the subtitles page are drawn into the picture: the first video stream
    // gets the drawer when no stream has one yet (nothing else puts it there).
    const auto streams = info.GetEnabledVideoStreams();
    const bool hasDrawer = std::any_of(streams.begin(), streams.end(), [](const auto& stream) {
        return bool(ClientAPI::FindEffectInList(stream->GetEffectList(), Proc::IFilterSubtitleDrawer::CLASS_ID));
    });
    unsigned index = 0;
    for (const auto& stream : streams) {
        EffectList list = stream->GetEffectList();
        auto drawer = ClientAPI::FindEffectInList(list, Proc::IFilterSubtitleDrawer::CLASS_ID);
        // For example, with two streams, no drawer and a changed placement, stream 0 gets a new
        // drawer and stream 1 stays as it is. If stream 1 already had a drawer, that one alone
        // would be updated.
        if (!drawer && !hasDrawer && index == 0 && !(subtitles->drawerSettings == defaults.drawerSettings))
            drawer = Core::Property(Proc::IFilterSubtitleDrawer::CLASS_ID);
        if (drawer) {
            if (subtitles->drawerSettings == defaults.drawerSettings) {
                // The drawer itself stays in the list; without this child the applied-effects menu
                // no longer shows its "Subtitles" row.
                drawer->RemoveChild(Proc::SettingsSubtitleDrawer::CLASS_ID);
            } else if (Core::Property* child = drawer->FindChild(Proc::SettingsSubtitleDrawer::CLASS_ID)) {
                child->CopyDataFrom(subtitles->GetSettings());
            } else {
                drawer->SetChild(Proc::SettingsSubtitleDrawer::CLASS_ID, subtitles->GetSettings());
            }
            ClientAPI::UpdateEffectInList(list, std::move(*drawer));
            m_model->UpdateEffectsListForItemsStream(uid, list, index);
        }
        // Streams without a drawer are counted too, because the model is addressed by the position
        // among the enabled streams.
        ++index;
    }
    emit NeedRebuildNet();
}

void EffectController::ApplyTrimEffect(const std::string& /*uid*/, const IEffectItem::SP& /*item*/)
{
    // The trim controller keeps the cut list in the item while it is edited: nothing to write.
    emit TranscodingRangeChanged();
    emit NeedRebuildNet();
}

// Resets the active effect on the same targets an apply would choose, then reloads it from the
// model. Unlike an apply it does not use the working effect, so unsaved edits are dropped.
void EffectController::ResetEffect()
{
    const GUIEffectId id = GetActiveEffectId();
    std::list<std::string> targets;
    if (m_model && m_applyToAll && id != GUI_EFFECT_TRIM && id != GUI_EFFECT_CROP && id != GUI_EFFECT_SUBTITLES) {
        for (const std::string& uid : m_model->GetItemUids())
            targets.push_back(uid);
    } else {
        targets.push_back(m_playingItemUid);
    }
    // The reset replaces the edit: no question about it.
    m_hasPendingChanges = false;
    ChangeSelectedItems(targets);
    for (const std::string& uid : m_selectedItemUids) {
        // Trim is reset through its controller, since ApplyTrimEffect writes nothing into the
        // item.
        if (id == GUI_EFFECT_TRIM) {
            if (m_trim)
                m_trim->Reset();
        } else {
            ResetEffect(uid, id);
        }
    }
    // Cleared once more in case the steps above raised it, before the active effect is reloaded.
    m_hasPendingChanges = false;
    UpdateActiveEffect();
    // The crop frame is shown in the input view, so a reset crop brings that view forward.
    if (GetActiveEffectId() == GUI_EFFECT_CROP)
        emit SwitchToInput();
    emit ActiveEffectReseted();
}

// Starts from what this item has stored, resets that and writes it through the normal apply path,
// so the checks and side effects there hold for a reset as well.
void EffectController::ResetEffect(const std::string& itemUid, const GUIEffectId& effectId)
{
    IEffectItem::SP item = GetEffectFromItem(itemUid, effectId);
    item->ResetEffect();
    ApplyEffect(itemUid, item);
}

} // namespace Brenic
