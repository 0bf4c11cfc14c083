// An effect item as entries of an item's effect lists.
#include "Effect/EffectController.h"

#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "Effect/EffectItemWatermark.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"

#include <algorithm>
#include <utility>

namespace Brenic {

namespace {

using EffectList = ClientAPI::EffectList;

// The inner list of a combined effects filter (empty when the list holds none).
template <class Applier>
EffectList Unpack(const EffectList& list)
{
    // The lookup is by class id in the outer list. The result is a separate inner list, so edits
    // to it reach the item only once WriteBack has run.
    const auto applier = ClientAPI::FindEffectInList(list, Applier::CLASS_ID);
    return applier ? Applier::FilterSettings2SettingsEffects(*applier) : EffectList();
}

// Puts the inner list back; an empty one removes the combined filter.
template <class Applier>
void WriteBack(EffectList& list, const EffectList& inner)
{
    // The entry is built even from an empty inner list, because the removing helper takes an entry
    // just as the updating one does.
    Core::Property entry = Applier::SettingsEffects2FilterSettings(inner);
    if (inner.empty())
        ClientAPI::RemoveEffectInList(list, std::move(entry));
    else
        ClientAPI::UpdateEffectInList(list, std::move(entry));
}

// Watermark and captions are both entries of the mixer class, so the class id alone cannot tell
// them from another mixer entry; one of the two marker children must be present as well.
bool IsOverlay(const Core::Property& entry)
{
    return entry.GetName() == Proc::IFilterVideoMixer::CLASS_ID &&
           (entry.ChildExists(Proc::IFilterWatermark::IS_WATERMARK) || entry.ChildExists(Proc::IFilterWatermark::IS_CAPTIONS));
}

// The combining settings of an overlay entry (element 0 of its merge array); null without one.
Core::Property* Combining(Core::Property& entry)
{
    // The result points into the given entry, so writing through it changes the list in place. It
    // must not be kept once that entry is erased or replaced.
    Core::Property* merge = entry.FindChild(Proc::MetaGraph::MERGE_WITH);
    if (!merge || merge->Count() == 0)
        return nullptr;
    return merge->GetChild(0).FindChild(Proc::MetaGraph::MERGE_SETTINGS);
}

// The fallback covers only a missing child. A child that is present and holds 0 comes back as 0,
// so callers that divide by the result have to check it themselves.
double ChildDouble(const Core::Property& node, const std::string& key, double fallback)
{
    const Core::Property* child = node.FindChild(key);
    return child ? child->GetDouble() : fallback;
}

// The overlays' frames when the picture turns by a quarter.
void TurnOverlays(EffectList& video)
{
    using Mixer = Proc::IFilterVideoMixer;
    for (Core::Property& entry : video) {
        Core::Property* c = IsOverlay(entry) ? Combining(entry) : nullptr;
        if (!c)
            continue;
        // An overlay without a stored ratio counts as square (1.0), which leaves its numbers
        // unchanged below. A stored 0 is skipped, since it would be divided by.
        const double ar = ChildDouble(*c, Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, 1.0);
        if (ar == 0)
            continue;
        c->SetChildT(Mixer::SLAVE_RELATIVE_X, ChildDouble(*c, Mixer::SLAVE_RELATIVE_X, 0) / ar);
        c->SetChildT(Mixer::SLAVE_RELATIVE_Y, ChildDouble(*c, Mixer::SLAVE_RELATIVE_Y, 0) / ar);
        // Width and height are fractions of the picture, whose sides swap in the turn. With a
        // ratio of 2, a 1000x500 picture becomes 500x1000: width 0.2 becomes 0.4 (200 pixels both
        // times) and height 0.4 becomes 0.2 (also 200 pixels).
        c->SetChildT(Mixer::SLAVE_RELATIVE_WIDTH, ChildDouble(*c, Mixer::SLAVE_RELATIVE_WIDTH, 0) * ar);
        c->SetChildT(Mixer::SLAVE_RELATIVE_HEIGHT, ChildDouble(*c, Mixer::SLAVE_RELATIVE_HEIGHT, 0) / ar);
        // The reciprocal is stored last, after the old ratio has been used. A second odd turn then
        // divides and multiplies by 1/ar and brings all four frame values back to where they
        // began.
        c->SetChildT(Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, 1.0 / ar);
    }
}

template <class T>
T* Cast(const IEffectItem::SP& item)
{
    // Null comes back both for a null item and for an item of another class. The Insert methods
    // return early on it, which is how a foreign item leaves the list untouched.
    return item ? dynamic_cast<T*>(item.get()) : nullptr;
}

// By the enabled flag: the last inner entry of the record's class takes the record's data, or is
// erased; without one the record is appended when enabled.
void PlaceRecord(EffectList& inner, const std::string& classId, const Core::Property& record, bool enabled)
{
    // Colour denoise and the stabilizer both go through here. The switch alone decides whether an
    // entry exists; the values in the record play no part. Disabled with no entry present changes
    // nothing.
    const int i = EffectController::FindEffectInApplyer(inner, classId);
    if (i >= 0 && enabled)
        inner[size_t(i)].CopyDataFrom(record);
    else if (i >= 0)
        inner.erase(inner.begin() + i);
    else if (enabled)
        inner.push_back(record);
}

} // namespace

int EffectController::FindEffectInApplyer(const EffectList& effects, const std::string& classId)
{
    // The index is a signed int so that the loop can end below zero; an unsigned one would wrap
    // around. An empty list falls straight through to -1. When a class occurs twice, the later
    // entry is found, so a caller that erases the result leaves the earlier one in place.
    for (int i = int(effects.size()) - 1; i >= 0; --i) {
        if (effects[size_t(i)].GetName() == classId)
            return i;
    }
    return -1;
}

// Turn and flip are two separate entries inside the combined video filter, each replaced, erased
// or appended on its own. The overlay frames lie outside that filter, in the outer list, and are
// adjusted last.
void EffectController::InsertRotationSettings(EffectList& video, const IEffectItem::SP& item, bool overlays) const
{
    const auto* rotate = Cast<EffectItemRotate>(item);
    if (!rotate)
        return;
    using Apply = Proc::IFilterApplyEffectsVideo;
    EffectList inner = Unpack<Apply>(video);
    const int t = FindEffectInApplyer(inner, Proc::SettingsEffectTranspose::CLASS_ID);
    // The old turn has to be read before its entry is overwritten or erased, because the overlay
    // step at the end compares it with the new one. No entry counts as no turn.
    const int previous = t >= 0 ? Proc::Property2SettingsTranspose(inner[size_t(t)]).rotation : 0;
    const int rotation = rotate->transposeSettings.rotation;
    if (t >= 0 && rotation != 0)
        inner[size_t(t)] = Proc::Settings2Property(rotate->transposeSettings);
    else if (t >= 0)
        inner.erase(inner.begin() + t);
    else if (rotation != 0)
        inner.push_back(Proc::Settings2Property(rotate->transposeSettings));

    // This index is looked up only now because erasing the turn shifts the entries behind it: with
    // the turn at 0 and the flip at 1, the flip has moved to 0.
    const int f = FindEffectInApplyer(inner, Proc::SettingsEffectFlip::CLASS_ID);
    const bool flipped = rotate->flipSettings.horizontal || rotate->flipSettings.vertical;
    if (f >= 0 && flipped)
        inner[size_t(f)] = Proc::Settings2Property(rotate->flipSettings);
    else if (f >= 0)
        inner.erase(inner.begin() + f);
    else if (flipped)
        inner.push_back(Proc::Settings2Property(rotate->flipSettings));
    WriteBack<Apply>(video, inner);

    // Only the parity of the change matters, as a half turn keeps the picture's proportions: 0 to
    // 1 and 3 to 0 turn the frames, 1 to 3 does not. A negative odd difference gives -1 in C++, so
    // the test is against 0 and not for 1.
    if (overlays && (previous - rotation) % 2 != 0)
        TurnOverlays(video);
}

// The watermark is never edited in place: the old entry is taken out, its image path and stream
// index are remembered, and a new entry is built from the item. Other children of the old entry
// are therefore not carried over.
bool EffectController::InsertWatermarkSettings(EffectList& video, const IEffectItem::SP& item, bool removeOnly) const
{
    const auto* mark = Cast<EffectItemWatermark>(item);
    if (!mark)
        return false;
    Core::Property mixer = Proc::IFilterWatermark::MakeWatermarkSettings();
    std::string oldPath;
    // Index 0 is used when the list had no watermark or its entry carries no index.
    long long oldIndex = 0;
    for (auto it = video.begin(); it != video.end(); ++it) {
        if (it->GetName() != Proc::IFilterVideoMixer::CLASS_ID || !it->ChildExists(Proc::IFilterWatermark::IS_WATERMARK))
            continue;
        if (const Core::Property* merge = it->FindChild(Proc::MetaGraph::MERGE_WITH); merge && merge->Count() > 0) {
            const Core::Property& first = merge->GetChild(0);
            // The same key is used on two levels: in the mixer entry it names the array of merged
            // streams, and inside an element of that array it holds the stream index.
            if (const Core::Property* index = first.FindChild(Proc::MetaGraph::MERGE_WITH))
                oldIndex = index->GetInt64();
            if (const Core::Property* settings = first.FindChild(Proc::MetaGraph::MERGE_SETTINGS))
                if (const Core::Property* path = settings->FindChild(GUI_EFFECT_WATERMARK_IMAGE_PATH))
                    oldPath = path->GetString();
        }
        // Erasing invalidates the iterator, so the loop must stop here. Only the first watermark
        // entry is removed.
        video.erase(it);
        break;
    }
    // This test comes after the loop because the removal itself is wanted in both modes; the
    // preview calls with removeOnly and needs no new entry.
    if (removeOnly)
        return false;
    // The item stores transparency while this call takes its complement: transparency 0 passes
    // 255, and 55 passes 200.
    Core::Property combining =
        Proc::IFilterWatermark::MakeCombiningSettings(mark->frameRect.x(), mark->frameRect.y(), mark->frameRect.width(),
                                                      mark->frameRect.height(), 255 - mark->transparency);
    combining.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, mark->imagePath);
    combining.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, mark->keepAspectRatio);
    combining.SetChildT(Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, mark->frameAspectRatio);
    combining.SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, (long long)mark->workRectWidth);
    combining.SetChildT(GUI_EFFECT_WORK_RECT_HEIGHT, (long long)mark->workRectHeight);
    // The previous stream index is reused, so replacing a watermark keeps its reference to the
    // same slave stream. The combining settings must be complete before this call, which puts them
    // into the mixer entry.
    Proc::MetaGraph::AddSlaveStreamIndex(mixer, combining, oldIndex);
    // Only the image counts as a change. Moving the frame or changing its transparency gives
    // false, while a first image, another image or clearing an existing one gives true.
    const bool changed = mark->imagePath != oldPath;
    if (!mark->imagePath.empty())
        video.push_back(mixer);
    else
        ClientAPI::RemoveEffectInList(video, std::move(mixer));  // leaves the captions overlay alone
    return changed;
}

void EffectController::InsertAdjustSettings(EffectList& video, const IEffectItem::SP& item) const
{
    const auto* adjust = Cast<EffectItemAdjust>(item);
    if (!adjust)
        return;
    using Apply = Proc::IFilterApplyEffectsVideo;
    // Neutral means equal to a default-constructed item, so colours set back to their defaults
    // remove the entry instead of storing one without effect.
    const bool neutral = *adjust == EffectItemAdjust();
    EffectList inner = Unpack<Apply>(video);
    const int i = FindEffectInApplyer(inner, Proc::IEffectMagicEnhance::CLASS_ID);
    const Core::Property colours = adjust->GetSettings().GetChild(Proc::IEffectMagicEnhance::CLASS_ID);
    if (i >= 0) {
        if (neutral)
            inner.erase(inner.begin() + i);
        else
            inner[size_t(i)] = colours;
        WriteBack<Apply>(video, inner);
    } else if (!neutral) {
        // With neutral colours and no entry, neither branch runs and the outer list is not
        // rewritten at all.
        inner.push_back(colours);
        WriteBack<Apply>(video, inner);
    }
}

void EffectController::InsertDenoiseSettings(EffectList& video, const IEffectItem::SP& item) const
{
    const auto* adjust = Cast<EffectItemAdjust>(item);
    if (!adjust)
        return;
    using Apply = Proc::IFilterApplyEffectsVideo;
    EffectList inner = Unpack<Apply>(video);
    // Denoise has its own entry beside the colours in the same combined filter and follows its own
    // switch, so it can stay when the colours are removed and the other way round.
    PlaceRecord(inner, Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID, Proc::Settings2Property(adjust->denoiseSettings),
                adjust->denoiseEnabled);
    WriteBack<Apply>(video, inner);
}

void EffectController::InsertStabilizerSettings(EffectList& video, const IEffectItem::SP& item, bool) const
{
    const auto* stabilizer = Cast<EffectItemStabilizer>(item);
    if (!stabilizer)
        return;
    using Apply = Proc::IFilterApplyEffectsVideo;
    EffectList inner = Unpack<Apply>(video);
    // Switching the stabilizer off erases its entry, and with it the stored settings. If nothing
    // else is in the inner list, WriteBack then removes the combined filter too.
    PlaceRecord(inner, Proc::SettingsEffectStabilizer::CLASS_ID, Proc::Settings2Property(stabilizer->stabilizerSettings),
                stabilizer->enabled);
    WriteBack<Apply>(video, inner);
}

void EffectController::InsertAdjustAudioSettings(EffectList& audio, const IEffectItem::SP& item) const
{
    const auto* adjust = Cast<EffectItemAdjustAudio>(item);
    if (!adjust)
        return;
    using Volume = Proc::IFilterAudioVolume;
    // Volume 100 without normalizing changes nothing in the sound, so no entry is kept for it.
    // Volume 100 with normalizing on still needs one.
    const bool neutral = adjust->volume == 100 && !adjust->normalize;
    std::optional<Core::Property> found = ClientAPI::FindEffectInList(audio, Volume::CLASS_ID);
    if (found && neutral) {
        ClientAPI::RemoveEffectInList(audio, std::move(*found));
        return;
    }
    if (neutral)
        return;
    // The volume filter is an entry of the outer audio list, not of the combined filter. Starting
    // from the found entry keeps its other children; since this is a copy, it has to be written
    // back below.
    Core::Property entry = found ? *found : Core::Property(Volume::CLASS_ID);
    entry.SetChildT(Volume::VOLUME_VALUE, (long long)adjust->volume);
    entry.SetChildT(Volume::NORMALIZE_MODE, adjust->normalize);
    if (found)
        ClientAPI::UpdateEffectInList(audio, std::move(entry));
    else
        audio.push_back(entry);
}

void EffectController::InsertNoiseGateSettings(EffectList& audio, const IEffectItem::SP& item) const
{
    const auto* adjust = Cast<EffectItemAdjustAudio>(item);
    if (!adjust)
        return;
    using Apply = Proc::IFilterApplyEffectsAudio;
    EffectList inner = Unpack<Apply>(audio);
    // Only the threshold comes from the item; the other fields of the gate keep the defaults of
    // their struct.
    Proc::SettingsAudioNoiseGate gate;
    gate.threshold = adjust->noiseThreshold;
    const Core::Property record = Proc::Settings2Property(gate);
    const int i = FindEffectInApplyer(inner, Proc::SettingsAudioNoiseGate::CLASS_ID);
    if (adjust->noiseGateEnabled) {
        if (i >= 0)
            inner[size_t(i)].CopyDataFrom(record);
        else
            inner.insert(inner.begin(), record);  // the gate comes before every other sound effect
    } else if (i >= 0) {
        // A gate switched off goes, whatever its threshold.
        inner.erase(inner.begin() + i);
    }
    WriteBack<Apply>(audio, inner);
}

// The work goes in two steps: the crop entry of the inner list is updated first, then the overlay
// frames are rescaled by comparing the picture size before this edit with the new one.
void EffectController::InsertCropSettings(EffectList& video, const IEffectItem::SP& item, bool overlays) const
{
    const auto* crop = Cast<EffectItemCrop>(item);
    if (!crop)
        return;
    using Apply = Proc::IFilterApplyEffectsVideo;
    using Resize = Proc::IResize;
    int left = 0, top = 0, right = 0, bottom = 0;
    crop->GetCutSize(left, top, right, bottom);
    EffectList inner = Unpack<Apply>(video);
    const int i = FindEffectInApplyer(inner, Resize::CLASS_ID);
    // Without a crop entry the picture before the edit was the whole source. With one, the old
    // margins come off: a 1920 wide source with 240 on the left and right gives 1440. This must
    // happen before the margins are overwritten below.
    int previousWidth = crop->sourceWidth, previousHeight = crop->sourceHeight;
    if (i >= 0) {
        const Core::Property& entry = inner[size_t(i)];
        const auto margin = [&](const std::string& key) {
            const Core::Property* p = entry.FindChild(key);
            return p ? int(p->GetInt64()) : 0;
        };
        previousWidth = crop->sourceWidth - margin(Resize::CROP_LEFT) - margin(Resize::CROP_RIGHT);
        previousHeight = crop->sourceHeight - margin(Resize::CROP_TOP) - margin(Resize::CROP_BOTTOM);
    }
    // When all margins are zero there is nothing to cut, and an existing entry is erased instead
    // of being stored with zeros.
    if (left + top + right + bottom != 0) {
        // An existing entry is changed in place, so it keeps its position and any resizer settings
        // not set here.
        if (i >= 0) {
            Core::Property& entry = inner[size_t(i)];
            entry.SetChildT(Resize::CROP_LEFT, (long long)left);
            entry.SetChildT(Resize::CROP_TOP, (long long)top);
            entry.SetChildT(Resize::CROP_RIGHT, (long long)right);
            entry.SetChildT(Resize::CROP_BOTTOM, (long long)bottom);
            entry.SetChildT(EffectItemCrop::ASPECT_RATIO_MODE, (long long)crop->aspectRatioMode);
            entry.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, crop->keepAspectRatio);
        } else {
            Proc::SettingsResizer resizer;
            resizer.method = 0;
            resizer.paddingMode = 0;
            // Even left and top margins keep the chroma planes aligned.
            resizer.cropLeft = left & ~1;
            resizer.cropRight = right;
            resizer.cropTop = top & ~1;
            resizer.cropBottom = bottom;
            Core::Property entry = Resize::Settings2Property(resizer);
            entry.SetChildT(EffectItemCrop::ASPECT_RATIO_MODE, (long long)crop->aspectRatioMode);
            entry.SetChildT(GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, crop->keepAspectRatio);
            // A new crop goes to the front of the inner list, ahead of a turn. The entries behind
            // it move by one, so indexes taken earlier no longer hold.
            inner.insert(inner.begin(), entry);
        }
    } else if (i >= 0) {
        inner.erase(inner.begin() + i);
    }

    // The frame size is a divisor below, so a size that is not positive skips the overlays; the
    // crop entry itself is still written.
    if (overlays && crop->frameWidth > 0 && crop->frameHeight > 0) {
        double a = double(previousWidth) / crop->frameWidth;
        double b = double(previousHeight) / crop->frameHeight;
        long long workWidth = crop->frameWidth, workHeight = crop->frameHeight;
        const int t = FindEffectInApplyer(inner, Proc::SettingsEffectTranspose::CLASS_ID);
        if (t >= 0) {
            const int rotation = Proc::Property2SettingsTranspose(inner[size_t(t)]).rotation;
            // The sizes above are those of the unturned source, while overlays lie on the turned
            // picture. For one or three quarter turns the two axes therefore change places; a half
            // turn leaves them as they are.
            if (rotation * 90 == 90 || rotation * 90 == 270) {
                std::swap(a, b);
                std::swap(workWidth, workHeight);
            }
        }
        // Dividing by m leaves one axis unchanged and scales the other, which keeps the overlay's
        // shape. Cropping 1920x1080 to 960x1080 gives a = 2, b = 1, m = 2: width stays, height is
        // halved. Undoing it gives a = 0.5, b = 1, m = 0.5: height doubles again. Taking the
        // larger value in that second case would shrink the width instead.
        const double m = (a <= 1 && b <= 1) ? std::min(a, b) : std::max(a, b);
        using Mixer = Proc::IFilterVideoMixer;
        for (Core::Property& entry : video) {
            Core::Property* c = IsOverlay(entry) ? Combining(entry) : nullptr;
            if (!c)
                continue;
            const double ar = ChildDouble(*c, Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, 1.0);
            c->SetChildT(Mixer::SLAVE_RELATIVE_WIDTH, ChildDouble(*c, Mixer::SLAVE_RELATIVE_WIDTH, 0) * a / m);
            c->SetChildT(Mixer::SLAVE_RELATIVE_HEIGHT, ChildDouble(*c, Mixer::SLAVE_RELATIVE_HEIGHT, 0) * b / m);
            // The ratio follows the picture: in the example above, 1920/1080 (about 1.78) divided
            // by 2 gives about 0.89, which is 960/1080.
            c->SetChildT(Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, ar / a * b);
            c->SetChildT(GUI_EFFECT_WORK_RECT_WIDTH, workWidth);
            c->SetChildT(GUI_EFFECT_WORK_RECT_HEIGHT, workHeight);
        }
    }
    WriteBack<Apply>(video, inner);
}

void EffectController::InsertCaptionsSettings(EffectList& video, const IEffectItem::SP&) const
{
    // The item is not looked at, so a null one works as well. The first captions entry goes and
    // the method returns at once, because the iterator is no longer valid after the erase.
    for (auto it = video.begin(); it != video.end(); ++it) {
        if (it->GetName() == Proc::IFilterVideoMixer::CLASS_ID && it->ChildExists(Proc::IFilterWatermark::IS_CAPTIONS)) {
            video.erase(it);
            return;
        }
    }
}

void EffectController::InsertEffectSettings(EffectList& video, EffectList& audio, const IEffectItem::SP& item,
                                            bool relativeResize) const
{
    if (!item)
        return;
    // The effect id picks the list and the methods to use. An id without a branch here, such as
    // GUI_EFFECT_NONE, leaves both lists as they came.
    const GUIEffectId id = item->EffectId();
    if (id == GUI_EFFECT_CAPTIONS) {
        InsertCaptionsSettings(video, item);
    } else if (id == GUI_EFFECT_WATERMARK) {
        // The result is of no use here: with removeOnly set it is false whatever was removed.
        InsertWatermarkSettings(video, item, true);
    } else if (id == GUI_EFFECT_ROTATE) {
        // The overlay frames turn along only when the output size follows the source; with a fixed
        // custom size they keep their stored values.
        InsertRotationSettings(video, item, relativeResize);
    } else if (id == GUI_EFFECT_ADJUST_COLORS) {
        // The two calls run one after the other on the same list: the second unpacks what the
        // first has written back, so both edits end up in one combined filter.
        InsertAdjustSettings(video, item);
        InsertDenoiseSettings(video, item);
    } else if (id == GUI_EFFECT_ADJUST_AUDIO) {
        // The volume is edited in the outer audio list and the gate inside the combined audio
        // filter, so neither call touches the other's entry.
        InsertAdjustAudioSettings(audio, item);
        InsertNoiseGateSettings(audio, item);
    } else if (id == GUI_EFFECT_CROP) {
        InsertCropSettings(video, item, true);
    } else if (id == GUI_EFFECT_STABILIZER) {
        InsertStabilizerSettings(video, item);
    }
}

} // namespace Brenic
