// The bitrate an item's whole output is expected to have with its preset.
#pragma once

#include "engine/TranscoderDataItemInfo.h"

#include <utility>

namespace Brenic {

// (lower, upper) in bit/s over every output stream: the preset's k-th video (audio) description
// is fed by the item's k-th enabled video (audio) stream; descriptions without a source stream
// give nothing. A stream the fast lossless mode copies counts at its source bit rate. (0, 0)
// without a preset.
std::pair<long long, long long> GetTranscoderDataItemTotalOutputBitrate(const TranscoderDataItemInfo& item);

// The bit rate a source stream of the item keeps because the fast lossless mode copies it (the
// rate the total above counts for it); 0 when it is not copied or its rate is unknown.
long long GetCopiedStreamBitrate(const TranscoderDataItemInfo& item, const SP<const ClientAPI::StreamInfoBase>& source);

} // namespace Brenic
