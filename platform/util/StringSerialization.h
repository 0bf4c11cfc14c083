// Fonts and colours as text: their QDataStream bytes (stream version Qt 5.6, fixed so that stored
// texts stay readable across Qt versions) in upper-case hexadecimal.
#pragma once

#include <QColor>
#include <QFont>
#include <string>

namespace Brenic {
namespace Util {

template <class T>
std::string SerializeToString(const T& value);

// Accepts upper- and lower-case digits. Odd length throws boost::algorithm::not_enough_input,
// a non-hex character boost::algorithm::non_hex_input. An empty text gives the default font or
// an invalid colour.
template <class T>
T DeserializeFromString(const std::string& text);

template <> std::string SerializeToString<QFont>(const QFont& value);
template <> std::string SerializeToString<QColor>(const QColor& value);
template <> QFont DeserializeFromString<QFont>(const std::string& text);
template <> QColor DeserializeFromString<QColor>(const std::string& text);

} // namespace Util
} // namespace Brenic
