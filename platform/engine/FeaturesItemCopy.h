// Whether an item's chosen streams can be copied into its preset's output as they are (the fast
// lossless mode), decided the way a conversion decides it. Opens the source file.
#pragma once

#include "engine/TranscoderDataItemInfo.h"

namespace Brenic {

// False for an item without usable media information or preset, or whose streams need converting.
bool ItemStreamsFitForCopy(const TranscoderDataItemInfo& item);

} // namespace Brenic
