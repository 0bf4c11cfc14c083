/*
 * Keeps the list of files to convert, their streams, presets, effects, output paths and run state,
 * and reports changes to observers. One mutex guards the item map, the list order and the shared
 * settings; methods ending in Locked expect it to be held, and events are posted to a dispatcher.
 * Adding a file creates its item first and then queues an analysis, which probes the file without
 * the lock and writes the result back if the item still exists. Most edits go through Modify,
 * which pairs a change with its report. In join mode a joined item is assembled from the parts
 * whenever it is asked for.
 */
#include "engine/TranscoderModel.h"

#include "engine/AnalysisHelperPool.h"
#include "engine/ItemOutputBitrate.h"
#include "engine/ModelEventDispatcher.h"
#include "media/CompositionCaptions.h"
#include "proc/FilterClassIds.h"
#include "media/DvdReader.h"
#include "media/EffectListHelpers.h"
#include "media/Localization.h"
#include "media/MediaInfoKeys.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoSubtt.h"
#include "media/MediaInfoExtractor.h"
#include "media/MediaProbe.h"
#include "media/StreamCodecPredicates.h"
#include "media/StreamInfoVideo.h"

#include <QString>
#include <glog/logging.h>

#include <algorithm>
#include <filesystem>
#include <thread>
#include <unordered_set>

namespace Brenic {

namespace fs = std::filesystem;
using ClientAPI::ConstStreamInfoList;
using ClientAPI::MediaType;

namespace {

using Item = TranscoderDataItemInfo;

// Whether a run in join mode takes the item in: a file that cannot be opened, is damaged or
// protected, or has no preset, is left out. A file still being analysed counts (the run waits
// for it).
bool JoinsTheRun(const Item& item)
{
    // The preset is required in both cases; an item with one counts while its status is
    // STATUS_ANALYSING, and afterwards only if HasValidMetadata accepts it.
    return item.GetPreset() && (item.GetStatus() == Item::STATUS_ANALYSING || HasValidMetadata(item));
}

// How long the item's output lasts: its file's time less what its cut list takes out. A list that
// keeps nothing converts the whole file, as the conversion does.
avTime OutputDurationOf(const Item& item)
{
    const SP<const ClientAPI::MediaSourceInfo> info = item.GetSourceMetadata();
    const avTime whole = info && info->GetFileDuration() > 0 ? info->GetFileDuration() : 0;
    // Zero stands for an unknown length: an item without metadata yet, or a source that reports no
    // positive duration, adds nothing to a join's total.
    if (whole <= 0)
        return 0;
    const auto cut = ClientAPI::FindEffectInList(item.GetGlobalEffectList(), Proc::SettingsFilterCutController::CLASS_ID);
    if (!cut)
        return whole;
    const Proc::SettingsFilterCutController list = Proc::Property2SettingsCutController(*cut);
    // A default cut list sits in the effects without cutting anything, so the kept length need not
    // be worked out.
    if (list.IsDefault())
        return whole;
    // With a 60 s file whose list keeps 45 s the result is 45 s; a kept length of 0 falls back to
    // the full 60 s.
    const avTime kept = list.KeptLength(whole);
    return kept > 0 ? kept : whole;
}

// Streams are compared through IsEqualTo and not by pointer, because an entry may be replaced by a
// clone with other effects and must still be matched with the one it came from.
bool SameStream(const ClientAPI::StreamInfoPtr& a, const ClientAPI::StreamInfoPtr& b)
{
    return ClientAPI::IsEqualTo(a, b);
}

bool Contains(const ConstStreamInfoList& list, const ClientAPI::StreamInfoPtr& s)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& x) { return SameStream(x, s); });
}

// Keeps list order: the enabled streams follow the order of the item's stream list.
void EnableIn(ConstStreamInfoList& enabled, const ConstStreamInfoList& all, const ClientAPI::StreamInfoPtr& s,
              bool enable)
{
    // A null stream, or one the item does not have, changes nothing, so the enabled list stays a
    // subset of the item's own streams.
    if (!s || !Contains(all, s))
        return;
    if (!enable) {
        enabled.erase(std::remove_if(enabled.begin(), enabled.end(), [&](const auto& x) { return SameStream(x, s); }),
                      enabled.end());
        return;
    }
    // Enabling a stream twice must not put it in the list twice.
    if (Contains(enabled, s))
        return;
    // Rebuilds the enabled list by walking the full one. With streams A, B, C and C enabled,
    // enabling A gives A, C and not C, A. Streams already enabled keep the object held in the
    // enabled list, while the new one is the object the caller passed.
    ConstStreamInfoList ordered;
    for (const auto& x : all)
        if (SameStream(x, s) || Contains(enabled, x))
            ordered.push_back(SameStream(x, s) ? s : *std::find_if(enabled.begin(), enabled.end(),
                                                                    [&](const auto& e) { return SameStream(e, x); }));
    enabled = ordered;
}

// The main stream of a list: the one marked default, else the first.
ClientAPI::StreamInfoPtr MainStream(const ConstStreamInfoList& list)
{
    // The first stream flagged as main wins, even if a later one carries the flag too. An empty
    // list gives a null pointer, which callers must test.
    for (const auto& s : list)
        if (s->GetCodecInfo().ChildExists("main_stream") && s->GetCodecInfo()["main_stream"].GetBool())
            return s;
    return list.empty() ? ClientAPI::StreamInfoPtr() : list.front();
}

// Gives -1 where the stream has no id or the id is not stored as a 64-bit integer.
// WithTitleStreams skips negative table ids, so -1 cannot match a listed stream.
int64_t StreamIdOf(const ClientAPI::StreamInfoPtr& s)
{
    const Core::Property info = s->GetCodecInfo();
    const Core::Property* id = info.FindChild(ClientAPI::Keys::STREAM_ID);
    return id && id->IsInt64() ? id->GetInt64() : -1;
}

// One stream a DVD title's tables list: the one the probe of its first file met, with the
// tables' language where it has none, else one described from the tables alone (no index: the
// conversion finds it by its id where it first appears).
ClientAPI::StreamInfoPtr TitleStream(const ioPath& path, MediaType type, int id, const std::string& language,
                                     const std::string& codec, int channels, const ConstStreamInfoList& probed)
{
    namespace Keys = ClientAPI::Keys;
    // Looks for the probed stream with the table's id; if several share it, the last one is taken
    // because the loop does not stop at a match.
    ClientAPI::StreamInfoPtr met;
    for (const auto& s : probed)
        if (StreamIdOf(s) == id)
            met = s;
    // Works on a copy of the probed stream's description, so adding a language below leaves the
    // probe's own stream as it was.
    Core::Property info = met ? met->GetCodecInfo() : Core::Property("stream");
    if (!met) {
        info.SetChildT(Keys::CODEC_ID, codec);
        info.SetChildT(Keys::MEDIA_TYPE, int(type));
        info.SetChildT(Keys::INDEX, -1);
        info.SetChildT(Keys::STREAM_ID, id);
        // A channel count of 0 means the tables gave none, so neither channels nor layout is
        // written. A count of 6 gets both, while a count of 4 gets its channels but no layout
        // name.
        if (type == ClientAPI::MEDIA_TYPE_AUDIO && channels > 0) {
            info.SetChildT(Keys::CHANNELS, channels);
            // Named as FFmpeg names a DVD sound's layout, for the row's label.
            const char* layout = channels == 1 ? "mono" : channels == 2 ? "stereo" : channels == 6 ? "5.1(side)" : "";
            if (*layout)
                info.SetChildT(Keys::LAYOUT, std::string(layout));
        }
        // DVD subtitles are pictures, not text, and have to be marked so where no probe has
        // described the stream.
        if (type == ClientAPI::MEDIA_TYPE_SUBTITLE)
            info.SetChildT(Keys::TEXT_SUBTITLE, false);
    }
    // The metadata branch is created where it is missing, so that the language has a place to go.
    Core::Property* meta = info.FindChild(Keys::METADATA);
    if (!meta)
        meta = &info.SetChild(Core::Property(Keys::METADATA));
    // A language the probe found is kept; the one from the tables fills the gap and is first
    // turned into its three-letter form.
    if (!language.empty() && !meta->ChildExists(Keys::LANGUAGE))
        meta->SetChildT(Keys::LANGUAGE, Core::ThreeLetterLanguageCode(language));
    // Index -1 and duration 0 mark a stream known from the tables alone, matching the index
    // written into its description above.
    const int index = met ? met->GetIndex() : -1;
    const int64_t duration = met ? met->GetDuration() : 0;
    if (type == ClientAPI::MEDIA_TYPE_AUDIO)
        return MakeSP<ClientAPI::StreamInfoAudio>(path, index, duration, info);
    // Whatever is not audio becomes a subtitle stream, so callers may pass only these two types;
    // WithTitleStreams does.
    return MakeSP<ClientAPI::StreamInfoSubtt>(path, index, duration, info);
}

// A DVD's main title as the row offers it: its picture as the probe of its first file found it,
// and every sound and subtitle stream its tables list, in their order, with their languages
// (the reader of the program stream makes a stream only where it meets its first packet, so a
// subtitle first shown minutes in is not in the probe); streams the probe met that the tables
// do not list follow.
SP<ClientAPI::MediaSourceInfo> WithTitleStreams(const ClientAPI::MediaSourceInfo& probed, const Media::DvdTitle& title)
{
    // Fills a new object instead of changing the probe's result. The duration copied here is that
    // of the probed file; ReadDvdAndAdd replaces it with the title's afterwards.
    auto info = MakeSP<ClientAPI::MediaSourceInfo>(probed.GetSourcePath());
    info->SetFormat(probed.GetFormatId(), probed.GetFormatName());
    info->SetFileDuration(probed.GetFileDuration());
    info->SetBitrate(probed.GetBitrate());
    info->SetFileSize(probed.GetFileSize());
    info->GetSourceFormat().CopyDataFrom(probed.GetSourceFormat());
    for (const auto& s : probed.GetStreamsOfType(ClientAPI::MEDIA_TYPE_VIDEO))
        info->AddStream(s);
    const ioPath& path = probed.GetSourcePath();
    // One set serves both sounds and subtitles, so an id is taken once in the whole title. It also
    // tells the last loop which probed streams the tables already covered.
    std::unordered_set<int64_t> listed;
    for (const MediaType type : {ClientAPI::MEDIA_TYPE_AUDIO, ClientAPI::MEDIA_TYPE_SUBTITLE}) {
        const bool audio = type == ClientAPI::MEDIA_TYPE_AUDIO;
        const ConstStreamInfoList met = probed.GetStreamsOfType(type);
        const std::vector<int>& ids = audio ? title.audioIds : title.subtitleIds;
        const std::vector<std::string>& languages = audio ? title.audioLanguages : title.subtitleLanguages;
        for (size_t k = 0; k < ids.size(); ++k) {
            // Skips entries without a usable id and repeated ones: ids 128, 128, -1 give one
            // stream.
            if (ids[k] < 0 || !listed.insert(ids[k]).second)
                continue;
            // The lists of languages, codecs and channels may be shorter than the list of ids; a
            // missing entry becomes an empty text or 0, which TitleStream treats as not known.
            const std::string language = k < languages.size() ? languages[k] : std::string();
            const std::string codec =
                audio ? (k < title.audioCodecs.size() ? title.audioCodecs[k] : std::string()) : "dvd_subtitle";
            const int channels = audio && k < title.audioChannels.size() ? title.audioChannels[k] : 0;
            info->AddStream(TitleStream(path, type, ids[k], language, codec, channels, met));
        }
        // Streams without an id come through here as well, since StreamIdOf gives -1 for them and
        // -1 is not put into the set.
        for (const auto& s : met)
            if (!listed.count(StreamIdOf(s)))
                info->AddStream(s);
    }
    return info;
}

} // namespace

// Puts a probe's result into the item and chooses what is enabled at first: at most one picture
// and one sound. Subtitles are listed but none is switched on here. The info must not be null, and
// the item must be either new or reached with m_mutex held.
void TranscoderModel::ApplyMetadata(TranscoderDataItemInfo& item, const SP<const ClientAPI::MediaSourceInfo>& info)
{
    Item::Data& d = item.m_d;
    d.metadata = info;
    d.videoStreams = info->GetStreamsOfType(ClientAPI::MEDIA_TYPE_VIDEO);
    d.audioStreams = info->GetStreamsOfType(ClientAPI::MEDIA_TYPE_AUDIO);
    // External subtitles added before the analysis finished stay.
    ConstStreamInfoList subtitles = info->GetStreamsOfType(ClientAPI::MEDIA_TYPE_SUBTITLE);
    for (const auto& s : d.subtitleStreams)
        if (!Contains(subtitles, s))
            subtitles.push_back(s);
    d.subtitleStreams = subtitles;
    // Cover art is never the item's video: a file whose only picture is its cover is a sound file.
    ConstStreamInfoList pictures;
    for (const auto& s : d.videoStreams)
        if (!ClientAPI::IsCoverPicture(s))
            pictures.push_back(s);
    // The earlier choice is dropped because it refers to the old stream lists. MainStream gives
    // null for an empty list, and the enabled list then stays empty, as for a sound file.
    d.enabledVideo.clear();
    if (auto v = MainStream(pictures))
        d.enabledVideo.push_back(v);
    d.enabledAudio.clear();
    if (auto a = MainStream(d.audioStreams))
        d.enabledAudio.push_back(a);
}

namespace {

// Drops the last extension only: "trip.part1.mkv" becomes "trip.part1".
std::string TitleOf(const ioPath& path)
{
    return path.stem().utf8string();
}

} // namespace

unsigned TranscoderModel::DefaultAnalysisThreads()
{
    // The standard allows hardware_concurrency to return 0 when the count is unknown, and 2 is
    // used then. One core still gives 2 threads and 16 cores give 8.
    const unsigned hw = std::thread::hardware_concurrency();
    return std::clamp(hw ? hw : 2u, 2u, 8u);
}

TranscoderModel::TranscoderModel(unsigned analysisThreads)
    : m_events(std::make_unique<ModelEventDispatcher>()), m_pool(std::make_unique<AnalysisHelperPool>(analysisThreads, AnalysisHelperPool::DefaultProgram()))
{
}

TranscoderModel::~TranscoderModel()
{
    // The order matters. The queue's handler captures this object and uses the pool, and the
    // pool's jobs post to the dispatcher, so each is let go before the thing it depends on.
    SetMediaInfoExtractionQueue({});
    m_pool.reset();
    m_events.reset();
}

void TranscoderModel::RegisterEventHandler(ITranscoderModelEvent* handler) { m_events->Register(handler); }
void TranscoderModel::UnregisterEventHandler(ITranscoderModelEvent* handler) { m_events->Unregister(handler); }

// ---------------------------------------------------------------- helpers

TranscoderModel::Item* TranscoderModel::FindLocked(const std::string& uid)
{
    // The pointer leads into the map and is good only while the caller holds m_mutex and does not
    // erase the item. An unknown uid gives null.
    auto it = m_items.find(uid);
    return it == m_items.end() ? nullptr : &it->second;
}

const TranscoderModel::Item* TranscoderModel::FindLocked(const std::string& uid) const
{
    auto it = m_items.find(uid);
    return it == m_items.end() ? nullptr : &it->second;
}

std::string TranscoderModel::NewUidLocked(const char* prefix)
{
    // Items and joined outputs draw from one counter, for example "item-7" and then "joined-8", so
    // a number is not handed out twice.
    return std::string(prefix) + std::to_string(m_nextUid++);
}

// Builds a complete item but does not put it in the list; the caller adds the uid to m_order and
// the item to m_items under the same lock, so that the two stay in step.
TranscoderModel::Item TranscoderModel::MakeItemLocked(const ioPath& path, const ioPath& destDir,
                                                      const std::string& outName, PresetPtr preset,
                                                      const EffectList& v, const EffectList& a, const EffectList& g)
{
    Item item;
    Item::Data& d = item.m_d;
    d.uid = NewUidLocked("item-");
    d.sourcePath = path;
    d.title = TitleOf(path);
    d.generalPreset = m_generalPreset;
    // Like the folder below: a preset of its own only when it is not the list's, so that choosing
    // another preset for the list later applies to the item too.
    const bool sameAsGeneral = preset && m_generalPreset &&
                               (preset == m_generalPreset || preset->GetId() == m_generalPreset->GetId());
    d.individualPreset = sameAsGeneral ? PresetPtr() : preset;
    // A folder equal to the list's is not stored as the item's own, so a later change of the
    // list's folder moves this item too. AddItem with just a path relies on this, as it passes the
    // list's folder.
    if (!destDir.empty() && destDir != m_destinationDir) {
        d.destinationDir = destDir;
        d.ownDestinationDir = true;
    }
    d.outputName = outName;
    d.videoEffects = v;
    d.audioEffects = a;
    d.globalEffects = g;
    UpdateDestinationLocked(item);
    return item;
}

// Works out the output path from folder, name and preset format. It must run after a change to any
// of these, or destinationFile keeps the old path. It posts nothing; reporting is left to the
// caller.
void TranscoderModel::UpdateDestinationLocked(Item& item)
{
    Item::Data& d = item.m_d;
    ioPath dir;
    // The item's own folder comes first, then the source's folder if that is asked for or the list
    // has none, and the list's folder last.
    if (d.ownDestinationDir)
        dir = d.destinationDir;
    else if (m_sameAsSource || m_destinationDir.empty())
        dir = d.sourcePath.parent_path();
    else
        dir = m_destinationDir;
    // The folder worked out is stored even when it is not the item's own, so readers of
    // destinationDir see where the output goes; the flag still tells the two cases apart.
    if (!d.ownDestinationDir)
        d.destinationDir = dir;
    // An empty output name means the title is used, so clearing the name brings the source's name
    // back.
    const std::string name = d.outputName.empty() ? d.title : d.outputName;
    const PresetPtr preset = item.GetPreset();
    std::string file = name;
    if (preset && !preset->GetFormat().empty())
        file += "." + preset->GetFormat();
    // With title "clip" and format "mp4" the file is "clip.mp4". If the source is that same path,
    // the output becomes "clip(1).mp4" in the same folder.
    ioPath dest = dir / ioPath(file);
    // Never write over the input.
    if (dest == d.sourcePath)
        dest = dir / ioPath(name + "(1)" + (preset ? "." + preset->GetFormat() : std::string()));
    d.destinationFile = dest;
}

unsigned TranscoderModel::ComputeStatusLocked() const
{
    // Running and paused are the two bits that are stored; the others are worked out from the
    // items each time and so cannot go out of date.
    unsigned bits = m_runBits & (STATUS_RUNNING | STATUS_PAUSED);
    if (!m_items.empty()) {
        bits |= STATUS_HAS_ITEMS;
        if (!(bits & STATUS_RUNNING))
            bits |= STATUS_CAN_START;
    }
    // Items in any other status add no bit. An idle list with one file being analysed and one
    // ready has items, can start, is analysing and has ready items, all at once.
    for (const auto& kv : m_items) {
        if (kv.second.m_d.status == Item::STATUS_ANALYSING)
            bits |= STATUS_ANALYSING;
        else if (kv.second.m_d.status == Item::STATUS_READY)
            bits |= STATUS_ITEMS_READY;
    }
    return bits;
}

void TranscoderModel::PostLocked(Event event)
{
    // Posting with m_mutex held puts the events of several threads in the order in which their
    // changes were made.
    m_events->Post(std::move(event));
}

void TranscoderModel::PostStatusIfChangedLocked()
{
    // Compares with the last status reported, so observers hear of a status once however many
    // edits lead to the same bits. The value is captured, and the handler gets the status as it
    // was at this change.
    const unsigned status = ComputeStatusLocked();
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    PostLocked([status](ITranscoderModelEvent& h) { h.OnModelStatusChanged(status); });
}

void TranscoderModel::PostItemChangedLocked(const std::string& uid)
{
    PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemChanged(uid); });
}

// A join needs two items. When a removal leaves fewer, the mode ends and its uid, name and copy
// flag are cleared together, so nothing of it reaches a later join.
void TranscoderModel::CheckJoinModeLocked()
{
    if (m_joinMode && m_items.size() < 2) {
        m_joinMode = false;
        m_joinedUid.clear();
        m_joinCopied = false;
        m_joinedOutputName.clear();
        // Observers compare IsJoinModeEnabled on every status report.
        const unsigned status = ComputeStatusLocked();
        // Recording the status here keeps the PostStatusIfChangedLocked that callers run next from
        // sending the same report again.
        m_lastStatus = status;
        PostLocked([status](ITranscoderModelEvent& h) { h.OnModelStatusChanged(status); });
    }
}

// Runs an edit on one item under the lock and reports it. The function returns false to say that
// nothing changed, and then no event is posted. It must not call the model's public methods that
// lock, because std::mutex cannot be taken twice by one thread; the Locked helpers are fine.
bool TranscoderModel::Modify(const std::string& uid, const std::function<bool(Item&)>& fn)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Item* item = FindLocked(uid);
    if (!item)
        return false;
    if (!fn(*item))
        return false;
    PostItemChangedLocked(uid);
    PostStatusIfChangedLocked();
    return true;
}

// ---------------------------------------------------------------- adding, removing

void TranscoderModel::AddItem(const ioPath& path)
{
    // The folder is read in a call that takes and releases the lock itself, before the full
    // overload takes it again.
    AddItem(path, GetDestinationDirectoryPath(), std::string(), PresetPtr());
}

void TranscoderModel::AddItem(const ioPath& path, const ioPath& destDir, const std::string& outName,
                              PresetPtr preset, const EffectList& v, const EffectList& a, const EffectList& g)
{
    std::string uid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Item item = MakeItemLocked(path, destDir, outName, preset, v, a, g);
        uid = item.m_d.uid;
        m_order.push_back(uid);
        m_items.emplace(uid, std::move(item));
        PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemAdded(uid); });
        PostStatusIfChangedLocked();
    }
    // The analysis is queued once the item is in the map and the lock is released; Analyse looks
    // the uid up and would give up if it were not there.
    ScheduleAnalysis(uid);
}

// Adds several files as one change: observers get a single list event with the uids in the order
// of the paths, instead of one event for each file. An empty list returns early and posts nothing.
std::vector<std::string> TranscoderModel::AddListItems(const PathList& paths, const ioPath& destDir,
                                                       PresetPtr preset, const EffectList& v,
                                                       const EffectList& a, const EffectList& g)
{
    if (paths.empty())
        return {};
    std::vector<std::string> uids;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const ioPath& path : paths) {
            Item item = MakeItemLocked(path, destDir, std::string(), preset, v, a, g);
            uids.push_back(item.m_d.uid);
            m_order.push_back(item.m_d.uid);
            m_items.emplace(item.m_d.uid, std::move(item));
        }
        PostLocked([uids](ITranscoderModelEvent& h) { h.OnItemListAdded(uids); });
        PostStatusIfChangedLocked();
    }
    for (const auto& uid : uids)
        ScheduleAnalysis(uid);
    return uids;
}

// Returns at once; the folder is read in a pool job that holds copies of the arguments. There is
// no item uid yet, so the job's key is made from the folder.
void TranscoderModel::AddDVD(const ioPath& folder, const ioPath& destDir, PresetPtr preset,
                             DvdFailureCallback onFailure, const EffectList& v, const EffectList& a,
                             const EffectList& g)
{
    // The DVD is read before the item exists: a folder that is not a DVD adds nothing.
    m_pool->Post("dvd:" + folder.utf8string(),
                 [=](AnalysisHelper& helper) { ReadDvdAndAdd(helper, folder, destDir, preset, onFailure, v, a, g); });
}

// Runs inside a pool job. Either onFailure is told why and the list stays as it was, or one
// finished item is added. The callback is invoked in that job without m_mutex held, and it may be
// empty.
void TranscoderModel::ReadDvdAndAdd(AnalysisHelper& helper, const ioPath& folder, const ioPath& destDir,
                                    PresetPtr preset, DvdFailureCallback onFailure, const EffectList& v,
                                    const EffectList& a, const EffectList& g)
{
    // The DVD's tables come from its IFO files, which may be damaged or made to harm: they are read
    // in the analysis helper, with the main title's first VOB file.
    Media::DvdInfo dvd;
    Media::ProbeResult probe;
    std::string error;
    // Code 43 tells the user to move the files to another path: only where the path is the cause.
    // Damaged tables, a helper that failed on them, an unreadable title get the general text.
    if (!helper.ProbeDvd(folder, GetPreviewParams(), dvd, probe, error)) {
        LOG(WARNING) << "Cannot open the DVD in " << folder.utf8string() << ": " << error;
        if (onFailure)
            onFailure(folder, Media::IsDvdPathFault(folder, error) ? Proc::TE_DVD_OPEN_FAILED : Proc::TE_CANNOT_OPEN_FILE);
        return;
    }
    // Tables that could be read do not mean the picture can be: the probe of the title must also
    // have succeeded and brought an info, which is dereferenced below.
    if (probe.outcome != Media::ProbeOutcome::OK || !probe.info) {
        LOG(WARNING) << "Cannot read the main title of the DVD in " << folder.utf8string() << ": " << probe.reason;
        if (onFailure)
            onFailure(folder, Proc::TE_CANNOT_OPEN_FILE);
        return;
    }
    // The title's length comes from the DVD's own tables; the first VOB holds only a part.
    auto info = WithTitleStreams(*probe.info, dvd.titles[dvd.mainTitle]);
    info->SetFileDuration(dvd.titles[dvd.mainTitle].durationUs);
    std::string uid;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The source path of a DVD item is its video folder, so the title MakeItemLocked takes
        // from the path is that folder's name; it is replaced below.
        Item item = MakeItemLocked(dvd.videoTsFolder, destDir, std::string(), preset, v, a, g);
        Item::Data& d = item.m_d;
        d.isDvd = true;
        // For a video folder inside "/media/FILM" the title becomes "FILM". Where the parent has
        // no name, as at a root, it is "DVD".
        const ioPath holder = dvd.videoTsFolder.parent_path();
        d.title = holder.filename().utf8string().empty() ? "DVD" : holder.filename().utf8string();
        // The streams are already known, so the item enters the list as ready and no analysis is
        // scheduled for it.
        ApplyMetadata(item, info);
        d.status = Item::STATUS_READY;
        // MakeItemLocked worked out the path with the old title, so it has to be done again now
        // that the title is set.
        UpdateDestinationLocked(item);
        uid = d.uid;
        m_order.push_back(uid);
        m_items.emplace(uid, std::move(item));
        PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemAdded(uid); });
        PostStatusIfChangedLocked();
    }
}

void TranscoderModel::DuplicateItems(const std::vector<std::string>& uids)
{
    std::vector<std::string> added;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& uid : uids) {
            // Uids that are not in the list are skipped. The whole item is then copied, with its
            // streams, effects and presets, and what belongs to a past run is reset.
            const Item* original = FindLocked(uid);
            if (!original)
                continue;
            Item copy = *original;
            copy.m_d.uid = NewUidLocked("item-");
            copy.m_d.progress = Progress();
            copy.m_d.error = Proc::ProcessingError();
            copy.m_d.autoConvert = false;
            // A copy of a file that failed to open, is damaged or is protected keeps that status,
            // as copying does not cure the file. One still being analysed keeps its status too;
            // any other status, such as that of a finished run, goes back to ready.
            if (copy.m_d.status != Item::STATUS_ANALYSING && copy.m_d.status != Item::STATUS_CANNOT_OPEN &&
                copy.m_d.status != Item::STATUS_DAMAGED && copy.m_d.status != Item::STATUS_COPY_PROTECTED)
                copy.m_d.status = Item::STATUS_READY;
            // The copy goes directly behind its original. If a uid is given twice, the second copy
            // lands between the original and the first copy.
            auto pos = std::find(m_order.begin(), m_order.end(), uid);
            m_order.insert(pos + 1, copy.m_d.uid);
            added.push_back(copy.m_d.uid);
            m_items.emplace(copy.m_d.uid, std::move(copy));
        }
        if (added.empty())
            return;
        for (const auto& uid : added)
            PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemAdded(uid); });
        PostStatusIfChangedLocked();
    }
    // A copy of an item still being analysed gets its own analysis.
    for (const auto& uid : added) {
        // GetItem takes the lock itself, so this loop has to stay outside the block above. The
        // original's analysis writes to the original's uid alone and would leave the copy waiting.
        if (GetItem(uid).GetStatus() == Item::STATUS_ANALYSING)
            ScheduleAnalysis(uid);
    }
}

void TranscoderModel::RemoveItem(const std::string& uid)
{
    // Cancelling comes before the lock because a running Analyse takes m_mutex too. An analysis
    // that still reaches its end finds no item and drops its result.
    m_pool->Cancel(uid);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_items.erase(uid))
        return;
    // The map and the order must name the same items: other methods use m_items.at on the uids in
    // m_order, which throws for one that is missing.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), uid), m_order.end());
    PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemRemoved(uid); });
    CheckJoinModeLocked();
    PostStatusIfChangedLocked();
}

void TranscoderModel::RemoveAllItems()
{
    m_pool->CancelAll();
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy of the order is kept so that the removals can be reported in list order after both
    // containers are emptied.
    const std::vector<std::string> order = m_order;
    m_order.clear();
    m_items.clear();
    for (const auto& uid : order)
        PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemRemoved(uid); });
    CheckJoinModeLocked();
    PostStatusIfChangedLocked();
}

void TranscoderModel::ReorderItems(const std::vector<std::string>& uids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> order;
    std::unordered_set<std::string> seen;
    // Unknown and repeated uids are ignored, and items not named follow in their old order. With
    // a, b, c, d in the list, the request c, a, x, c gives c, a, b, d, so no item can be lost by
    // an incomplete request.
    for (const auto& uid : uids)
        if (m_items.count(uid) && seen.insert(uid).second)
            order.push_back(uid);
    for (const auto& uid : m_order)
        if (!seen.count(uid))
            order.push_back(uid);
    m_order = order;
}

// ---------------------------------------------------------------- analysis

void TranscoderModel::ScheduleAnalysis(const std::string& uid)
{
    // The uid is the job's key, the same one RemoveItem cancels by and RaiseExtractionPriority
    // raises.
    m_pool->Post(uid, [this, uid](AnalysisHelper& helper) { Analyse(uid, helper); });
}

// Works in three steps: copy what is needed under the lock, probe without it, then store the
// result under it again. Probing may take long, and holding the lock meanwhile would block every
// query of the list.
void TranscoderModel::Analyse(const std::string& uid, AnalysisHelper& helper)
{
    ioPath path;
    Media::ThumbnailParams params;
    SP<ClientAPI::IMediaInfoExtractor> extractor;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const Item* item = FindLocked(uid);
        // The item may have been removed or given another status while the job waited; there is
        // nothing to analyse then.
        if (!item || item->m_d.status != Item::STATUS_ANALYSING)
            return;
        path = item->m_d.sourcePath;
        params = m_previewParams;
        if (m_queue)
            extractor = m_queue->GetExtractor();
    }
    // The program's own extractor does its work in the helper; another one (a test's) as it is.
    const bool own = !extractor || dynamic_cast<const ClientAPI::MediaInfoExtractor*>(extractor.get());
    const Media::ProbeResult result = own ? helper.ProbeMedia(path, params) : extractor->Extract(path, params);
    std::lock_guard<std::mutex> lock(m_mutex);
    // The item is looked up again, since the pointer from the first step may no longer be valid
    // after the lock was released.
    Item* item = FindLocked(uid);
    if (!item)
        return;  // removed meanwhile
    Item::Data& d = item->m_d;
    // A file that cannot be opened or decoded stays in the list with its error but loses its
    // selection, so that a run does not take it. The reason goes into both the error and the log.
    switch (result.outcome) {
    case Media::ProbeOutcome::OK:
        ApplyMetadata(*item, result.info);
        d.status = Item::STATUS_READY;
        break;
    case Media::ProbeOutcome::CANNOT_OPEN:
        d.status = Item::STATUS_CANNOT_OPEN;
        d.error = Proc::ProcessingError(Proc::TE_CANNOT_OPEN_FILE, std::string(), {result.reason});
        d.selected = false;
        LOG(WARNING) << "Cannot open " << path.utf8string() << ": " << result.reason;
        break;
    case Media::ProbeOutcome::DAMAGED:
        d.status = Item::STATUS_DAMAGED;
        d.error = Proc::ProcessingError(Proc::TE_SOURCE_INPUT_ERROR, std::string(), {result.reason});
        d.selected = false;
        LOG(WARNING) << "Cannot decode " << path.utf8string() << ": " << result.reason;
        break;
    }
    UpdateDestinationLocked(*item);
    // The item's change is posted before the event about initial effects, so a handler of the
    // latter comes after the streams were announced.
    PostItemChangedLocked(uid);
    // A rotation declared by the source becomes the item's first effect (the effect controller
    // writes it).
    if (result.outcome == Media::ProbeOutcome::OK && HasDeclaredRotation(*item))
        PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemHasInitialEffects(uid); });
    PostStatusIfChangedLocked();
}

// Looks at the enabled pictures only, so a rotation on a stream that is not going to be converted
// does not count. Call it after ApplyMetadata, which fills that list.
bool TranscoderModel::HasDeclaredRotation(const TranscoderDataItemInfo& item)
{
    for (const auto& s : item.m_d.enabledVideo) {
        const auto* video = dynamic_cast<const ClientAPI::StreamInfoVideo*>(s.get());
        if (video && video->GetRotation() != 0)
            return true;
    }
    return false;
}

void TranscoderModel::WaitForAnalysis()
{
    // The pool comes first: a job posts its events as it finishes, and flushing earlier would miss
    // those of the last jobs.
    m_pool->WaitIdle();
    m_events->Flush();
}

void TranscoderModel::RaiseExtractionPriority(const std::string& uid) { m_pool->Raise(uid); }

void TranscoderModel::SetAnalysisTimeout(std::chrono::milliseconds timeout) { m_pool->SetTimeout(timeout); }

void TranscoderModel::SetMediaInfoExtractionQueue(const SP<ClientAPI::MediaInfoExtractorQueue>& queue)
{
    SP<ClientAPI::MediaInfoExtractorQueue> previous;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        previous = m_queue;
        m_queue = queue;
    }
    // The old queue must not call into this model any more. If the same queue is set again, its
    // handler is simply replaced below.
    if (previous && previous != queue)
        previous->SetRemoveAllHandler({});
    if (queue)
        queue->SetRemoveAllHandler([this] { m_pool->CancelAll(); });
}

// ---------------------------------------------------------------- queries

TranscoderDataItemInfo TranscoderModel::GetItem(const std::string& uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The joined uid is not in the map and is answered with an item built on the spot. Any other
    // unknown uid gives an empty item, and callers get a copy they can read without the lock.
    if (m_joinMode && uid == m_joinedUid)
        return MakeJoinedItemLocked();
    const Item* item = FindLocked(uid);
    return item ? *item : Item();
}

// Lets the joined item and its duration fall back to all parts when none qualifies, instead of
// showing an empty output.
bool TranscoderModel::AnyPartJoinsLocked() const
{
    return std::any_of(m_order.begin(), m_order.end(),
                       [&](const std::string& uid) { return JoinsTheRun(m_items.at(uid)); });
}

// Nothing built here is stored, so a change to a part shows in the next call without any update.
// Parts are taken in list order, which is also the order of the streams and metadata collected.
TranscoderDataItemInfo TranscoderModel::MakeJoinedItemLocked() const
{
    Item joined;
    Item::Data& d = joined.m_d;
    d.uid = m_joinedUid;
    d.generalPreset = m_generalPreset;
    d.status = Item::STATUS_READY;
    d.joined = true;
    std::vector<TranscoderDataItemInfo> parts;
    // A part the run leaves out gives the joined output neither its name nor its streams: the run
    // names it after the first part it joins.
    const bool anyJoins = AnyPartJoinsLocked();
    for (const auto& uid : m_order) {
        const Item& item = m_items.at(uid);
        const Item::Data& part = item.m_d;
        if (anyJoins && !JoinsTheRun(item))
            continue;
        // An empty title means that no part has given its name yet, so the first part with a title
        // decides name, folder and file.
        if (d.title.empty()) {
            d.title = part.title;
            d.sourcePath = part.sourcePath;
            d.destinationDir = part.destinationDir;
            d.destinationFile = part.destinationFile;
            if (!m_joinedOutputName.empty()) {
                // Renamed: in the first part's folder, with the join's format.
                const PresetPtr preset = part.generalPreset ? part.generalPreset : item.GetPreset();
                d.outputName = m_joinedOutputName;
                // If the first part goes to "/out/a.mp4" and the join is named "trip" with format
                // "mp4", the result is "/out/trip.mp4".
                d.destinationFile = part.destinationFile.parent_path() /
                                    ioPath(m_joinedOutputName + (preset && !preset->GetFormat().empty()
                                                                     ? "." + preset->GetFormat()
                                                                     : std::string()));
            }
        }
        if (part.metadata)
            d.metadataList.push_back(part.metadata);
        // One part still being analysed makes the whole join count as being analysed, since its
        // streams and length are not complete.
        if (part.status == Item::STATUS_ANALYSING)
            d.status = Item::STATUS_ANALYSING;
        // Every part's streams: the output has a picture or sound when some part has one.
        d.videoStreams.insert(d.videoStreams.end(), part.videoStreams.begin(), part.videoStreams.end());
        d.audioStreams.insert(d.audioStreams.end(), part.audioStreams.begin(), part.audioStreams.end());
        parts.push_back(item);
    }
    if (!d.metadataList.empty())
        d.metadata = d.metadataList.front();
    if (m_joinCopied) {
        // The parts' packets are copied one after the other.
        std::vector<int64_t> durations;
        // Durations are collected in the order of the parts, one for each, because the two lists
        // are passed on side by side.
        for (const Item& part : parts)
            durations.push_back(OutputDurationOf(part));
        d.features = Item::FEATURE_RAPIDCOPY;
        d.joinedBitrate = GetCopiedJoinBitrate(parts, durations);
    } else if (!parts.empty()) {
        // Converted with the first part's general preset (the list's), as the conversion makes it.
        const Item& head = parts.front();
        d.joinedBitrate = GetJoinedOutputBitrate(parts, head.GetGeneralPreset() ? head.GetGeneralPreset() : head.GetPreset());
    }
    return joined;
}

TranscoderDataItemInfo TranscoderModel::GetItemByIndex(size_t index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An index past the end gives an empty item. The joined item has no place in m_order and
    // cannot be reached by index.
    return index < m_order.size() ? m_items.at(m_order[index]) : Item();
}

size_t TranscoderModel::GetItemCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order.size();
}

void TranscoderModel::GetItemUids(std::vector<std::string>& uids) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    uids = m_order;
}

std::vector<std::string> TranscoderModel::GetItemUids() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_order;
}

// A single item gives its length after cuts. For a join the parts are added up: a 60 s file that
// keeps 40 s and an uncut 30 s file give 70 s.
avTime TranscoderModel::GetMediaDuration(const std::string& uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_joinMode && uid == m_joinedUid) {
        // The parts the run joins; with none of them left, every part.
        const bool anyJoins = AnyPartJoinsLocked();
        avTime total = 0;
        for (const auto& kv : m_items)
            if (!anyJoins || JoinsTheRun(kv.second))
                total += OutputDurationOf(kv.second);
        return total;
    }
    const Item* item = FindLocked(uid);
    return item ? OutputDurationOf(*item) : 0;
}

unsigned TranscoderModel::GetStatus() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Works the status out afresh rather than returning the one last reported.
    return ComputeStatusLocked();
}

// ---------------------------------------------------------------- selection

void TranscoderModel::SelectItem(const std::string& uid, bool selected)
{
    Modify(uid, [&](Item& item) {
        // Setting the selection an item already has is not a change and sends no event.
        if (item.m_d.selected == selected)
            return false;
        item.m_d.selected = selected;
        return true;
    });
}

void TranscoderModel::SelectAllItems(bool selected)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& uid : m_order) {
        Item& item = m_items.at(uid);
        // Reports just the items whose selection changes. No status report is needed, since the
        // status bits do not depend on the selection.
        if (item.m_d.selected != selected) {
            item.m_d.selected = selected;
            PostItemChangedLocked(uid);
        }
    }
}

void TranscoderModel::ToggleItemSelection(const std::string& uid)
{
    Modify(uid, [](Item& item) {
        item.m_d.selected = !item.m_d.selected;
        return true;
    });
}

size_t TranscoderModel::GetSelectedItemCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = 0;
    // A selected item that cannot be converted is left out of the count, so the number can be
    // lower than the marks in the list.
    for (const auto& kv : m_items)
        if (kv.second.m_d.selected && CanBeSelectedForTranscoding(kv.second))
            ++n;
    return n;
}

// ---------------------------------------------------------------- join

void TranscoderModel::SetJoinModeEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (enabled == m_joinMode)
        return;
    // With fewer than two items the request is ignored and the mode stays off.
    if (enabled && m_items.size() < 2)
        return;
    m_joinMode = enabled;
    // A new uid for each join keeps late answers about an earlier one apart; SetJoinedOutputCopied
    // compares it. Name and copy flag start empty for the same reason.
    m_joinedUid = enabled ? NewUidLocked("joined-") : std::string();
    m_joinCopied = false;
    m_joinedOutputName.clear();
    const unsigned status = ComputeStatusLocked();
    // Reported even when the bits are the same as before, because join mode is not one of them.
    // The stored value is kept in step with what was sent.
    m_lastStatus = status;
    PostLocked([status](ITranscoderModelEvent& h) { h.OnModelStatusChanged(status); });
}

bool TranscoderModel::IsJoinModeEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_joinMode;
}

bool TranscoderModel::IsJoinModePossible() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_items.size() >= 2;
}

std::string TranscoderModel::GetJoinedItemUid() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Empty while join mode is off.
    return m_joinedUid;
}

// ---------------------------------------------------------------- destination

void TranscoderModel::SetDestinationDirectoryPath(const ioPath& folder, bool createIfMissing)
{
    // The folder is created before the lock is taken, so slow storage does not hold up other
    // calls. A failure is logged and the path is set all the same.
    if (createIfMissing && !folder.empty()) {
        std::error_code ec;
        fs::create_directories(folder.native(), ec);
        if (ec)
            LOG(WARNING) << "Cannot create the output folder " << folder.utf8string() << ": " << ec.message();
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_destinationDir = folder;
    UpdateAllDestinationsLocked();
}

ioPath TranscoderModel::GetDestinationDirectoryPath() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_destinationDir;
}

void TranscoderModel::SetDestinationTheSameAsSource(bool same)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_sameAsSource = same;
    UpdateAllDestinationsLocked();
}

bool TranscoderModel::IsDestinationTheSameAsSource() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sameAsSource;
}

void TranscoderModel::UpdateDestFilePathForItems()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    UpdateAllDestinationsLocked();
}

void TranscoderModel::UpdateAllDestinationsLocked()
{
    // Recalculates each item and reports those whose path really changed. This also replaces a
    // path that SetItemDestinationFilePath had put in.
    for (const auto& uid : m_order) {
        Item& item = m_items.at(uid);
        const ioPath before = item.m_d.destinationFile;
        UpdateDestinationLocked(item);
        if (item.m_d.destinationFile != before)
            PostItemChangedLocked(uid);
    }
}

namespace {

// The output name a typed text gives (without the extension), or false for a text that is not
// one file name: a folder part, or dots only. The preset's own extension, as the output's file
// name shows it, is dropped: the output gets it anyway. A name of blanks only is no name, as an
// empty one: the output takes the source's name.
bool OutputNameOf(const ioPath& name, const TranscoderModel::PresetPtr& preset, std::string& outputName)
{
    const std::string text = name.utf8string();
    // Catches "." and "..", which are folder references and not names. An empty text is allowed
    // and means the source's name.
    const bool dotsOnly = !text.empty() && text.find_first_not_of('.') == std::string::npos;
    if (text.find('/') != std::string::npos || text.find('\0') != std::string::npos || dotsOnly)
        return false;
    outputName = text;
    const std::string extension = preset && !preset->GetFormat().empty() ? "." + preset->GetFormat() : std::string();
    // Letter case is ignored: with format "mp4", "clip.MP4" becomes "clip". Another extension
    // stays part of the name, so "clip.mov" is written as "clip.mov.mp4". The size test keeps a
    // text that is nothing but the extension from being cut to an empty name.
    if (!extension.empty() && outputName.size() > extension.size() &&
        QString::fromStdString(outputName.substr(outputName.size() - extension.size()))
                .compare(QString::fromStdString(extension), Qt::CaseInsensitive) == 0)
        outputName.resize(outputName.size() - extension.size());
    if (QString::fromStdString(outputName).trimmed().isEmpty())
        outputName.clear();
    return true;
}

} // namespace

void TranscoderModel::SetDestinationFileNameForItem(const std::string& uid, const ioPath& name)
{
    {
        // The joined output's name is its own: the parts keep theirs.
        std::lock_guard<std::mutex> lock(m_mutex);
        // The test for an empty uid matters because m_joinedUid may be empty too. This branch ends
        // under its own lock, and Modify below may take the lock again only after the block is
        // left.
        if (m_joinMode && !uid.empty() && uid == m_joinedUid) {
            std::string outputName;
            // A text that is refused leaves the former name in place, and the event is sent either
            // way. An empty name lets the join take its first part's name again.
            if (OutputNameOf(name, m_generalPreset, outputName))
                m_joinedOutputName = outputName;
            PostItemChangedLocked(uid);
            return;
        }
    }
    // A text that is not one file name keeps the name the item had (the change report lets views
    // show it again).
    Modify(uid, [&](Item& item) {
        std::string outputName;
        if (!OutputNameOf(name, item.GetPreset(), outputName))
            return true;
        item.m_d.outputName = outputName;
        UpdateDestinationLocked(item);
        return true;
    });
}

std::string TranscoderModel::GetJoinedOutputName() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_joinedOutputName;
}

void TranscoderModel::SetItemDestinationDirectoryPath(const ioPath& folder, const std::string& uid)
{
    Modify(uid, [&](Item& item) {
        item.m_d.destinationDir = folder;
        // An empty folder hands the item back to the list's rule, and UpdateDestinationLocked then
        // fills in the folder that follows from it.
        item.m_d.ownDestinationDir = !folder.empty();
        UpdateDestinationLocked(item);
        return true;
    });
}

// ---------------------------------------------------------------- presets

void TranscoderModel::UpdateGeneralPreset(PresetPtr preset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Items hold their own reference to the list's preset, so it has to be handed to each one, and
    // their paths are redone because the format may differ.
    m_generalPreset = preset;
    for (const auto& uid : m_order) {
        Item& item = m_items.at(uid);
        item.m_d.generalPreset = preset;
        UpdateDestinationLocked(item);
        // Items with an individual or customized preset are not reported, as the list's choice is
        // not what they convert with.
        if (!item.m_d.individualPreset && !item.m_d.customizedPreset)
            PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemPresetChanged(uid); });
    }
}

TranscoderModel::PresetPtr TranscoderModel::GetGeneralPreset() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generalPreset;
}

void TranscoderModel::UpdateIndividualPresetForItem(const std::string& uid, PresetPtr preset)
{
    if (!preset)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Item* item = FindLocked(uid);
    if (!item)
        return;
    item->m_d.individualPreset = preset;
    // Settings customized on top of the former preset are dropped, so that the newly chosen one
    // takes effect.
    item->m_d.customizedPreset.reset();
    UpdateDestinationLocked(*item);
    PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemPresetChanged(uid); });
}

void TranscoderModel::UpdateCustomizedPresetForItem(const std::string& uid, PresetPtr preset)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Item* item = FindLocked(uid);
    if (!item)
        return;
    // Null is accepted here and removes the customized preset with a report;
    // ResetCustomizedPresetForItem does the same but stays silent where there was none.
    item->m_d.customizedPreset = preset;
    UpdateDestinationLocked(*item);
    PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemPresetChanged(uid); });
}

void TranscoderModel::ResetCustomizedPresetForItem(const std::string& uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Item* item = FindLocked(uid);
    if (!item || !item->m_d.customizedPreset)
        return;
    item->m_d.customizedPreset.reset();
    UpdateDestinationLocked(*item);
    PostLocked([uid](ITranscoderModelEvent& h) { h.OnItemPresetChanged(uid); });
}

void TranscoderModel::SetLosslessConversionEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Stored only. An item's chosen feature is worked out again at its next
    // SetTranscodingFeaturesCapabilitiesForItem.
    m_lossless = enabled;
}

bool TranscoderModel::IsLosslessConversionEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lossless;
}

void TranscoderModel::SetOverwriteExistingFilesEnabled(bool enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_overwrite = enabled;
}

bool TranscoderModel::IsOverwriteExistingFilesEnabled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_overwrite;
}

void TranscoderModel::SetPreviewParams(int width, int height, int percent, int64_t limitUs)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Width and height are taken together or not at all, so 0 for either keeps the former size. A
    // percent of 150 becomes 100 and a negative limit becomes 0. Analyses copy these values when
    // they start, so one already running keeps the old ones.
    if (width > 0 && height > 0) {
        m_previewParams.width = width;
        m_previewParams.height = height;
    }
    m_previewParams.percent = std::clamp(percent, 0, 100);
    m_previewParams.limitUs = std::max<int64_t>(limitUs, 0);
}

Media::ThumbnailParams TranscoderModel::GetPreviewParams() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_previewParams;
}

// ---------------------------------------------------------------- streams

void TranscoderModel::EnableVideoStreamForItem(const std::string& uid, const ClientAPI::StreamInfoPtr& stream,
                                               bool enable)
{
    Modify(uid, [&](Item& item) {
        // Reported even when EnableIn changed nothing, so a view that asked for a stream the item
        // does not have shows the real choice again.
        EnableIn(item.m_d.enabledVideo, item.m_d.videoStreams, stream, enable);
        return true;
    });
}

void TranscoderModel::DisableAllVideoStreamsForItem(const std::string& uid)
{
    Modify(uid, [](Item& item) {
        item.m_d.enabledVideo.clear();
        return true;
    });
}

void TranscoderModel::EnableAudioStreamForItem(const std::string& uid, const ClientAPI::StreamInfoPtr& stream,
                                               bool enable)
{
    Modify(uid, [&](Item& item) {
        EnableIn(item.m_d.enabledAudio, item.m_d.audioStreams, stream, enable);
        return true;
    });
}

void TranscoderModel::DisableAllAudioStreamsForItem(const std::string& uid)
{
    Modify(uid, [](Item& item) {
        item.m_d.enabledAudio.clear();
        return true;
    });
}

void TranscoderModel::SetSubtitlesStreamForItem(const std::string& uid, const ClientAPI::StreamInfoPtr& stream)
{
    Modify(uid, [&](Item& item) {
        // At most one subtitle stream is enabled. Null, or a stream the item does not list, leaves
        // subtitles off.
        item.m_d.enabledSubtitles.clear();
        if (stream && Contains(item.m_d.subtitleStreams, stream))
            item.m_d.enabledSubtitles.push_back(stream);
        return true;
    });
}

void TranscoderModel::DisableSubtitlesForItem(const std::string& uid)
{
    Modify(uid, [](Item& item) {
        item.m_d.enabledSubtitles.clear();
        return true;
    });
}

void TranscoderModel::SetSubtitlesEncodingForItem(const std::string& uid, const std::string& encoding)
{
    Modify(uid, [&](Item& item) {
        item.m_d.subtitleEncoding = encoding;
        return true;
    });
}

// The files are read in a pool job without the lock, under a key separate from the item's
// analysis. The new streams are listed but not enabled. If the analysis finishes later,
// ApplyMetadata keeps them; if the item has gone meanwhile, Modify does nothing.
void TranscoderModel::AddExternalSubtitlesForItem(const std::string& uid, const PathList& files)
{
    if (files.empty())
        return;
    m_pool->Post("subtitles:" + uid, [this, uid, files](AnalysisHelper& helper) {
        ConstStreamInfoList found;
        PathList read;
        for (const ioPath& file : files) {
            std::string error;
            ConstStreamInfoList streams = helper.ProbeSubtitles(file, error);
            // A file that gives no streams is logged and passed over, and the others are still
            // added.
            if (streams.empty()) {
                LOG(WARNING) << "Cannot read subtitles from " << file.utf8string() << ": " << error;
                continue;
            }
            read.push_back(file);
            found.insert(found.end(), streams.begin(), streams.end());
        }
        // Reported also when nothing could be read, so that the view shows the unchanged list.
        Modify(uid, [&](Item& item) {
            // Files and streams the item already has are not added again, so choosing a file twice
            // does no harm.
            for (const auto& file : read)
                if (std::find(item.m_d.externalSubtitles.begin(), item.m_d.externalSubtitles.end(), file) ==
                    item.m_d.externalSubtitles.end())
                    item.m_d.externalSubtitles.push_back(file);
            for (const auto& s : found)
                if (!Contains(item.m_d.subtitleStreams, s))
                    item.m_d.subtitleStreams.push_back(s);
            return true;
        });
    });
}

void TranscoderModel::NotifyChangesRejected(const std::string& uid)
{
    // Nothing is changed; returning true makes Modify send the event, which has views read the
    // item again.
    Modify(uid, [](Item&) { return true; });
}

// ---------------------------------------------------------------- effects

void TranscoderModel::RemoveAllVideoEffectsFromItem(const std::string& uid)
{
    Modify(uid, [](Item& item) {
        item.m_d.videoEffects.clear();
        return true;
    });
}

void TranscoderModel::AddVideoEffectForItem(const std::string& uid, const Core::Property& effect)
{
    Modify(uid, [&](Item& item) {
        // Appended without looking for one of the same name, unlike global effects: several of a
        // kind may stand in the list, in the order they were added.
        item.m_d.videoEffects.push_back(effect);
        return true;
    });
}

void TranscoderModel::RemoveAllAudioEffectsFromItem(const std::string& uid)
{
    Modify(uid, [](Item& item) {
        item.m_d.audioEffects.clear();
        return true;
    });
}

void TranscoderModel::AddAudioEffectForItem(const std::string& uid, const Core::Property& effect)
{
    Modify(uid, [&](Item& item) {
        item.m_d.audioEffects.push_back(effect);
        return true;
    });
}

void TranscoderModel::AddGlobalEffectForItem(const std::string& uid, const Core::Property& effect)
{
    // Adding is the same as updating, since a global effect is held once by name.
    UpdateGlobalEffectForItem(uid, effect);
}

void TranscoderModel::UpdateGlobalEffectForItem(const std::string& uid, const Core::Property& effect)
{
    Modify(uid, [&](Item& item) {
        // An effect of the same name is replaced where it stands and keeps its place in the order;
        // a new one goes to the end.
        auto& list = item.m_d.globalEffects;
        auto it = std::find_if(list.begin(), list.end(),
                               [&](const Core::Property& p) { return p.GetName() == effect.GetName(); });
        if (it != list.end())
            *it = effect;
        else
            list.push_back(effect);
        return true;
    });
}

void TranscoderModel::RemoveGlobalEffectFromItem(const std::string& uid, const std::string& classId)
{
    Modify(uid, [&](Item& item) {
        auto& list = item.m_d.globalEffects;
        const size_t before = list.size();
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const Core::Property& p) { return p.GetName() == classId; }),
                   list.end());
        // Nothing removed means nothing to report.
        return list.size() != before;
    });
}

void TranscoderModel::UpdateEffectsListForItemsStream(const std::string& uid, const EffectList& effects,
                                                      unsigned index)
{
    Modify(uid, [&](Item& item) {
        auto& enabled = item.m_d.enabledVideo;
        // The index counts the enabled pictures, not the item's full list; one out of range
        // changes nothing.
        if (index >= enabled.size())
            return false;
        // Copies of the item handed out by GetItem may share the stream object, so a clone is
        // changed and swapped in.
        SP<ClientAPI::StreamInfoBase> copy = enabled[index]->Clone();
        copy->SetEffectList(effects);
        const ClientAPI::StreamInfoPtr updated(copy);
        // The full list has to get the same object, or the stream would lose its new effects when
        // it is looked up there.
        for (auto& s : item.m_d.videoStreams)
            if (SameStream(s, updated))
                s = updated;
        enabled[index] = updated;
        return true;
    });
}

void TranscoderModel::SetCaptionsSettingsForItem(const std::string& uid, const Core::Property& settings)
{
    Modify(uid, [&](Item& item) {
        // The captions overlay of the video list follows the settings: it places what the
        // conversion draws (and the preview leaves it out while the captions are edited). Where
        // the captions' frame stays as it was, the overlay keeps its place, which a crop rescales.
        const Core::Property before = item.m_d.captions;
        item.m_d.captions = settings;
        auto& effects = item.m_d.videoEffects;
        // The captions overlay shares its class with other overlays, so the extra mark is needed
        // to leave a watermark in the list untouched.
        const auto isCaptions = [](const Core::Property& e) {
            return e.GetName() == Proc::IFilterVideoMixer::CLASS_ID && e.ChildExists(Proc::IFilterWatermark::IS_CAPTIONS);
        };
        const auto existing = std::find_if(effects.begin(), effects.end(), isCaptions);
        Core::Property overlay;
        const bool shown = Media::MakeCaptionsOverlay(settings, overlay);
        if (shown && existing != effects.end() && Media::SameCaptionsFrame(before, settings))
            return true;
        // Reached when there is nothing to show, no overlay yet, or a different frame. The old
        // overlay goes in each case, and a new one is added at the end only if there are captions
        // to draw.
        effects.erase(std::remove_if(effects.begin(), effects.end(), isCaptions), effects.end());
        if (shown)
            effects.push_back(overlay);
        return true;
    });
}

void TranscoderModel::SetWatermarkFile(const std::string& uid, const ioPath& file)
{
    Modify(uid, [&](Item& item) {
        item.m_d.watermark = file;
        return true;
    });
}

std::string TranscoderModel::GetLastUsedEffectIdForItem(const std::string& uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Item* item = FindLocked(uid);
    return item ? item->m_d.lastUsedEffect : std::string();
}

void TranscoderModel::SetLastUsedEffectIdForItem(const std::string& uid, const std::string& effectId)
{
    Modify(uid, [&](Item& item) {
        item.m_d.lastUsedEffect = effectId;
        return true;
    });
}

// ---------------------------------------------------------------- watch folder

void TranscoderModel::SetAutoConvertFlag(const std::string& uid, bool autoConvert)
{
    Modify(uid, [&](Item& item) {
        item.m_d.autoConvert = autoConvert;
        return true;
    });
}

bool TranscoderModel::GetAutoConvertFlag(const std::string& uid) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const Item* item = FindLocked(uid);
    return item && item->m_d.autoConvert;
}

// ---------------------------------------------------------------- run

void TranscoderModel::SetStatusForPath(const ioPath& sourcePath, Statuses status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& uid : m_order) {
        Item& item = m_items.at(uid);
        // Several items may come from one file, for example after duplicating, and each of them
        // gets the status. The overall status is reported once, after the loop.
        if (item.m_d.sourcePath == sourcePath) {
            item.m_d.status = status;
            PostItemChangedLocked(uid);
        }
    }
    PostStatusIfChangedLocked();
}

void TranscoderModel::SetItemStatus(const std::string& uid, Statuses status)
{
    Modify(uid, [&](Item& item) {
        item.m_d.status = status;
        return true;
    });
}

void TranscoderModel::SetItemProgress(const std::string& uid, const Progress& progress)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Item* item = FindLocked(uid);
    if (!item)
        return;
    // Does not use Modify: progress comes often and has its own event, so observers need not read
    // the whole item again for it.
    item->m_d.progress = progress;
    PostLocked([uid, progress](ITranscoderModelEvent& h) { h.OnItemProgressChanged(uid, progress); });
}

void TranscoderModel::SetItemProcessingError(const std::string& uid, const Proc::ProcessingError& error)
{
    Modify(uid, [&](Item& item) {
        item.m_d.error = error;
        return true;
    });
}

void TranscoderModel::SetItemDestinationFilePath(const std::string& uid, const ioPath& path)
{
    Modify(uid, [&](Item& item) {
        // This path lasts until the next UpdateDestinationLocked, for example after a preset or
        // folder change, which works it out anew.
        item.m_d.destinationFile = path;
        return true;
    });
}

void TranscoderModel::SetLastUsedTranscodingFeatures(const std::string& uid, TranscodingFeatures features)
{
    Modify(uid, [&](Item& item) {
        item.m_d.lastUsedFeatures = features;
        return true;
    });
}

void TranscoderModel::SetTranscodingFeaturesCapabilitiesForItem(const std::string& uid, TranscodingFeatures feature,
                                                               bool capable)
{
    Modify(uid, [&](Item& item) {
        auto& caps = item.m_d.capabilities;
        // Removing the feature first keeps it in the list at most once and also handles the case
        // of a lost capability. A feature announced again moves to the end, which can change which
        // accelerator comes first.
        caps.erase(std::remove(caps.begin(), caps.end(), feature), caps.end());
        if (capable && feature != Item::FEATURE_NONE)
            caps.push_back(feature);
        // Fast lossless copy wins when allowed; otherwise the first accelerator.
        TranscodingFeatures now = Item::FEATURE_NONE;
        // With lossless mode off, a fast copy followed by an accelerator gives the accelerator,
        // and a fast copy alone gives no feature.
        if (m_lossless && std::count(caps.begin(), caps.end(), Item::FEATURE_RAPIDCOPY))
            now = Item::FEATURE_RAPIDCOPY;
        else
            for (auto f : caps)
                if (f != Item::FEATURE_RAPIDCOPY) {
                    now = f;
                    break;
                }
        item.m_d.features = now;
        return true;
    });
}

void TranscoderModel::SetJoinedOutputCopied(const std::string& joinedUid, bool copied)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // An answer for a join that has ended or been replaced is ignored, as is one that changes
    // nothing. The next GetItem for the joined uid shows the feature and bitrate that go with the
    // flag.
    if (!m_joinMode || joinedUid != m_joinedUid || m_joinCopied == copied)
        return;
    m_joinCopied = copied;
    PostItemChangedLocked(m_joinedUid);
}

void TranscoderModel::SetCopiedStreamsForItem(const std::string& uid, std::map<int, int64_t> streams)
{
    Modify(uid, [&](Item& item) {
        if (item.m_d.copiedStreams == streams)
            return false;
        item.m_d.copiedStreams = std::move(streams);
        return true;
    });
}

void TranscoderModel::SetRunStatusBits(unsigned set, unsigned clear)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const unsigned mask = STATUS_RUNNING | STATUS_PAUSED;
    // Bits are cleared before others are set, so one named in both ends up set. Setting running
    // and clearing paused resumes a run; bits outside the mask are dropped, as they follow from
    // the items.
    m_runBits = ((m_runBits & ~clear) | set) & mask;
    PostStatusIfChangedLocked();
}

void TranscoderModel::NotifyTotalProgressChanged(const Progress& progress)
{
    // This and the following reports carry their values with them and touch no guarded data, so
    // they go to the dispatcher without m_mutex.
    m_events->Post([progress](ITranscoderModelEvent& h) { h.OnTotalProgressChanged(progress); });
}

void TranscoderModel::NotifyTranscodingTaskComplete(const std::string& uid)
{
    m_events->Post([uid](ITranscoderModelEvent& h) { h.OnTranscodingTaskComplete(uid); });
}

void TranscoderModel::NotifyTranscodingTaskAborted(const std::string& uid)
{
    m_events->Post([uid](ITranscoderModelEvent& h) { h.OnTranscodingTaskAborted(uid); });
}

void TranscoderModel::NotifyTranscodingTaskCompositionCreated(const std::string& uid,
                                                             const std::vector<std::string>& encoders)
{
    m_events->Post([uid, encoders](ITranscoderModelEvent& h) { h.OnTranscodingTaskCompositionCreated(uid, encoders); });
}

void TranscoderModel::NotifyItemHasInitialEffects(const std::string& uid)
{
    m_events->Post([uid](ITranscoderModelEvent& h) { h.OnItemHasInitialEffects(uid); });
}

void TranscoderModel::NotifyAllTranscodingCompleted(bool isSuccess, const PathList& outputs)
{
    // The output paths are captured by value, so the caller's list may change or go away before a
    // handler sees them.
    m_events->Post([isSuccess, outputs](ITranscoderModelEvent& h) { h.OnAllTranscodingCompleted(isSuccess, outputs); });
}

void TranscoderModel::NotifyAllTranscodingAborted(const PathList& outputs)
{
    m_events->Post([outputs](ITranscoderModelEvent& h) { h.OnAllTranscodingAborted(outputs); });
}

} // namespace Brenic
