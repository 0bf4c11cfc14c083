// Number packing and the checksum of the message bus's packets.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <cstring>
#include <type_traits>

namespace Brenic {
namespace Bazaar {

// The value's bytes, least significant first, exactly as many as the type has.
template <typename T>
QByteArray PackNumber(T value)
{
    static_assert(std::is_integral<T>::value, "integers only");
    using U = typename std::make_unsigned<T>::type;
    U bits = static_cast<U>(value);
    QByteArray bytes(int(sizeof(T)), '\0');
    for (size_t i = 0; i < sizeof(T); ++i) {
        bytes[int(i)] = char(bits & 0xFF);
        bits = U(bits >> 8);
    }
    return bytes;
}

// Appends the bytes PackNumber gives, without a temporary array.
template <typename T>
void AppendNumber(QByteArray& bytes, T value)
{
    static_assert(std::is_integral<T>::value, "integers only");
    using U = typename std::make_unsigned<T>::type;
    U bits = static_cast<U>(value);
    char packed[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) {
        packed[i] = char(bits & 0xFF);
        bits = U(bits >> 8);
    }
    bytes.append(packed, int(sizeof(T)));
}

// Reads a number packed by PackNumber at the offset; the caller has checked that the bytes are there.
template <typename T>
T UnpackNumber(const char* data)
{
    static_assert(std::is_integral<T>::value, "integers only");
    using U = typename std::make_unsigned<T>::type;
    U bits = 0;
    for (size_t i = sizeof(T); i-- > 0;)
        bits = U((bits << 8) | U(static_cast<unsigned char>(data[i])));
    return static_cast<T>(bits);
}

// The CRC-16 of ISO 3309 (CRC-16/X-25) of the bytes, as a number and as its two packed bytes. Long runs
// are folded with the processor's carry-less multiplication where it has one.
quint16 Crc16(const QByteArray& data);
quint16 Crc16(const char* data, qint64 size);
// The same value from tables alone, as on a processor without carry-less multiplication.
quint16 Crc16Portable(const char* data, qint64 size);
QByteArray CalcCRC(const QByteArray& data);

} // namespace Bazaar
} // namespace Brenic
