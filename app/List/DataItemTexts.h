// Texts the list rows build from numbers: file sizes and durations.
#pragma once

#include <QString>
#include <QtGlobal>

namespace Brenic {
namespace DataItemTexts {

// Bytes in decimal units ("0 B", "999 B", "1.5 kB", "12.3 MB", "700 MB", "1.25 GB").
QString FileSize(quint64 bytes);
// Seconds as "HH:mm:ss"; hours go beyond 24 as needed; negative values count as 0.
QString Duration(qint64 seconds);

} // namespace DataItemTexts
} // namespace Brenic
