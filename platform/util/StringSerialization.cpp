/*
 * Turns a value into hex digits and back through a QDataStream over a byte array, with one pair of
 * templates behind the font and colour specialisations. Both directions must set the same stream
 * version, or the bytes may be read under a different layout.
 */
#include "util/StringSerialization.h"

#include <QByteArray>
#include <QDataStream>
#include <boost/algorithm/hex.hpp>
#include <iterator>

namespace Brenic {
namespace Util {

namespace {

template <class T>
std::string ToHex(const T& value)
{
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_6);
        out << value;
    }
    std::string text;
    boost::algorithm::hex(bytes.constData(), bytes.constData() + bytes.size(), std::back_inserter(text));
    return text;
}

template <class T>
void FromHex(const std::string& text, T& value)
{
    // Leaves value as the caller constructed it, which is how an empty text yields the default.
    if (text.empty())
        return;
    std::string raw;
    // Throws on malformed digits before value is touched.
    boost::algorithm::unhex(text.begin(), text.end(), std::back_inserter(raw));
    const QByteArray bytes(raw.data(), int(raw.size()));
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_6);
    in >> value;
}

} // namespace

template <> std::string SerializeToString<QFont>(const QFont& value) { return ToHex(value); }
template <> std::string SerializeToString<QColor>(const QColor& value) { return ToHex(value); }

template <> QFont DeserializeFromString<QFont>(const std::string& text)
{
    QFont font;
    FromHex(text, font);
    return font;
}

template <> QColor DeserializeFromString<QColor>(const std::string& text)
{
    QColor color;
    FromHex(text, color);
    return color;
}

} // namespace Util
} // namespace Brenic
