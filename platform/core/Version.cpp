#include "core/Version.h"

#include <QString>

namespace Brenic {
namespace Core {

Version Version::FromString(const std::string& text)
{
    const QString s = QString::fromStdString(text);
    int suffix = 0;
    const QVersionNumber number = QVersionNumber::fromString(s, &suffix);
    Version v;
    // Anything after the number ("1.x", "1.2 beta", "-1") or more than four parts is not a version.
    if (number.isNull() || suffix != s.size() || number.segmentCount() > 4) {
        v.m_valid = false;
        return v;
    }
    v.m_number = number;
    return v;
}

std::string Version::ToString() const
{
    QString s = QStringLiteral("%1.%2.%3").arg(Major()).arg(Minor()).arg(Patch());
    if (Build())
        s += QStringLiteral(".%1").arg(Build());
    return s.toStdString();
}

namespace Util {
std::string VersionToString(const Version& v) { return v.ToString(); }
}

} // namespace Core
} // namespace Brenic
