// The path type of the whole program: a std::filesystem::path whose text is UTF-8 on every side.
#pragma once

#include <QString>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Brenic {

// A value type over std::filesystem::path. The constructors are implicit, so strings and the
// standard paths returned by the members below convert to ioPath on their own.
class ioPath {
public:
    ioPath() = default;
    // A null pointer gives the empty path; std::filesystem::path itself must not be built from
    // null.
    ioPath(const char* utf8) : m_path(utf8 ? utf8 : "") {}
    ioPath(const std::string& utf8) : m_path(utf8) {}
    ioPath(const std::filesystem::path& p) : m_path(p) {}

    // Assigns the path from a text's UTF-8 bytes.
    template <class T>
    ioPath& innerFrom(const T& text);

    std::string utf8string() const { return m_path.string(); }
    QString ToQString() const { return QString::fromUtf8(m_path.string().c_str()); }
    static ioPath FromQString(const QString& text);
    const std::filesystem::path& native() const { return m_path; }

    ioPath root_path() const { return m_path.root_path(); }
    ioPath parent_path() const { return m_path.parent_path(); }
    ioPath filename() const { return m_path.filename(); }
    ioPath stem() const { return m_path.stem(); }
    ioPath extension() const { return m_path.extension(); }
    // Resolves a relative path against the process's current directory at the time of the call.
    ioPath absolute() const { return std::filesystem::absolute(m_path); }
    ioPath& make_preferred() { m_path.make_preferred(); return *this; }
    // A missing dot is added, so "mkv" and ".mkv" give the same result; an empty ext removes the
    // extension.
    ioPath& replace_extension(const ioPath& ext) { m_path.replace_extension(ext.m_path); return *this; }
    bool empty() const { return m_path.empty(); }
    bool is_absolute() const { return m_path.is_absolute(); }

    // An absolute right side replaces the left one: "/a" with "b" gives "/a/b", but with "/b" it
    // gives "/b".
    ioPath& operator/=(const ioPath& other) { m_path /= other.m_path; return *this; }
    friend ioPath operator/(const ioPath& a, const ioPath& b) { return a.m_path / b.m_path; }
    // Compares the parts of the text without looking at the disk: "a//b" equals "a/b", "a/./b"
    // does not.
    friend bool operator==(const ioPath& a, const ioPath& b) { return a.m_path == b.m_path; }
    friend bool operator!=(const ioPath& a, const ioPath& b) { return a.m_path != b.m_path; }
    friend bool operator<(const ioPath& a, const ioPath& b) { return a.m_path < b.m_path; }

private:
    std::filesystem::path m_path;
};

// The specialisations must stand before FromQString, which uses one of them. The general template
// has no body, so another text type fails at link time.
template <>
inline ioPath& ioPath::innerFrom<QString>(const QString& text)
{
    m_path = std::filesystem::path(text.toUtf8().constData());
    return *this;
}

template <>
inline ioPath& ioPath::innerFrom<std::string>(const std::string& text)
{
    m_path = std::filesystem::path(text);
    return *this;
}

inline ioPath ioPath::FromQString(const QString& text)
{
    return ioPath().innerFrom(text);
}

using PathList = std::vector<ioPath>;

// A time in microseconds.
using avTime = int64_t;

} // namespace Brenic
