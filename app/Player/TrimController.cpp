/*
 * Keeps the active item's cut list in memory and writes each accepted change through to the item's
 * global cut effect in the model. SetActiveItem comes first, since the other operations find their
 * item by the stored uid. A cut saves the old list to the history, builds a candidate, and either
 * adopts and stores it or refuses it; undo takes the saved list back and stores it the same way.
 * Signals go out after list and item have been brought up to date, so a listener reads the new
 * state.
 */
#include "Player/TrimController.h"

#include "engine/TranscoderModel.h"
#include "media/EffectListHelpers.h"
#include "presets/FormatConfiguration.h"
#include "proc/FilterClassIds.h"

#include <glog/logging.h>

namespace Brenic {

namespace {

const std::string& CutClassId()
{
    return Proc::SettingsFilterCutController::CLASS_ID;
}

// The same count of whole milliseconds (signed division, truncating toward zero).
bool SameMillisecond(avTime a, avTime b)
{
    // -999 and 999 both give 0 and so count as the same, while 999 and 1000 differ.
    return a / 1000 == b / 1000;
}

} // namespace

TrimController::TrimController(TranscoderModel& model) : m_model(model) {}

bool TrimController::HasCutEffect(const TranscoderDataItemInfo& item) const
{
    return ClientAPI::FindEffectInList(item.GetGlobalEffectList(), CutClassId()).has_value();
}

// Reads m_cuts, so callers assign the new list first. The item must be a current copy of the
// active one, because its effect list decides between adding and updating.
void TrimController::WriteToItem(const TranscoderDataItemInfo& item)
{
    const bool stored = HasCutEffect(item);
    if (m_cuts.IsDefault()) {
        if (stored)
            m_model.RemoveGlobalEffectFromItem(m_uid, CutClassId());
    } else if (stored) {
        m_model.UpdateGlobalEffectForItem(m_uid, Proc::Settings2Property(m_cuts));
    } else {
        m_model.AddGlobalEffectForItem(m_uid, Proc::Settings2Property(m_cuts));
    }
}

void TrimController::SetActiveItem(const std::string& uid)
{
    // Selecting the same item again keeps its undo history.
    if (uid == m_uid)
        return;
    m_history.clear();
    // Set before the load below, which looks the item up by m_uid.
    m_uid = uid;
    if (uid.empty())
        return;
    if (m_model.GetItem(uid).GetUid().empty())
        return;
    LoadTranscodingRange();
    emit ActiveItemChanged();
}

void TrimController::LoadTranscodingRange()
{
    if (m_uid.empty())
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(m_uid);
    if (item.GetUid().empty())
        return;
    const auto stored = ClientAPI::FindEffectInList(item.GetGlobalEffectList(), CutClassId());
    const SP<const Conf::IPreset> preset = item.GetPreset();
    if (preset && Conf::IsImageContainer(preset->GetFormat())) {
        // A picture has no time line to cut. The list follows the item, which now holds no cuts.
        if (stored)
            m_model.RemoveGlobalEffectFromItem(m_uid, CutClassId());
        m_cuts = CutList();
    } else if (stored) {
        m_cuts = Proc::Property2SettingsCutController(*stored);
        // An effect without cuts is dropped, so that a stored effect means there are cuts;
        // UpdateRanges relies on this to recognise the first cut.
        if (m_cuts.IsDefault())
            m_model.RemoveGlobalEffectFromItem(m_uid, CutClassId());
    } else {
        m_cuts = CutList();
    }
    emit TranscodingRangeChanged();
}

avTime TrimController::GetOriginalFileDuration() const
{
    if (m_uid.empty())
        return Proc::AV_TIME_NONE;
    const TranscoderDataItemInfo item = m_model.GetItem(m_uid);
    if (item.GetUid().empty())
        return Proc::AV_TIME_NONE;
    // The metadata pointer can be null, which counts as an unknown duration.
    const SP<const ClientAPI::MediaSourceInfo> info = item.GetSourceMetadata();
    return info ? info->GetFileDuration() : Proc::AV_TIME_NONE;
}

void TrimController::UpdateRanges(avTime start, avTime end)
{
    if (m_uid.empty())
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(m_uid);
    if (item.GetUid().empty())
        return;
    const SP<const ClientAPI::MediaSourceInfo> info = item.GetSourceMetadata();
    const avTime duration = info ? info->GetFileDuration() : 0;
    const bool stored = HasCutEffect(item);

    // Every request is one step of the history, made or refused, so that the panel's undo of a
    // cut always undoes that cut here.
    m_history.push_back(m_cuts);

    // The cut is tried on a copy, so a refusal leaves m_cuts as it was.
    CutList next = m_cuts;
    // The first cut's end snaps to the file's end when it lies in its last millisecond.
    const avTime snappedEnd = !stored && SameMillisecond(duration, end) ? duration : end;
    // With a duration of 10000400 and an end of 10000000, both lie in millisecond 10000, so a
    // first cut ends at 10000400 and leaves no 400 us remnant.
    next.AddInterval(start, snappedEnd, Proc::AV_TIME_NONE, true);
    // Two tests: this one cut spans the file to the millisecond, or all cuts together keep less
    // than 1000 us. With 0 to 6 s of a 10 s file already cut, cutting 6 s to 10 s keeps nothing
    // and is refused by the second, which needs a known duration.
    const bool wholeFile = (start >= -999 && start <= 999 && SameMillisecond(duration, end)) ||
                           (duration > 0 && next.KeptLength(duration) < 1000);
    if (wholeFile) {
        // Cutting everything out would leave nothing to convert.
        LOG(INFO) << "A cut of the whole file (" << start << " to " << end << " us) was refused";
        emit WholeFileCutRefused();
    } else {
        m_cuts = next;
        WriteToItem(item);
    }
    emit TranscodingRangeChanged();
    emit NeedRebuildNet();
    emit TrimUpdated();
}

void TrimController::Undo()
{
    if (m_history.empty())
        return;
    // After cuts A and B the history holds the empty list and A: the first undo brings back A, the
    // second the empty list, for which WriteToItem removes the effect.
    m_cuts = m_history.back();
    m_history.pop_back();
    if (m_uid.empty())
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(m_uid);
    if (item.GetUid().empty())
        return;
    WriteToItem(item);
    emit TranscodingRangeChanged();
    emit NeedRebuildNet();
    emit TrimUpdated();
}

// Works without an active item too: the list and history are emptied and the signals still go out.
// CutControllerErased is sent here in place of the TrimUpdated that a cut or an undo sends.
void TrimController::Reset()
{
    m_history.clear();
    m_cuts = CutList();
    if (!m_uid.empty())
        m_model.RemoveGlobalEffectFromItem(m_uid, CutClassId());
    emit CutControllerErased();
    emit TranscodingRangeChanged();
    emit NeedRebuildNet();
}

} // namespace Brenic
