/*
 * Picks the unit by size and fills a translatable text, so a translation can move or rename the
 * unit.
 */
#include "util/FormatBitrate.h"

#include <QCoreApplication>

namespace Brenic {
namespace Util {

QString FormatBitrate(long long bitsPerSecond)
{
    if (bitsPerSecond <= 0)
        return QString();
    if (bitsPerSecond < 1000)
        return QCoreApplication::translate("Util", "%1 bps").arg(bitsPerSecond);
    // Rounds to whole units: 1536 gives "2 kbps".
    if (bitsPerSecond < 1000000)
        return QCoreApplication::translate("Util", "%1 kbps").arg(qRound64(bitsPerSecond / 1000.0));
    return QCoreApplication::translate("Util", "%1 Mbps").arg(bitsPerSecond / 1000000.0, 0, 'f', 1);
}

} // namespace Util
} // namespace Brenic
