// Decides which acceleration each preset and each item can use, and reports it to its handlers.
// All work runs on the manager's own task thread, which also calls the handlers; the model and
// preset-store events and the Do... requests only post work there and return at once.
#pragma once

#include "core/EventHandlerList.h"
#include "core/RefCount.h"
#include "engine/FeaturesHardwareProbe.h"
#include "engine/ITranscoderFeaturesHandler.h"
#include "engine/ITranscoderModelEvent.h"
#include "engine/SerialExecutor.h"
#include "engine/TranscoderDataItemInfo.h"
#include "presets/IPresetStorageEvent.h"
#include "presets/PresetStorage.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Brenic {

class TranscoderModel;

class TranscoderFeaturesManager : public IRefCountable,
                                  public virtual ITranscoderModelEvent,
                                  public ClientAPI::IPresetStorageEvent {
public:
    using TranscodingFeatures = ITranscoderDataItemInfo::TranscodingFeatures;

    // Starts the task thread and registers the manager as an observer of the model and of the
    // store (a second registration by the caller is harmless). Both must outlive the manager.
    // Items are computed as the model reports them; presets once DoUpdateCapabilities has run.
    static SP<TranscoderFeaturesManager> Create(TranscoderModel& model, SP<ClientAPI::PresetStorage> storage);

    // Handlers are called on the manager's thread. Unregistering returns only when no call to
    // that handler runs; none follows. A handler must not unregister itself from inside a call
    // on another handler's behalf, and must not block waiting for the thread that unregisters.
    void RegisterFeaturesHandler(ITranscoderFeaturesHandler* handler);
    void UnregisterFeaturesHandler(ITranscoderFeaturesHandler* handler);

    // Posted to the task thread; return at once. DoUpdateCapabilities probes the hardware the
    // first time, then reports every preset and every item anew. DoRereadSettings takes up the
    // model's lossless-conversion flag and reports the items whose capability changed.
    void DoUpdateCapabilities();
    void DoRereadSettings();

    // Waits until everything posted so far has run. Not from a handler or the task thread.
    void Flush();

    // Model events (engine threads): recompute the item on the task thread.
    void OnItemAdded(const std::string& uid) override;
    void OnItemListAdded(const std::vector<std::string>& uids) override;
    void OnItemChanged(const std::string& uid) override;
    void OnItemPresetChanged(const std::string& uid) override;
    void OnItemRemoved(const std::string& uid) override;
    // Join mode switched (among other status changes): whether the join is copied, decided anew.
    void OnModelStatusChanged(unsigned status) override;

    // Store events: report the presets anew on the task thread.
    void OnNewPreset(const SP<const Conf::IPreset>& preset) override;
    void OnDeleteUserPreset(const SP<const Conf::IPreset>& preset) override;

protected:
    TranscoderFeaturesManager(TranscoderModel& model, SP<ClientAPI::PresetStorage> storage);
    // Unregisters from the model and the store, drops the tasks not yet run, joins the thread.
    ~TranscoderFeaturesManager() override;
    template <class> friend class Brenic::RefCountImpl;

private:
    // What an item's capability was computed from; equal inputs give the same answer.
    struct ItemInputs {
        SP<const Conf::IPreset> preset;
        ioPath source;
        std::vector<int> streams;  // enabled video, audio, subtitle indexes with separators
        std::vector<std::string> streamFiles;
        // What the item's own edits change in a conversion: its presets, its effects (a cut,
        // a turn, a watermark, captions, subtitles drawn into the picture) each decide whether a
        // stream can still be copied.
        SP<const Conf::IPreset> customized, individual, general;
        ClientAPI::EffectList videoEffects, audioEffects, globalEffects, pictureStreamEffects;
        Core::Property captions;
        ioPath watermark;
        std::string subtitleEncoding;
        bool usable = false;
        bool lossless = false;
        bool operator==(const ItemInputs& o) const;
    };
    struct ItemState {
        ItemInputs inputs;
        bool rapidcopy = false;
    };

    void Post(std::function<void()> task);
    // Task-thread work.
    void EnsureProbed();
    void ReportPresets();
    void UpdateItem(const std::string& uid, bool force);
    void UpdateAllItems(bool force);
    // Decides whether the fast lossless mode copies the join's parts and tells the model.
    void UpdateJoin();
    ItemInputs ReadInputs(const TranscoderDataItemInfo& item) const;
    void ReportItem(const std::string& uid, TranscodingFeatures feature, bool capable);

    TranscoderModel& m_model;
    SP<ClientAPI::PresetStorage> m_storage;
    Core::EventHandlerList<ITranscoderFeaturesHandler> m_handlers;

    // Touched only on the task thread.
    std::optional<std::vector<FeaturesAccelerator>> m_accelerators;
    bool m_lossless = false;
    std::map<std::string, ItemState> m_items;
    // What the join's copy was last decided from: the joined uid and every part's inputs.
    std::string m_joinedUid;
    std::vector<ItemInputs> m_joinInputs;

    // Last: its thread ends before the members its tasks use.
    SerialExecutor m_tasks;
};

} // namespace Brenic
