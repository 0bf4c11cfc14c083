/*
 * Rebuilds one effect's editable item from the filters stored on a transcoder item. A fresh item
 * is created for the id, then one branch finds the matching entry, reshapes it into the tree that
 * item's UpdateSettings accepts, and feeds it in. Trim and captions come straight from typed
 * records, the watermark from a video mixer entry, and rotate, colours, crop and stabiliser from
 * entries nested in one applier filter. When an entry is missing, the item generally keeps the
 * state it was created with.
 */
#include "Effect/EffectsFromItem.h"

#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemCrop.h"
#include "engine/TranscoderDataItemInfo.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"

namespace Brenic {

namespace {

// The last inner entry of that name; null when none.
const Core::Property* Last(const ClientAPI::EffectList& inner, const std::string& classId)
{
    // The pointer refers into the given list, so it must not be used after that list is gone.
    const int i = EffectController::FindEffectInApplyer(inner, classId);
    return i < 0 ? nullptr : &inner[size_t(i)];
}

} // namespace

IEffectItem::SP EffectFromItem(const TranscoderDataItemInfo& item, const std::string& effectId,
                               const Proc::SettingsFilterCutController& cuts)
{
    if (item.GetUid().empty())
        return IEffectItem::SP(new EffectItemNone());
    IEffectItem::SP effect = IEffectItem::Create(effectId);
    if (effectId == GUI_EFFECT_TRIM) {
        effect->UpdateSettings(cuts);
        return effect;
    }
    if (effectId == GUI_EFFECT_CAPTIONS) {
        effect->UpdateSettings(item.GetCaptionsSettings());
        return effect;
    }
    const ClientAPI::EffectList video = item.GetVideoEffectList();
    if (effectId == GUI_EFFECT_CROP) {
        const auto size = GetBoundingVideoFrameSize(item);
        // The source size goes in before the stored resize entry is applied further down. When
        // either side is unknown, the item keeps the size it has.
        if (size.first > 0 && size.second > 0) {
            auto& crop = dynamic_cast<EffectItemCrop&>(*effect);
            crop.sourceWidth = size.first;
            crop.sourceHeight = size.second;
            crop.RecalculateRect();
        }
    }
    if (effectId == GUI_EFFECT_WATERMARK) {
        for (const Core::Property& entry : video) {
            // A mixer entry counts as the watermark only when it carries the IS_WATERMARK child;
            // other mixer entries are passed over.
            if (entry.GetName() != Proc::IFilterVideoMixer::CLASS_ID || !entry.ChildExists(Proc::IFilterWatermark::IS_WATERMARK))
                continue;
            // The settings sit under the first child of MERGE_WITH, and each level may be absent.
            const Core::Property* merge = entry.FindChild(Proc::MetaGraph::MERGE_WITH);
            const Core::Property* settings =
                merge && merge->Count() > 0 ? merge->GetChild(0).FindChild(Proc::MetaGraph::MERGE_SETTINGS) : nullptr;
            // The search ends at the first watermark entry, even when it has no settings; the item
            // then stays as created.
            if (!settings)
                break;
            using Mixer = Proc::IFilterVideoMixer;
            // The copy lets keys the item reads under the same name, such as an image path if
            // stored there, pass through. The values below are added because the mixer stores them
            // under other names.
            Core::Property tree = *settings;
            // The mixer stores opacity and the item transparency, so the scale is turned round:
            // alpha 255 becomes 0 (opaque) and alpha 200 becomes 55.
            tree.SetChildT(GUI_EFFECT_WATERMARK_TRANSPARENCY,
                           (long long)(255 - settings->GetChild(Proc::IBlend::BLENDING_ALPHA).GetInt64()));
            // All four frame keys are set together, because the watermark item reads the other
            // three as soon as it finds x.
            tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, settings->GetChild(Mixer::SLAVE_RELATIVE_X).GetDouble());
            tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, settings->GetChild(Mixer::SLAVE_RELATIVE_Y).GetDouble());
            tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, settings->GetChild(Mixer::SLAVE_RELATIVE_WIDTH).GetDouble());
            tree.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, settings->GetChild(Mixer::SLAVE_RELATIVE_HEIGHT).GetDouble());
            effect->UpdateSettings(tree);
            break;
        }
        return effect;
    }
    if (effectId == GUI_EFFECT_ROTATE || effectId == GUI_EFFECT_ADJUST_COLORS || effectId == GUI_EFFECT_CROP ||
        effectId == GUI_EFFECT_STABILIZER) {
        // These four effects share one applier filter, whose settings are unpacked into a list of
        // inner effects. Without an applier none of them is stored.
        const auto applier = ClientAPI::FindEffectInList(video, Proc::IFilterApplyEffectsVideo::CLASS_ID);
        if (!applier)
            return effect;
        const ClientAPI::EffectList inner = Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier);
        if (effectId == GUI_EFFECT_ROTATE) {
            // The stored angle read into a fresh item as one step from 0.
            Core::Property tree{std::string()};
            // Rotation and flip are separate inner entries but belong to one item, so they are
            // gathered under one tree. Either may be missing, and the item leaves that part alone.
            if (const Core::Property* t = Last(inner, Proc::SettingsEffectTranspose::CLASS_ID))
                tree.SetChild(*t);
            if (const Core::Property* f = Last(inner, Proc::SettingsEffectFlip::CLASS_ID))
                tree.SetChild(*f);
            effect->UpdateSettings(tree);
        } else if (effectId == GUI_EFFECT_ADJUST_COLORS) {
            Core::Property tree(GUI_EFFECT_ADJUST_COLORS);
            if (const Core::Property* c = Last(inner, Proc::IEffectMagicEnhance::CLASS_ID))
                tree.SetChild(Proc::IEffectMagicEnhance::CLASS_ID, *c);
            if (const Core::Property* d = Last(inner, Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID)) {
                // The list holds a denoise entry only while it is on; the entry does not say so itself.
                Core::Property denoise = *d;
                // A flag already stored in the entry wins; it is added only where absent.
                if (!denoise.ChildExists(EffectItemAdjust::DENOISE_ENABLED))
                    denoise.SetChildT(EffectItemAdjust::DENOISE_ENABLED, true);
                tree.SetChild(Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID, denoise);
            }
            effect->UpdateSettings(tree);
        } else if (effectId == GUI_EFFECT_CROP) {
            // No resize entry means no crop. The item is reset because the size step above has
            // already worked on it.
            if (const Core::Property* resize = Last(inner, Proc::IResize::CLASS_ID))
                effect->UpdateSettings(*resize);
            else
                effect->ResetEffect();
        } else if (const Core::Property* s = Last(inner, Proc::SettingsEffectStabilizer::CLASS_ID)) {
            effect->UpdateSettings(*s);
        }
        return effect;
    }
    if (effectId == GUI_EFFECT_ADJUST_AUDIO) {
        const ClientAPI::EffectList audio = item.GetAudioEffectList();
        // Volume has a filter of its own, while other audio effects sit in the applier. Both are
        // fed to the same item in turn, and either may be missing.
        if (const auto volume = ClientAPI::FindEffectInList(audio, Proc::IFilterAudioVolume::CLASS_ID))
            effect->UpdateSettings(*volume);
        if (const auto applier = ClientAPI::FindEffectInList(audio, Proc::IFilterApplyEffectsAudio::CLASS_ID))
            effect->UpdateSettings(*applier);
        return effect;
    }
    if (effectId == GUI_EFFECT_SUBTITLES) {
        // A later stream's drawer wins.
        for (const ClientAPI::StreamInfoPtr& stream : item.GetEnabledVideoStreams()) {
            if (!stream)
                continue;
            // The drawer filter holds the record as a child. The child is passed on, not the
            // filter entry, because the subtitles item refuses a tree with any other name.
            const auto drawer = ClientAPI::FindEffectInList(stream->GetEffectList(), Proc::IFilterSubtitleDrawer::CLASS_ID);
            if (drawer)
                if (const Core::Property* record = drawer->FindChild(Proc::SettingsSubtitleDrawer::CLASS_ID))
                    effect->UpdateSettings(*record);
        }
    }
    return effect;
}

} // namespace Brenic
