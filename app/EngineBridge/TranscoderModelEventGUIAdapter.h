// Carries the item model's events, which arrive on engine threads, onto the GUI thread: each call
// becomes a function object holding copies of its arguments, run on the GUI thread in call order.
#pragma once

#include "engine/ITranscoderModelEvent.h"
#include "util/FunctorExecutionForwarder.h"

class TranscoderModelEventGUIAdapter : public virtual Brenic::ITranscoderModelEvent {
public:
    // Made on the GUI thread; the target is called there and must outlive the adapter.
    explicit TranscoderModelEventGUIAdapter(Brenic::ITranscoderModelEvent& target);
    ~TranscoderModelEventGUIAdapter() override;
    TranscoderModelEventGUIAdapter(const TranscoderModelEventGUIAdapter&) = delete;
    TranscoderModelEventGUIAdapter& operator=(const TranscoderModelEventGUIAdapter&) = delete;

    void OnModelStatusChanged(unsigned status) override;
    void OnItemAdded(const std::string& uid) override;
    void OnItemListAdded(const std::vector<std::string>& uids) override;
    void OnItemChanged(const std::string& uid) override;
    void OnItemRemoved(const std::string& uid) override;
    void OnItemPresetChanged(const std::string& uid) override;
    void OnItemProgressChanged(const std::string& uid, const Brenic::Progress& progress) override;
    void OnTotalProgressChanged(const Brenic::Progress& progress) override;
    void OnTranscodingTaskComplete(const std::string& uid) override;
    void OnTranscodingTaskAborted(const std::string& uid) override;
    void OnTranscodingTaskCompositionCreated(const std::string& uid, const std::vector<std::string>& encoders) override;
    // Not forwarded: the effect controller takes this event directly.
    void OnItemHasInitialEffects(const std::string& uid) override;
    void OnAllTranscodingCompleted(bool isSuccess, const Brenic::PathList& outputs) override;
    void OnAllTranscodingAborted(const Brenic::PathList& outputs) override;

private:
    Brenic::ITranscoderModelEvent& m_target;
    Brenic::Util::FunctorExecutionForwarder m_forwarder;
};
