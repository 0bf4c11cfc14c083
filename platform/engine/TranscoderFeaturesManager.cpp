/*
 * Works out whether an item, or the join of several, can be copied rather than converted, and
 * passes the answer to the handlers and back to the model. Events carry only a uid into the task
 * queue; the task then reads the item's current record from the model. Each answer is kept beside
 * a snapshot of what it was decided from, and an equal snapshot ends the work early. Tasks that
 * touch items finish with the join, because a change in one part can alter the answer for the
 * whole. Preset reports wait for the hardware probe, which the first capabilities request makes.
 */
#include "engine/TranscoderFeaturesManager.h"

#include "engine/FeaturesItemCopy.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"

#include <glog/logging.h>

#include <exception>
#include <initializer_list>

namespace Brenic {

// A field added to ItemInputs must be compared here too; otherwise a change in it alone would
// leave the old answer standing in UpdateItem and UpdateJoin.
bool TranscoderFeaturesManager::ItemInputs::operator==(const ItemInputs& o) const
{
    return preset == o.preset && source == o.source && streams == o.streams && streamFiles == o.streamFiles &&
           customized == o.customized && individual == o.individual && general == o.general &&
           videoEffects == o.videoEffects && audioEffects == o.audioEffects && globalEffects == o.globalEffects &&
           pictureStreamEffects == o.pictureStreamEffects && captions == o.captions && watermark == o.watermark &&
           subtitleEncoding == o.subtitleEncoding && usable == o.usable && lossless == o.lossless;
}

SP<TranscoderFeaturesManager> TranscoderFeaturesManager::Create(TranscoderModel& model,
                                                              SP<ClientAPI::PresetStorage> storage)
{
    return MakeSP<TranscoderFeaturesManager>(model, std::move(storage));
}

TranscoderFeaturesManager::TranscoderFeaturesManager(TranscoderModel& model, SP<ClientAPI::PresetStorage> storage)
    : m_model(model), m_storage(std::move(storage)), m_lossless(model.IsLosslessConversionEnabled()),
      m_tasks("capabilities", SerialExecutor::AtEnd::DropQueued)
{
    // Registered in the body, once all members exist: an event may post a task at once, and that
    // task uses the item map and the lossless flag.
    m_model.RegisterEventHandler(this);
    if (m_storage)
        m_storage->GetEventPublisher().RegisterEventHandler(this);
}

TranscoderFeaturesManager::~TranscoderFeaturesManager()
{
    // No event can post any more once these return; then the thread ends without the rest.
    m_model.UnregisterEventHandler(this);
    if (m_storage)
        m_storage->GetEventPublisher().UnregisterEventHandler(this);
}

void TranscoderFeaturesManager::RegisterFeaturesHandler(ITranscoderFeaturesHandler* handler)
{
    m_handlers.RegisterEventHandler(handler);
}

void TranscoderFeaturesManager::UnregisterFeaturesHandler(ITranscoderFeaturesHandler* handler)
{
    m_handlers.UnregisterEventHandler(handler);
}

void TranscoderFeaturesManager::Post(std::function<void()> task)
{
    // A failing task does not end the thread: the next request is still served.
    m_tasks.Post(std::move(task));
}

void TranscoderFeaturesManager::DoUpdateCapabilities()
{
    Post([this] {
        // The order matters: ReportPresets dereferences the probe's result, and ReadInputs copies
        // m_lossless into each snapshot.
        EnsureProbed();
        m_lossless = m_model.IsLosslessConversionEnabled();
        ReportPresets();
        UpdateAllItems(true);
    });
}

void TranscoderFeaturesManager::DoRereadSettings()
{
    Post([this] {
        m_lossless = m_model.IsLosslessConversionEnabled();
        // No force is needed: a flipped flag makes every stored snapshot differ, so the items are
        // decided anew, but only changed answers reach the handlers.
        UpdateAllItems(false);
    });
}

void TranscoderFeaturesManager::Flush()
{
    m_tasks.Flush();
}

void TranscoderFeaturesManager::OnItemAdded(const std::string& uid)
{
    Post([this, uid] {
        UpdateItem(uid, false);
        UpdateJoin();
    });
}

void TranscoderFeaturesManager::OnItemListAdded(const std::vector<std::string>& uids)
{
    Post([this, uids] {
        for (const std::string& uid : uids)
            UpdateItem(uid, false);
        // Once after the whole list, so the join is not decided again for each added file.
        UpdateJoin();
    });
}

void TranscoderFeaturesManager::OnItemChanged(const std::string& uid)
{
    Post([this, uid] {
        UpdateItem(uid, false);
        UpdateJoin();
    });
}

void TranscoderFeaturesManager::OnItemPresetChanged(const std::string& uid)
{
    Post([this, uid] {
        UpdateItem(uid, false);
        UpdateJoin();
    });
}

void TranscoderFeaturesManager::OnItemRemoved(const std::string& uid)
{
    Post([this, uid] {
        m_items.erase(uid);
        UpdateJoin();
    });
}

void TranscoderFeaturesManager::OnModelStatusChanged(unsigned)
{
    Post([this] { UpdateJoin(); });
}

void TranscoderFeaturesManager::OnNewPreset(const SP<const Conf::IPreset>&)
{
    Post([this] {
        // Before the first probe there is nothing to judge presets by; the first capabilities
        // request reports the whole store, including this change.
        if (m_accelerators)
            ReportPresets();
    });
}

void TranscoderFeaturesManager::OnDeleteUserPreset(const SP<const Conf::IPreset>&)
{
    Post([this] {
        if (m_accelerators)
            ReportPresets();
    });
}

void TranscoderFeaturesManager::EnsureProbed()
{
    // An empty list of accelerators still counts as probed, since the optional then holds a value.
    // If the probe throws, it stays unset and the next request tries again.
    if (!m_accelerators)
        m_accelerators = ProbeHardwareAccelerators();
}

void TranscoderFeaturesManager::ReportPresets()
{
    // The map is built whole each time, so a deleted preset is simply absent from it. Without a
    // store the handlers get an empty map.
    std::map<std::string, TranscodingFeatures> capabilities;
    if (m_storage)
        for (const SP<const Conf::IPreset>& preset : m_storage->GetPresets())
            if (preset)
                capabilities[preset->GetId()] = GetPresetAcceleration(*preset, *m_accelerators);
    m_handlers.PerformForEachEventHandler(
        [&capabilities](ITranscoderFeaturesHandler* h) { h->SetPresetsCapabilities(capabilities); });
}

TranscoderFeaturesManager::ItemInputs TranscoderFeaturesManager::ReadInputs(const TranscoderDataItemInfo& item) const
{
    ItemInputs in;
    in.preset = item.GetPreset();
    in.source = item.GetSourcePath();
    in.usable = HasValidMetadata(item);
    in.lossless = m_lossless;
    in.customized = item.GetCustomizedPreset();
    in.individual = item.GetIndividualPreset();
    in.general = item.GetGeneralPreset();
    in.videoEffects = item.GetVideoEffectList();
    in.audioEffects = item.GetAudioEffectList();
    in.globalEffects = item.GetGlobalEffectList();
    const ClientAPI::ConstStreamInfoList pictures = item.GetEnabledVideoStreams();
    // MakeConversionInput looks in this same first stream's list for subtitles drawn into the
    // picture.
    if (!pictures.empty() && pictures.front())
        in.pictureStreamEffects = pictures.front()->GetEffectList();
    in.captions = item.GetCaptionsSettings();
    in.watermark = item.GetWatermarkFile();
    in.subtitleEncoding = item.GetSubtitleEncoding();
    for (const ClientAPI::ConstStreamInfoList& list :
         {item.GetEnabledVideoStreams(), item.GetEnabledAudioStreams(), item.GetEnabledSubtitleStreams()}) {
        for (const auto& s : list) {
            in.streams.push_back(s ? s->GetIndex() : -1);
            // A stream index is unique only within its file, so the path tells an external
            // subtitle track from a source stream with the same index.
            in.streamFiles.push_back(s ? s->GetSourcePath().utf8string() : std::string());
        }
        // Video 0 with audio 1 and 2 gives 0, -2, 1, 2, -2, -2; if 2 were a subtitle instead, it
        // would give 0, -2, 1, -2, 2, -2. Without separators both would read 0, 1, 2.
        in.streams.push_back(-2);  // separates the kinds
    }
    return in;
}

void TranscoderFeaturesManager::UpdateItem(const std::string& uid, bool force)
{
    const TranscoderDataItemInfo item = m_model.GetItem(uid);
    if (item.GetUid().empty()) {
        // The item may have left the model between the event and this task.
        m_items.erase(uid);
        return;
    }
    // The joined output is no file of its own: its parts decide whether it is copied.
    if (item.IsJoinedOutput())
        return;

    ItemInputs inputs = ReadInputs(item);
    auto it = m_items.find(uid);
    // An item whose inputs are unchanged keeps its answer; this also ends the echo of our own
    // report, which the model answers with another change event.
    if (!force && it != m_items.end() && it->second.inputs == inputs)
        return;
    // Copy is decided only while it may be used: lossless conversion on and an item that opens.
    const ItemCopy copy = inputs.lossless && inputs.usable ? PlanItemCopy(item) : ItemCopy();
    const bool rapidcopy = copy.original;
    // Taken before the entry is overwritten below. An item seen for the first time counts as
    // changed, so a negative answer is reported too.
    const bool changed = it == m_items.end() || it->second.rapidcopy != rapidcopy;
    // Stored before the model is told, so the change event that follows finds equal inputs and
    // stops.
    m_items[uid] = ItemState{std::move(inputs), rapidcopy};
    // The streams copied, for the row's size estimate (the model tells only of a change).
    m_model.SetCopiedStreamsForItem(uid, copy.streams);
    if (force || changed)
        ReportItem(uid, ITranscoderDataItemInfo::FEATURE_RAPIDCOPY, rapidcopy);
}

void TranscoderFeaturesManager::UpdateAllItems(bool force)
{
    for (const std::string& uid : m_model.GetItemUids())
        UpdateItem(uid, force);
    // The force flag does not reach the join: it is decided again only if its uid or its parts'
    // inputs differ.
    UpdateJoin();
}

void TranscoderFeaturesManager::ReportItem(const std::string& uid, TranscodingFeatures feature, bool capable)
{
    m_handlers.PerformForEachEventHandler(
        [&](ITranscoderFeaturesHandler* h) { h->SetItemCapabilities(uid, feature, capable); });
}

void TranscoderFeaturesManager::UpdateJoin()
{
    const std::string joined = m_model.GetJoinedItemUid();
    std::vector<TranscoderDataItemInfo> parts;
    std::vector<ItemInputs> inputs;
    bool usable = true;
    // With lossless conversion off the lists stay empty, which differs from the inputs stored
    // while it was on, so an earlier positive answer is withdrawn.
    if (!joined.empty() && m_lossless) {
        for (const std::string& uid : m_model.GetItemUids()) {
            TranscoderDataItemInfo item = m_model.GetItem(uid);
            if (item.GetUid().empty())
                continue;
            inputs.push_back(ReadInputs(item));
            usable = usable && inputs.back().usable;
            parts.push_back(std::move(item));
        }
    }
    // The parts are compared in order, so moving a file within the list also leads to a new
    // decision.
    if (joined == m_joinedUid && inputs == m_joinInputs)
        return;
    // Remembered even when there is no join, so that switching join mode back on is seen as a
    // change. Being stored before the decision, a failed attempt is not repeated until something
    // changes.
    m_joinedUid = joined;
    m_joinInputs = inputs;
    if (joined.empty())
        return;
    bool copied = false;
    // One part without valid media information rules out copying the whole join.
    if (m_lossless && usable && parts.size() >= 2) {
        try {
            std::string why;
            copied = IsJoinCopied(parts, &why);
            if (!copied)
                LOG(INFO) << "The joined files are converted, not copied: " << why;
        } catch (const std::exception& e) {
            // A failure counts as not copied, and the model is still told below.
            LOG(WARNING) << "Could not decide whether the joined files can be copied: " << e.what();
        }
    }
    m_model.SetJoinedOutputCopied(joined, copied);
}

} // namespace Brenic
