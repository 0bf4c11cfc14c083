// A dotted version number ("1.2.3.4"), compared part by part.
#pragma once

#include <string>
#include <vector>

namespace Brenic {
namespace Core {

class Version {
public:
    Version() = default;
    Version(int major, int minor, int patch = 0, int build = 0) : m_parts{major, minor, patch, build} {}
    // Parses "1.2.3"; missing parts are 0; text that is not a version gives 0.0.0.0 and IsValid false.
    static Version FromString(const std::string& text);

    int Major() const { return Part(0); }
    int Minor() const { return Part(1); }
    int Patch() const { return Part(2); }
    int Build() const { return Part(3); }
    bool IsValid() const { return m_valid; }
    std::string ToString() const;

    friend bool operator<(const Version& a, const Version& b) { return a.Compare(b) < 0; }
    friend bool operator>(const Version& a, const Version& b) { return a.Compare(b) > 0; }
    friend bool operator<=(const Version& a, const Version& b) { return a.Compare(b) <= 0; }
    friend bool operator>=(const Version& a, const Version& b) { return a.Compare(b) >= 0; }
    friend bool operator==(const Version& a, const Version& b) { return a.Compare(b) == 0; }
    friend bool operator!=(const Version& a, const Version& b) { return a.Compare(b) != 0; }

private:
    int Part(size_t i) const { return i < m_parts.size() ? m_parts[i] : 0; }
    int Compare(const Version& other) const;
    std::vector<int> m_parts{0, 0, 0, 0};
    bool m_valid = true;
};

namespace Util {
std::string VersionToString(const Version& v);
}

} // namespace Core
} // namespace Brenic
