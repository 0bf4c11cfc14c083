#include "IPC/Bazaar/IOUtils.h"

#include <array>

#if defined(__x86_64__) && defined(__GNUC__)
#include <cpuid.h>
#include <immintrin.h>
#define BAZAAR_CRC_CLMUL 1
#endif

namespace Brenic {
namespace Bazaar {

namespace {
// CRC-16/X-25 (the value of Qt's qChecksum with ISO 3309): the polynomial x^16 + x^12 + x^5 + 1 (0x1021)
// bit-reflected (0x8408), initial value 0xFFFF, result complemented. Tables for slicing by eight,
// computed by the compiler: they are constant data of the program, nothing to make at its start.
struct Tables {
    std::array<std::array<quint16, 256>, 8> t{};
    constexpr Tables()
    {
        for (int i = 0; i < 256; ++i) {
            quint16 crc = quint16(i);
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) ? quint16((crc >> 1) ^ 0x8408) : quint16(crc >> 1);
            t[0][size_t(i)] = crc;
        }
        for (size_t k = 1; k < 8; ++k)
            for (size_t i = 0; i < 256; ++i)
                t[k][i] = quint16((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    }
};
constexpr Tables tables;

// The register after the bytes, from the given register (no initial value, no complement).
quint16 UpdateWithTables(quint16 crc, const unsigned char* p, qint64 left)
{
    const auto& t = tables.t;
    while (left >= 8) {
        crc ^= quint16(p[0] | (p[1] << 8));
        crc = quint16(t[7][crc & 0xFF] ^ t[6][crc >> 8] ^ t[5][p[2]] ^ t[4][p[3]] ^ t[3][p[4]] ^ t[2][p[5]] ^
                      t[1][p[6]] ^ t[0][p[7]]);
        p += 8;
        left -= 8;
    }
    while (left-- > 0)
        crc = quint16((crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF]);
    return crc;
}

#ifdef BAZAAR_CRC_CLMUL
// Folding with carry-less multiplication. In the bit-reflected order of this checksum the first bit of
// a 16-byte block (bit 0 of byte 0) is its polynomial's highest term, so a block loaded little-endian
// stands for sum(v_i * x^(127 - i)). A block A followed by a block B is A * x^128 + B; with A's low
// quadword L (the higher terms) and high quadword H, A * x^128 = L * x^192 + H * x^128, which modulo the
// polynomial is L * (x^192 mod P) + H * (x^128 mod P): two products of at most 80 bits, which fit a
// block. A carry-less product of two reflected quadwords stands for the polynomial product times x,
// hence the constants x^191 and x^127. What is left at the end is a block congruent to all the folded
// bytes, and a checksum register of zero is a function of the polynomial modulo P alone: the tables
// finish over that block and the tail.

// x^n mod P in the usual order (bit d = coefficient of x^d).
constexpr quint32 PowerOfXModP(int n)
{
    quint32 value = 1;
    for (int i = 0; i < n; ++i) {
        value <<= 1;
        if (value & 0x10000)
            value ^= 0x11021;
    }
    return value;
}

// A polynomial of degree below 16 as a reflected quadword (the coefficient of x^d at bit 63 - d).
constexpr quint64 Reflected64(quint32 polynomial)
{
    quint64 bits = 0;
    for (int d = 0; d < 16; ++d)
        if (polynomial & (1u << d))
            bits |= quint64(1) << (63 - d);
    return bits;
}

struct FoldConstants {
    // Low quadword multiplies a block's low quadword, high quadword its high one.
    quint64 by512[2];  // over four blocks: x^(512+64-1), x^(512-1)
    quint64 by128[2];  // over one block: x^(128+64-1), x^(128-1)
    constexpr FoldConstants()
        : by512{Reflected64(PowerOfXModP(575)), Reflected64(PowerOfXModP(511))},
          by128{Reflected64(PowerOfXModP(191)), Reflected64(PowerOfXModP(127))}
    {
    }
};
constexpr FoldConstants foldConstants;

__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i block, __m128i constants)
{
    return _mm_xor_si128(_mm_clmulepi64_si128(block, constants, 0x00), _mm_clmulepi64_si128(block, constants, 0x11));
}

// The register after the bytes from an initial register of 0xFFFF, for at least 64 bytes.
__attribute__((target("pclmul,sse4.1"))) quint16 UpdateWithFolding(const unsigned char* p, qint64 left)
{
    const __m128i by512 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(foldConstants.by512));
    const __m128i by128 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(foldConstants.by128));
    const auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // The initial register 0xFFFF is the same as the first 16 bits of the bytes inverted.
    __m128i r0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(0xFFFF));
    __m128i r1 = load(p + 16);
    __m128i r2 = load(p + 32);
    __m128i r3 = load(p + 48);
    p += 64;
    left -= 64;
    while (left >= 64) {
        r0 = _mm_xor_si128(Fold(r0, by512), load(p));
        r1 = _mm_xor_si128(Fold(r1, by512), load(p + 16));
        r2 = _mm_xor_si128(Fold(r2, by512), load(p + 32));
        r3 = _mm_xor_si128(Fold(r3, by512), load(p + 48));
        p += 64;
        left -= 64;
    }
    r1 = _mm_xor_si128(Fold(r0, by128), r1);
    r2 = _mm_xor_si128(Fold(r1, by128), r2);
    r3 = _mm_xor_si128(Fold(r2, by128), r3);
    while (left >= 16) {
        r3 = _mm_xor_si128(Fold(r3, by128), load(p));
        p += 16;
        left -= 16;
    }
    alignas(16) unsigned char folded[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(folded), r3);
    return UpdateWithTables(UpdateWithTables(0, folded, 16), p, left);
}

bool HasCarrylessMultiply()
{
    // Asked of the processor directly (leaf 1), at the first long checksum: the compiler's own
    // feature check would bring in its processor model, which every start fills before main with
    // several cpuid queries (each one a trap to the hypervisor in a virtual machine).
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx & bit_PCLMUL) && (ecx & bit_SSE4_1);
    }();
    return has;
}
#endif
} // namespace

quint16 Crc16Portable(const char* data, qint64 size)
{
    return quint16(~UpdateWithTables(0xFFFF, reinterpret_cast<const unsigned char*>(data), size));
}

quint16 Crc16(const char* data, qint64 size)
{
#ifdef BAZAAR_CRC_CLMUL
    if (size >= 64 && HasCarrylessMultiply())
        return quint16(~UpdateWithFolding(reinterpret_cast<const unsigned char*>(data), size));
#endif
    return Crc16Portable(data, size);
}

quint16 Crc16(const QByteArray& data)
{
    return Crc16(data.constData(), data.size());
}

QByteArray CalcCRC(const QByteArray& data)
{
    return PackNumber<quint16>(Crc16(data));
}

} // namespace Bazaar
} // namespace Brenic
