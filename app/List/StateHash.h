// FNV-1a hashing of what decides a widget's pixels, for the row pictures' caches (which of the
// stamp's backgrounds draw nothing, which fixed parts can be copied).
#pragma once

#include <QString>

#include <cstdint>

namespace Brenic {
namespace StateHash {

constexpr std::uint64_t Start = 14695981039346656037ull;

// FNV-1a over the bytes given, continuing from `hash`, with a separator after them, so that
// "ab"+"c" and "a"+"bc" differ.
inline std::uint64_t Mixed(std::uint64_t hash, const void* data, int size)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (int i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 1099511628211ull;
    }
    hash ^= 0xff;
    hash *= 1099511628211ull;
    return hash;
}

inline std::uint64_t Mixed(std::uint64_t hash, const QString& text)
{
    return Mixed(hash, text.constData(), text.size() * int(sizeof(QChar)));
}

} // namespace StateHash
} // namespace Brenic
