#include "util/FormatFileSize.h"

#include <algorithm>

namespace Brenic {
namespace Util {

namespace {
// "kB": the kilo of the metric system is a small k, as the rows write it.
const char* const kUnits[] = {"B", "kB", "MB", "GB", "TB"};
constexpr int kLastUnit = 4;
} // namespace

QString FormatFileSize(long long bytes, int precision, int unit, int kiloSize)
{
    const double kilo = kiloSize == 1024 ? 1024.0 : 1000.0;
    double value = bytes > 0 ? double(bytes) : 0.0;
    int chosen = 0;
    if (unit > 0) {
        chosen = std::min(unit, kLastUnit);
        for (int k = 0; k < chosen; ++k)
            value /= kilo;
    } else {
        while (value >= kilo && chosen < kLastUnit) {
            value /= kilo;
            ++chosen;
        }
    }
    return QString::number(value, 'f', chosen == 0 ? 0 : std::max(0, precision)) + ' ' + kUnits[chosen];
}

long long SizeSuffixToMultipler(const QString& unit)
{
    long long multiplier = 1;
    for (int k = 1; k <= kLastUnit; ++k) {
        multiplier *= 1000;
        if (unit.compare(kUnits[k], Qt::CaseInsensitive) == 0)
            return multiplier;
    }
    return 1;
}

} // namespace Util
} // namespace Brenic
