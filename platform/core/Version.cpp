#include "core/Version.h"

#include <charconv>

namespace Brenic {
namespace Core {

Version Version::FromString(const std::string& text)
{
    Version v;
    v.m_parts.assign(4, 0);
    size_t start = 0;
    size_t index = 0;
    if (text.empty()) {
        v.m_valid = false;
        return v;
    }
    while (start <= text.size() && index < 4) {
        size_t dot = text.find('.', start);
        if (dot == std::string::npos)
            dot = text.size();
        int value = 0;
        auto res = std::from_chars(text.data() + start, text.data() + dot, value);
        if (res.ec != std::errc() || res.ptr != text.data() + dot || value < 0) {
            Version invalid;
            invalid.m_valid = false;
            return invalid;
        }
        v.m_parts[index++] = value;
        if (dot == text.size())
            return v;
        start = dot + 1;
    }
    if (start < text.size())
        v.m_valid = false;
    return v;
}

std::string Version::ToString() const
{
    std::string s = std::to_string(Part(0)) + "." + std::to_string(Part(1)) + "." + std::to_string(Part(2));
    if (Part(3))
        s += "." + std::to_string(Part(3));
    return s;
}

int Version::Compare(const Version& other) const
{
    for (size_t i = 0; i < 4; ++i) {
        if (Part(i) != other.Part(i))
            return Part(i) < other.Part(i) ? -1 : 1;
    }
    return 0;
}

namespace Util {
std::string VersionToString(const Version& v) { return v.ToString(); }
}

} // namespace Core
} // namespace Brenic
