// Hands the capabilities manager's reports on each item to the transcoder model, as the application
// does, for the tests that run the real manager beside a model of their own.
#pragma once

#include "engine/ITranscoderFeaturesHandler.h"
#include "engine/TranscoderModel.h"

#include <map>
#include <string>

namespace Brenic {
namespace Test {

class CapabilitiesToModel : public ITranscoderFeaturesHandler {
public:
    explicit CapabilitiesToModel(TranscoderModel& model) : m_model(model) {}
    void SetPresetsCapabilities(std::map<std::string, ITranscoderDataItemInfo::TranscodingFeatures>) override {}
    void SetItemCapabilities(const std::string& uid, ITranscoderDataItemInfo::TranscodingFeatures feature,
                             bool capable) override
    {
        m_model.SetTranscodingFeaturesCapabilitiesForItem(uid, feature, capable);
    }

private:
    TranscoderModel& m_model;
};

} // namespace Test
} // namespace Brenic
