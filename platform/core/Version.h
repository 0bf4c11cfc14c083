// A dotted version number ("1.2.3.4"), compared part by part as a QVersionNumber.
#pragma once

#include <QVersionNumber>
#include <string>

namespace Brenic {
namespace Core {

class Version {
public:
    Version() = default;
    Version(int major, int minor, int patch = 0, int build = 0) : m_number{major, minor, patch, build} {}
    // Parses "1.2.3"; missing parts are 0; text that is not a version gives 0.0.0.0 and IsValid false.
    static Version FromString(const std::string& text);

    int Major() const { return m_number.segmentAt(0); }
    int Minor() const { return m_number.segmentAt(1); }
    int Patch() const { return m_number.segmentAt(2); }
    int Build() const { return m_number.segmentAt(3); }
    bool IsValid() const { return m_valid; }
    // "major.minor.patch", with ".build" when the build is not 0.
    std::string ToString() const;
    const QVersionNumber& GetNumber() const { return m_number; }

    // 1.2 and 1.2.0.0 are the same version.
    friend bool operator<(const Version& a, const Version& b) { return a.Compare(b) < 0; }
    friend bool operator>(const Version& a, const Version& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const Version& a, const Version& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const Version& a, const Version& b) { return a.Compare(b) >= 0; }
    friend bool operator==(const Version& a, const Version& b) { return a.Compare(b) == 0; }
    friend bool operator!=(const Version& a, const Version& b) { return a.Compare(b) != 0; }

private:
    int Compare(const Version& other) const
    {
        return QVersionNumber::compare(m_number.normalized(), other.m_number.normalized());
    }
    QVersionNumber m_number{0, 0, 0, 0};
    bool m_valid = true;
};

namespace Util {
std::string VersionToString(const Version& v);
}

} // namespace Core
} // namespace Brenic
