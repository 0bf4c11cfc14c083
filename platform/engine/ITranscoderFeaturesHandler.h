// Receiver of the capabilities manager's reports: which acceleration each preset and each item
// can use. Called on the manager's own thread; arguments are valid only during the call.
#pragma once

#include "engine/ITranscoderDataItemInfo.h"

#include <map>
#include <string>

namespace Brenic {

class ITranscoderFeaturesHandler {
public:
    virtual ~ITranscoderFeaturesHandler() = default;

    // Every preset of the store, by id, with the acceleration it can use (FEATURE_NONE for none).
    virtual void SetPresetsCapabilities(
        std::map<std::string, ITranscoderDataItemInfo::TranscodingFeatures> capabilities) = 0;
    // Whether the item (uid) can use the feature.
    virtual void SetItemCapabilities(const std::string& uid, ITranscoderDataItemInfo::TranscodingFeatures feature,
                                     bool capable) = 0;
};

} // namespace Brenic
