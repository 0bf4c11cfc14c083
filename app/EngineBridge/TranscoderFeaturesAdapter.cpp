/*
 * Queues each capability report as a closure that the forwarder runs later against the target.
 */
#include "EngineBridge/TranscoderFeaturesAdapter.h"

using namespace Brenic;

TranscoderFeaturesAdapter::TranscoderFeaturesAdapter(ITranscoderFeaturesHandler* target) : m_target(target) {}

TranscoderFeaturesAdapter::~TranscoderFeaturesAdapter() = default;

void TranscoderFeaturesAdapter::SetPresetsCapabilities(
    std::map<std::string, ITranscoderDataItemInfo::TranscodingFeatures> capabilities)
{
    // The closure takes the target pointer and the arguments, not the adapter itself; a null
    // target makes the call do nothing. The moved map belongs to the closure until it has run.
    m_forwarder.Forward([t = m_target, capabilities = std::move(capabilities)] {
        if (t)
            t->SetPresetsCapabilities(capabilities);
    });
}

void TranscoderFeaturesAdapter::SetItemCapabilities(const std::string& uid,
                                                    ITranscoderDataItemInfo::TranscodingFeatures feature, bool capable)
{
    m_forwarder.Forward([t = m_target, uid, feature, capable] {
        if (t)
            t->SetItemCapabilities(uid, feature, capable);
    });
}
