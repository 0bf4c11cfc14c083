// File sizes as "number unit" texts in decimal or binary units, and the bytes a unit stands for.
#pragma once

#include <QString>

namespace Brenic {
namespace Util {

// The size as a number with precision decimals, one blank and a unit: "B", "KB", "MB", "GB",
// "TB". unit 0 picks the largest unit the size reaches (1 to 4 force KB to TB); kiloSize is
// 1000 or 1024. Negative sizes count as 0.
QString FormatFileSize(long long bytes, int precision, int unit, int kiloSize);

// Bytes per unit of a unit text of FormatFileSize (decimal: "KB" is 1000); 1 for "B" and for
// a text it does not know.
long long SizeSuffixToMultipler(const QString& unit);

} // namespace Util
} // namespace Brenic
