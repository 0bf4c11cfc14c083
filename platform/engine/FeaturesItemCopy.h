// Which of an item's chosen streams can be copied into its preset's output as they are (the fast
// lossless mode), decided the way a conversion decides it. Opens the source file.
#pragma once

#include "engine/TranscoderDataItemInfo.h"

#include <cstdint>
#include <map>

namespace Brenic {

struct ItemCopy {
    bool original = false;     // the item keeps its original quality: its picture (or all its sound) is copied
    std::map<int, int64_t> streams;  // the source streams copied (index in the file) with their bit rates, 0 unknown
};

// Nothing copied for an item without usable media information or preset.
ItemCopy PlanItemCopy(const TranscoderDataItemInfo& item);

} // namespace Brenic
