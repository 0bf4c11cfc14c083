// The list of files to convert: items keyed by uid in list order, their presets, streams, effects,
// output names and statuses. Thread-safe. Adding returns at once; files are analysed on a small
// worker pool and the results arrive through ITranscoderModelEvent on the model's event thread,
// never with a model lock held. An analysed item is reported with OnItemChanged, followed by
// OnItemHasInitialEffects when its video declares a rotation.
#pragma once

#include "engine/ITranscoderItemInfoSource.h"
#include "engine/ITranscoderModelEvent.h"
#include "engine/TranscoderDataItemInfo.h"
#include "media/MediaInfoExtractorQueue.h"
#include "media/Thumbnail.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Brenic {

class AnalysisHelper;
class AnalysisHelperPool;
class ModelEventDispatcher;

class TranscoderModel : public ITranscoderItemInfoSource {
public:
    using Statuses = ITranscoderDataItemInfo::Statuses;
    using TranscodingFeatures = ITranscoderDataItemInfo::TranscodingFeatures;
    using EffectList = ClientAPI::EffectList;
    using PresetPtr = SP<const Conf::IPreset>;
    using DvdFailureCallback = std::function<void(const ioPath& folder, Proc::TranscodingErrors code)>;

    // Model status bits (GetStatus, OnModelStatusChanged).
    enum StatusBits : unsigned {
        STATUS_HAS_ITEMS = 0x01,    // the list is not empty
        STATUS_ANALYSING = 0x02,    // some item is still being analysed
        STATUS_CAN_START = 0x04,    // the list holds items and no run is in progress
        STATUS_ITEMS_READY = 0x08,  // some item is ready to convert
        STATUS_RUNNING = 0x10,      // a run is in progress (set by the run)
        STATUS_PAUSED = 0x20,       // the run is paused (set by the run)
    };

    // Files analysed at the same time, each in a helper process of its own.
    static unsigned DefaultAnalysisThreads();

    explicit TranscoderModel(unsigned analysisThreads = DefaultAnalysisThreads());
    // Stops the analysis; delivers the events already posted.
    ~TranscoderModel() override;
    TranscoderModel(const TranscoderModel&) = delete;
    TranscoderModel& operator=(const TranscoderModel&) = delete;

    // Observers. Unregistering returns only when no call to that observer runs or will follow.
    void RegisterEventHandler(ITranscoderModelEvent* handler);
    void UnregisterEventHandler(ITranscoderModelEvent* handler);

    // --- adding and removing (all return at once) ---
    void AddItem(const ioPath& path, const ioPath& destDir, const std::string& outName, PresetPtr preset,
                 const EffectList& videoEffects = {}, const EffectList& audioEffects = {},
                 const EffectList& globalEffects = {});
    void AddItem(const ioPath& path);
    // Answers the new items' uids, in the paths' order.
    std::vector<std::string> AddListItems(const PathList& paths, const ioPath& destDir, PresetPtr preset,
                                          const EffectList& videoEffects = {}, const EffectList& audioEffects = {},
                                          const EffectList& globalEffects = {});
    // A VIDEO_TS folder or the folder holding one. On failure calls onFailure (on an engine
    // thread) with the folder and TE_DVD_OPEN_FAILED, and adds nothing.
    void AddDVD(const ioPath& folder, const ioPath& destDir, PresetPtr preset, DvdFailureCallback onFailure,
                const EffectList& videoEffects = {}, const EffectList& audioEffects = {},
                const EffectList& globalEffects = {});
    // Each copy is placed right after its original.
    void DuplicateItems(const std::vector<std::string>& uids);
    void RemoveItem(const std::string& uid);
    void RemoveAllItems();
    // The uids in their new order; uids not held are ignored, held ones not named keep their
    // relative order at the end.
    void ReorderItems(const std::vector<std::string>& uids);

    // --- queries ---
    TranscoderDataItemInfo GetItem(const std::string& uid) const override;
    // Empty-uid record when out of range.
    TranscoderDataItemInfo GetItemByIndex(size_t index) const;
    size_t GetItemCount() const;
    void GetItemUids(std::vector<std::string>& uids) const;
    std::vector<std::string> GetItemUids() const;
    // How long the item's output lasts, in microseconds: its file's time less what its cut list
    // takes out; for the joined uid the total of all items; 0 when unknown.
    avTime GetMediaDuration(const std::string& uid) const;
    unsigned GetStatus() const;

    // --- selection ---
    void SelectItem(const std::string& uid, bool selected);
    void SelectAllItems(bool selected);
    void ToggleItemSelection(const std::string& uid);
    // Selected items that can be converted.
    size_t GetSelectedItemCount() const;
    size_t GetSelectedCount() const { return GetSelectedItemCount(); }

    // --- join mode: all items into one output; leaves by itself when fewer than two items
    // remain, reported through OnModelStatusChanged ---
    void SetJoinModeEnabled(bool enabled);
    bool IsJoinModeEnabled() const;
    bool IsJoinModePossible() const;
    // Stable while join mode stays on; empty when off.
    std::string GetJoinedItemUid() const;
    // The name the joined output was given (SetDestinationFileNameForItem with the joined uid),
    // without its extension; empty while it takes the first part's.
    std::string GetJoinedOutputName() const;

    // --- destination ---
    // The list's output folder and the same-as-source flag apply to every item without a folder
    // of its own at once. createIfMissing: make the folder now when it does not exist.
    void SetDestinationDirectoryPath(const ioPath& folder, bool createIfMissing = false);
    ioPath GetDestinationDirectoryPath() const;
    void SetDestinationTheSameAsSource(bool same);
    bool IsDestinationTheSameAsSource() const;
    void UpdateDestFilePathForItems();
    // The output name (without folder and extension); empty for the source's name.
    void SetDestinationFileNameForItem(const std::string& uid, const ioPath& name);
    void SetItemDestinationDirectoryPath(const ioPath& folder, const std::string& uid);

    // --- presets and settings ---
    void UpdateGeneralPreset(PresetPtr preset);
    PresetPtr GetGeneralPreset() const;
    // A null preset keeps the item's present one.
    void UpdateIndividualPresetForItem(const std::string& uid, PresetPtr preset);
    void UpdateCustomizedPresetForItem(const std::string& uid, PresetPtr preset);
    void ResetCustomizedPresetForItem(const std::string& uid);
    void SetLosslessConversionEnabled(bool enabled);
    bool IsLosslessConversionEnabled() const;
    // Whether the run's outputs replace existing files of their names (never an input) instead of
    // taking free names.
    void SetOverwriteExistingFilesEnabled(bool enabled);
    bool IsOverwriteExistingFilesEnabled() const;
    // Thumbnail size, and its position: percent of the duration, at most limitUs microseconds.
    void SetPreviewParams(int width, int height, int percent, int64_t limitUs);
    Media::ThumbnailParams GetPreviewParams() const;
    void RaiseExtractionPriority(const std::string& uid);
    // The extractor the analysis uses from now on; its RemoveAll drops the waiting analyses. The
    // program's own extractor works in the analysis helpers; any other is called as it is.
    void SetMediaInfoExtractionQueue(const SP<ClientAPI::MediaInfoExtractorQueue>& queue);
    // A file whose analysis takes longer is given up and becomes STATUS_CANNOT_OPEN.
    void SetAnalysisTimeout(std::chrono::milliseconds timeout);

    // --- streams ---
    void EnableVideoStreamForItem(const std::string& uid, const ClientAPI::StreamInfoPtr& stream, bool enable);
    void DisableAllVideoStreamsForItem(const std::string& uid);
    void EnableAudioStreamForItem(const std::string& uid, const ClientAPI::StreamInfoPtr& stream, bool enable);
    void DisableAllAudioStreamsForItem(const std::string& uid);
    void SetSubtitlesStreamForItem(const std::string& uid, const ClientAPI::StreamInfoPtr& stream);
    void DisableSubtitlesForItem(const std::string& uid);
    void SetSubtitlesEncodingForItem(const std::string& uid, const std::string& encoding);
    // Read on the analysis pool; their subtitle streams join the item's list.
    void AddExternalSubtitlesForItem(const std::string& uid, const PathList& files);
    // Answers with OnItemChanged so that views drop a refused edit.
    void NotifyChangesRejected(const std::string& uid);

    // --- effects ---
    void RemoveAllVideoEffectsFromItem(const std::string& uid);
    void AddVideoEffectForItem(const std::string& uid, const Core::Property& effect);
    void RemoveAllAudioEffectsFromItem(const std::string& uid);
    void AddAudioEffectForItem(const std::string& uid, const Core::Property& effect);
    // The global list holds at most one entry per class id (the entry's name).
    void AddGlobalEffectForItem(const std::string& uid, const Core::Property& effect);
    void UpdateGlobalEffectForItem(const std::string& uid, const Core::Property& effect);
    void RemoveGlobalEffectFromItem(const std::string& uid, const std::string& classId);
    // Replaces the effect list of the index-th enabled video stream.
    void UpdateEffectsListForItemsStream(const std::string& uid, const EffectList& effects, unsigned index);
    // An empty property means no captions.
    void SetCaptionsSettingsForItem(const std::string& uid, const Core::Property& settings);
    void SetWatermarkFile(const std::string& uid, const ioPath& file);
    std::string GetLastUsedEffectIdForItem(const std::string& uid) const;
    void SetLastUsedEffectIdForItem(const std::string& uid, const std::string& effectId);

    // --- watch folder ---
    void SetAutoConvertFlag(const std::string& uid, bool autoConvert);
    bool GetAutoConvertFlag(const std::string& uid) const;

    // --- status; the conversion run drives these ---
    // Every item with that source path gets the status.
    void SetStatusForPath(const ioPath& sourcePath, Statuses status);
    void SetItemStatus(const std::string& uid, Statuses status);
    // Fires OnItemProgressChanged.
    void SetItemProgress(const std::string& uid, const Progress& progress);
    void SetItemProcessingError(const std::string& uid, const Proc::ProcessingError& error);
    void SetItemDestinationFilePath(const std::string& uid, const ioPath& path);
    void SetLastUsedTranscodingFeatures(const std::string& uid, TranscodingFeatures features);
    // Whether the item may use the feature; the item's current feature follows.
    void SetTranscodingFeaturesCapabilitiesForItem(const std::string& uid, TranscodingFeatures feature, bool capable);
    // The source streams the fast lossless mode would copy (an item reported changed when they change).
    void SetCopiedStreamsForItem(const std::string& uid, std::map<int, int64_t> streams);
    // Whether the fast lossless mode copies the join's parts (the capabilities manager decides
    // it) for the join of that joined uid; reported as a change of the joined item. False again
    // whenever join mode is switched.
    void SetJoinedOutputCopied(const std::string& joinedUid, bool copied);
    // Sets and clears the run bits (STATUS_RUNNING, STATUS_PAUSED); fires OnModelStatusChanged
    // when the status changes.
    void SetRunStatusBits(unsigned set, unsigned clear);
    // Events only the run knows of, delivered like all others.
    void NotifyTotalProgressChanged(const Progress& progress);
    void NotifyTranscodingTaskComplete(const std::string& uid);
    void NotifyTranscodingTaskAborted(const std::string& uid);
    void NotifyTranscodingTaskCompositionCreated(const std::string& uid, const std::vector<std::string>& encoders);
    void NotifyItemHasInitialEffects(const std::string& uid);
    void NotifyAllTranscodingCompleted(bool isSuccess, const PathList& outputs);
    void NotifyAllTranscodingAborted(const PathList& outputs);

    // Waits until every analysis finished and its events were delivered. Not from an observer.
    void WaitForAnalysis();

private:
    using Item = TranscoderDataItemInfo;
    using Event = std::function<void(ITranscoderModelEvent&)>;

    // Fills the streams from the analysis and enables the main video and audio streams.
    static void ApplyMetadata(TranscoderDataItemInfo& item, const SP<const ClientAPI::MediaSourceInfo>& info);
    static bool HasDeclaredRotation(const TranscoderDataItemInfo& item);
    Item* FindLocked(const std::string& uid);
    const Item* FindLocked(const std::string& uid) const;
    Item MakeItemLocked(const ioPath& path, const ioPath& destDir, const std::string& outName, PresetPtr preset,
                        const EffectList& v, const EffectList& a, const EffectList& g);
    std::string NewUidLocked(const char* prefix);
    void UpdateDestinationLocked(Item& item);
    // Reports OnItemChanged for every item whose output path changed.
    void UpdateAllDestinationsLocked();
    unsigned ComputeStatusLocked() const;
    void PostLocked(Event event);
    void PostStatusIfChangedLocked();
    void PostItemChangedLocked(const std::string& uid);
    void CheckJoinModeLocked();
    TranscoderDataItemInfo MakeJoinedItemLocked() const;
    // Whether some item is one a join run takes in (the joined output is made of those).
    bool AnyPartJoinsLocked() const;
    void ScheduleAnalysis(const std::string& uid);
    void Analyse(const std::string& uid, AnalysisHelper& helper);
    void ReadDvdAndAdd(AnalysisHelper& helper, const ioPath& folder, const ioPath& destDir, PresetPtr preset,
                       DvdFailureCallback onFailure, const EffectList& v, const EffectList& a, const EffectList& g);
    // Applies fn to the item under the lock; when fn returns true fires OnItemChanged.
    bool Modify(const std::string& uid, const std::function<bool(Item&)>& fn);

    mutable std::mutex m_mutex;
    std::vector<std::string> m_order;
    std::unordered_map<std::string, Item> m_items;
    uint64_t m_nextUid = 1;
    PresetPtr m_generalPreset;
    ioPath m_destinationDir;
    bool m_sameAsSource = false;
    bool m_lossless = false;
    bool m_overwrite = false;
    bool m_joinMode = false;
    std::string m_joinedUid;
    bool m_joinCopied = false;
    std::string m_joinedOutputName;  // the joined output's own name (without extension), empty: the first part's
    unsigned m_runBits = 0;
    unsigned m_lastStatus = 0;
    Media::ThumbnailParams m_previewParams;
    SP<ClientAPI::MediaInfoExtractorQueue> m_queue;

    // Destroyed in reverse order: the pool first (its tasks post events), then the dispatcher.
    std::unique_ptr<ModelEventDispatcher> m_events;
    std::unique_ptr<AnalysisHelperPool> m_pool;
};

} // namespace Brenic
