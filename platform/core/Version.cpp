#include "core/Version.h"

#include <QString>
#include <QVector>

#include <limits>

namespace Brenic {
namespace Core {

Version Version::FromString(const std::string& text)
{
    // Read here rather than by QVersionNumber::fromString: Qt 5 declares that function pure although
    // it writes the suffix index, so an optimising compiler may read the index before the call has
    // written it. A version is one to four parts of digits, each fitting an int, and nothing else
    // ("1.x", "1.2 beta", "-1", "1." are not versions).
    QVector<int> parts;
    bool ok = !text.empty();
    long long part = 0;
    bool digits = false;
    for (size_t i = 0; ok && i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : '.';
        if (c >= '0' && c <= '9') {
            part = part * 10 + (c - '0');
            digits = true;
            ok = part <= std::numeric_limits<int>::max();
        } else if (c == '.' && digits) {
            parts.append(int(part));
            part = 0;
            digits = false;
            ok = parts.size() <= 4;
        } else {
            ok = false;
        }
    }
    Version v;
    if (!ok) {
        v.m_valid = false;
        return v;
    }
    v.m_number = QVersionNumber(parts);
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
