/*
 * Turns byte counts and seconds into short display texts, without keeping any state.
 */
#include "List/DataItemTexts.h"

namespace Brenic {
namespace DataItemTexts {

QString FileSize(quint64 bytes)
{
    static const char* const units[] = {"B", "kB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes);
    int unit = 0;
    // Stops at the last unit: the largest quint64 comes out as "18.4 EB".
    while (value >= 1000.0 && unit < 6) {
        value /= 1000.0;
        ++unit;
    }
    if (unit == 0)
        return QString("%1 B").arg(bytes);
    // Three significant digits at most.
    const int precision = value < 10.0 ? 2 : (value < 100.0 ? 1 : 0);
    QString number = QString::number(value, 'f', precision);
    // Zeros are cut only behind a decimal point: 1500 bytes go from "1.50" to "1.5 kB", while
    // "700" keeps its zeros.
    if (number.contains('.')) {
        while (number.endsWith('0'))
            number.chop(1);
        if (number.endsWith('.'))
            number.chop(1);
    }
    return number + ' ' + units[unit];
}

QString Duration(qint64 seconds)
{
    if (seconds < 0)
        seconds = 0;
    // Hours are not wrapped: 90061 seconds give "25:01:01".
    const qint64 hours = seconds / 3600;
    const int minutes = int((seconds / 60) % 60);
    const int secs = int(seconds % 60);
    return QString("%1:%2:%3")
        .arg(hours, 2, 10, QChar('0'))
        .arg(minutes, 2, 10, QChar('0'))
        .arg(secs, 2, 10, QChar('0'));
}

} // namespace DataItemTexts
} // namespace Brenic
