// An item's stored filters read back into an effect item: the effect as the user left it, or its
// defaults when the item stores none.
#pragma once

#include "Effect/EffectItem.h"

namespace Brenic {

class TranscoderDataItemInfo;

// A new item of the effect (EffectItemNone for an item that is not there, or an unknown id).
// Trim takes the given cut list (the trim controller's), not the item's.
IEffectItem::SP EffectFromItem(const TranscoderDataItemInfo& item, const std::string& effectId,
                               const Proc::SettingsFilterCutController& cuts);

} // namespace Brenic
