// The text form of a Core::Property tree (JSON). Every type survives a round trip exactly,
// 64-bit integers included; names, order and repeated names are kept.
//
//   root            {"<root name>": <value>}
//   node            {"child": <value>, ...}   (repeated names allowed, order kept)
//   array node      [<value>, ...]            (a named element is {"@name": "...", "@value": <value>})
//   string, bool    JSON string, true/false
//   int64           integer literal
//   double          number with a fraction or exponent; {"@double": "nan" | "inf" | "-inf"}
//   ratio           {"@ratio": [num, den]}
//   not UTF-8       {"@bytes": "<hexadecimal>"} (a string whose bytes are no UTF-8 text)
#pragma once

#include "core/DataStream.h"
#include "core/Property.h"

namespace Brenic {
namespace Core {

// Malformed text; the message names the reason (and the offset, where the text itself is not JSON).
class PropertySerializerException : public Brenic::Exception {
public:
    using Brenic::Exception::Exception;
};

class PropertySerializer {
public:
    // Writes the tree; with humanReadable the text is indented.
    static void Serialize(const Property& property, DataOutput& output, bool humanReadable = true);
    static void Serialize(const Property& property, const SP<DataOutputString>& output, bool humanReadable = true)
    {
        Serialize(property, *output, humanReadable);
    }
    // Replaces the property's name, value and children with the text's; throws
    // PropertySerializerException on malformed text and leaves the property unchanged then.
    static void Deserialize(Property& property, const DataInput& input, bool strict = true);
    static void Deserialize(Property& property, const SP<DataInput>& input, bool strict = true)
    {
        Deserialize(property, *input, strict);
    }
    template <class T>
    static void Deserialize(Property& property, const SP<T>& input, bool strict = true)
    {
        Deserialize(property, static_cast<const DataInput&>(*input), strict);
    }

    static std::string ToString(const Property& property, bool humanReadable = false);
    static Property FromString(const std::string& text);
};

} // namespace Core
} // namespace Brenic
