// Durations as clock texts.
#pragma once

#include <QString>

namespace Brenic {
namespace Util {

// Seconds in the pattern's fields "HH", "mm" and "ss" (two digits each; hours go beyond 24 and
// take more digits as needed); negative seconds count as 0.
QString DurationInSecondsToString(long long seconds, const QString& pattern);

} // namespace Util
} // namespace Brenic
