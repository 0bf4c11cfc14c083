// The identity of one of the maker's applications on the message bus (its connect id): two name
// parts, a four-number version and an application id, with a text form that parses back into the
// same parts: "name1:name2:v0.v1.v2.v3:appid", where "%" and ":" inside a part are written "%25" and
// "%3A".
#pragma once

#include "core/Version.h"

#include <QString>
#include <array>

namespace Brenic {
namespace App {

class ProductAppID {
public:
    ProductAppID() = default;
    ProductAppID(const QString& name1, const QString& name2, const Core::Version& version, const QString& appId);
    ProductAppID(const QString& name1, const QString& name2, const std::array<int, 4>& version, const QString& appId);
    // Parses a text form; a text that is not one gives an invalid id.
    explicit ProductAppID(const QString& text);

    void SetAppID(const QString& appId) { m_appId = appId; }

    const QString& GetName1() const { return m_name1; }
    const QString& GetName2() const { return m_name2; }
    int GetVersion(int index) const { return m_version.at(size_t(index)); }
    const QString& GetAppID() const { return m_appId; }
    QString ToString() const;

    // The second name part is not empty, the first version number is not -1 and the others are -1 or more.
    bool IsValid() const;

private:
    QString m_name1;
    QString m_name2;
    std::array<int, 4> m_version{{-1, -1, -1, -1}};
    QString m_appId;
};

} // namespace App
} // namespace Brenic
