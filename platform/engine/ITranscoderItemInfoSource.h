// Anything that answers an item record by uid.
#pragma once

#include "engine/TranscoderDataItemInfo.h"

#include <string>

namespace Brenic {

class ITranscoderItemInfoSource {
public:
    virtual ~ITranscoderItemInfoSource() = default;
    // A copy; its uid is empty when the uid is not held.
    virtual TranscoderDataItemInfo GetItem(const std::string& uid) const = 0;
};

} // namespace Brenic
