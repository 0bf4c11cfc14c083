// The bitrate one output stream of a preset is expected to have for a source stream.
#pragma once

#include "core/Property.h"
#include "media/StreamInfoBase.h"

#include <utility>

namespace Brenic {
namespace ClientAPI {

// (lower, upper) in bit/s; (0, 0) when the stream has no codec node or nothing can be estimated.
// A codec node whose IFormatCodec::TAG_BITRATE_MODE is TAG_BITRATE_MODE_CBR gives its
// TAG_BITRATE; TAG_BITRATE_MODE_CBR_AUTO, the quality mode and a node without a bitrate give the
// automatic bitrate: for video the output pixel rate times the codec's bits per pixel, for audio
// a per-codec rate for the output channels, clipped to the codec's allowed bitrates. The source
// may be null; then the preset's own size, rate and layout are used where it has them.
std::pair<long long, long long> CalculateBitrateRangeStream(const SP<const StreamInfoBase>& source,
                                                            const Core::Property& presetDescription,
                                                            const Core::Property& streamDescription);

} // namespace ClientAPI
} // namespace Brenic
