/*
 * Fills a clock pattern by text replacement: 3725 gives "01:02:05" for "HH:mm:ss", but "02:05" for
 * "mm:ss", as minutes wrap at 60 even without an hours field.
 */
#include "util/FormatDuration.h"

namespace Brenic {
namespace Util {

QString DurationInSecondsToString(long long seconds, const QString& pattern)
{
    if (seconds < 0)
        seconds = 0;
    QString text = pattern;
    text.replace("HH", QString("%1").arg(seconds / 3600, 2, 10, QChar('0')));
    text.replace("mm", QString("%1").arg((seconds / 60) % 60, 2, 10, QChar('0')));
    text.replace("ss", QString("%1").arg(seconds % 60, 2, 10, QChar('0')));
    return text;
}

} // namespace Util
} // namespace Brenic
