// The bitrate an item's whole output is expected to have with its preset.
#pragma once

#include "engine/TranscoderDataItemInfo.h"

#include <utility>
#include <vector>

namespace Brenic {

// (lower, upper) in bit/s over every output stream: the preset's k-th video (audio) description
// is fed by the item's k-th enabled video (audio) stream; descriptions without a source stream
// give nothing. A stream the fast lossless mode copies counts at its source bit rate. (0, 0)
// without a preset. For the joined output's record, its joined output bitrate (below).
std::pair<long long, long long> GetTranscoderDataItemTotalOutputBitrate(const TranscoderDataItemInfo& item);

// The bit rate a source stream of the item keeps because the fast lossless mode copies it (the
// rate the total above counts for it); 0 when it is not copied or its rate is unknown.
long long GetCopiedStreamBitrate(const TranscoderDataItemInfo& item, const SP<const ClientAPI::StreamInfoBase>& source);

// The bit rate of the one output a join makes of its parts (in list order) with the join's preset.
// The conversion gives that output the picture and sound of the first part, whatever each part's
// own preset, size choice or copy, so the first part's streams set the rates. (0, 0) when the
// conversion would refuse the join: no parts or preset, a part without the picture or the sound
// the output takes, or a part with more than one sound track.
std::pair<long long, long long> GetJoinedOutputBitrate(const std::vector<TranscoderDataItemInfo>& parts,
                                                       const SP<const Conf::IPreset>& preset);

// The bit rate of a join the fast lossless mode makes by copying the parts' packets: each part's
// chosen picture and sound keep their own rates (the file's where the streams tell none), over
// each part's time (durations in microseconds, one per part).
std::pair<long long, long long> GetCopiedJoinBitrate(const std::vector<TranscoderDataItemInfo>& parts,
                                                     const std::vector<int64_t>& durations);

} // namespace Brenic
