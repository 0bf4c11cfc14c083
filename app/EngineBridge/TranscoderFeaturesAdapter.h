// Carries the capabilities manager's reports, which arrive on the manager's thread, onto the GUI
// thread: each call becomes a function object holding copies of its arguments, run on the GUI
// thread in call order.
#pragma once

#include "engine/ITranscoderFeaturesHandler.h"
#include "util/FunctorExecutionForwarder.h"

class TranscoderFeaturesAdapter : public virtual Brenic::ITranscoderFeaturesHandler {
public:
    // Made on the GUI thread; the target is called there and must outlive the adapter.
    explicit TranscoderFeaturesAdapter(Brenic::ITranscoderFeaturesHandler* target);
    ~TranscoderFeaturesAdapter() override;
    TranscoderFeaturesAdapter(const TranscoderFeaturesAdapter&) = delete;
    TranscoderFeaturesAdapter& operator=(const TranscoderFeaturesAdapter&) = delete;

    void SetPresetsCapabilities(
        std::map<std::string, Brenic::ITranscoderDataItemInfo::TranscodingFeatures> capabilities) override;
    void SetItemCapabilities(const std::string& uid, Brenic::ITranscoderDataItemInfo::TranscodingFeatures feature,
                             bool capable) override;

private:
    Brenic::ITranscoderFeaturesHandler* m_target;
    Brenic::Util::FunctorExecutionForwarder m_forwarder;
};
