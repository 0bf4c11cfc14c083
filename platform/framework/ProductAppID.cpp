/*
 * Converts an application identity to and from one colon-separated text, escaping the parts so
 * that a colon inside them never splits the text.
 */
#include "framework/ProductAppID.h"

#include <QStringList>

namespace Brenic {
namespace App {

namespace {
QString Escaped(QString part)
{
    // "%" goes first: the other way round "a:b" would become "a%3A" + "b" and then "a%253Ab".
    return part.replace("%", "%25").replace(":", "%3A");
}

QString Unescaped(QString part)
{
    // The reverse order of Escaped: "%253A" holds no "%3A", so it correctly ends as "%3A" and not
    // as ":".
    return part.replace("%3A", ":", Qt::CaseInsensitive).replace("%25", "%");
}
} // namespace

ProductAppID::ProductAppID(const QString& name1, const QString& name2, const Core::Version& version,
                           const QString& appId)
    : ProductAppID(name1, name2, {{version.Major(), version.Minor(), version.Patch(), version.Build()}}, appId)
{
}

ProductAppID::ProductAppID(const QString& name1, const QString& name2, const std::array<int, 4>& version,
                           const QString& appId)
    : m_name1(name1), m_name2(name2), m_version(version), m_appId(appId)
{
}

ProductAppID::ProductAppID(const QString& text)
{
    const QStringList parts = text.split(':');
    if (parts.size() != 4)
        return;
    const QStringList numbers = parts[2].split('.');
    if (numbers.size() != 4)
        return;
    // Parsed into a local first, so a bad number such as in "1.x.0.0" leaves the members at their
    // defaults, an invalid id.
    std::array<int, 4> version{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        version[size_t(i)] = numbers[i].toInt(&ok);
        if (!ok)
            return;
    }
    m_name1 = Unescaped(parts[0]);
    m_name2 = Unescaped(parts[1]);
    m_version = version;
    m_appId = Unescaped(parts[3]);
}

QString ProductAppID::ToString() const
{
    return Escaped(m_name1) + ":" + Escaped(m_name2) + ":" +
           QString("%1.%2.%3.%4").arg(m_version[0]).arg(m_version[1]).arg(m_version[2]).arg(m_version[3]) + ":" +
           Escaped(m_appId);
}

bool ProductAppID::IsValid() const
{
    return !m_name2.isEmpty() && m_version[0] != -1 && m_version[1] >= -1 && m_version[2] >= -1 && m_version[3] >= -1;
}

} // namespace App
} // namespace Brenic
