// The text of a bitrate as the lists show it ("128 kbps", "2.5 Mbps").
#pragma once

#include <QString>

namespace Brenic {
namespace Util {

// Bits per second as text; empty for an unknown (zero or negative) bitrate.
QString FormatBitrate(long long bitsPerSecond);

} // namespace Util
} // namespace Brenic
