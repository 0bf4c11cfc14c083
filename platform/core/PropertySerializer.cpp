#include "core/PropertySerializer.h"

#include "core/JsonText.h"

#include <boost/throw_exception.hpp>
#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

// The JSON itself (lexing, escapes, numbers, UTF-8 checks) is nlohmann::json's; this file maps its
// events onto a Property tree and back. Text in the common form (ASCII strings without \u escapes,
// numbers that fit their type) is read by a smaller reader of its own that gives the tree the same
// events; anything else goes to nlohmann's parser. A tree is not held as nlohmann::ordered_json on the way,
// because an object of that type keeps only one of several children of the same name, and names
// may repeat here.

namespace Brenic {
namespace Core {

namespace {

using Json = nlohmann::ordered_json;

const char* const NAME_KEY = "@name";
const char* const VALUE_KEY = "@value";
const char* const RATIO_KEY = "@ratio";
const char* const DOUBLE_KEY = "@double";
// A string that is not UTF-8 (a file name in another encoding): its bytes in hexadecimal.
const char* const BYTES_KEY = "@bytes";
const size_t MAX_DEPTH = 256;

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

bool FromHex(const std::string& hex, std::string& out)
{
    if (hex.size() % 2)
        return false;
    auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int high = digit(hex[i]);
        const int low = digit(hex[i + 1]);
        if (high < 0 || low < 0)
            return false;
        out += char(high * 16 + low);
    }
    return true;
}

class Writer {
public:
    explicit Writer(bool pretty) : m_pretty(pretty) {}
    std::string out;

    void Newline(int depth)
    {
        if (!m_pretty)
            return;
        out += '\n';
        out.append(size_t(depth) * 2, ' ');
    }

    // One "key": value entry of an object; the wrappers below are one-entry objects.
    void Wrapped(const char* key, const Json& value)
    {
        out += "{";
        out += Json(key).dump();
        out += ": ";
        out += value.dump();
        out += "}";
    }

    void WriteString(const std::string& s)
    {
        std::string text;
        try {
            text = Json(s).dump();
        } catch (const Json::type_error&) {
            // Not UTF-8: JSON has no text for it, so its bytes go in a wrapper.
            Wrapped(BYTES_KEY, ToHex(s));
            return;
        }
        out += text;
    }

    // A key must be a JSON string: bytes that are not UTF-8 become U+FFFD there.
    void WriteKey(const std::string& s) { out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace); }

    void WriteValue(const Property& p, int depth)
    {
        switch (p.GetType()) {
        case PROPERTY_TYPE_STRING: WriteString(p.GetString()); break;
        case PROPERTY_TYPE_INT64: out += Json(p.GetInt64()).dump(); break;
        case PROPERTY_TYPE_BOOL: out += Json(p.GetBool()).dump(); break;
        case PROPERTY_TYPE_DOUBLE: WriteDouble(p.GetDouble()); break;
        case PROPERTY_TYPE_RATIO: Wrapped(RATIO_KEY, Json::array({p.GetRatio().num, p.GetRatio().den})); break;
        default: WriteNode(p, depth); break;
        }
    }

    void WriteDouble(double v)
    {
        if (std::isnan(v))
            Wrapped(DOUBLE_KEY, "nan");
        else if (std::isinf(v))
            Wrapped(DOUBLE_KEY, v > 0 ? "inf" : "-inf");
        else
            out += Json(v).dump();  // the shortest text that reads back as v; "3.0" stays a double
    }

    void WriteNode(const Property& p, int depth)
    {
        const auto& children = p.GetChildren();
        out += p.IsArray() ? '[' : '{';
        for (size_t i = 0; i < children.size(); ++i) {
            if (i)
                out += ',';
            Newline(depth + 1);
            const Property& c = children[i];
            if (!p.IsArray()) {
                WriteKey(c.GetName());
                out += m_pretty ? ": " : ":";
                WriteValue(c, depth + 1);
            } else if (c.GetName().empty()) {
                WriteValue(c, depth + 1);
            } else {
                out += "{";
                out += Json(NAME_KEY).dump();
                out += ": ";
                WriteString(c.GetName());
                out += ", ";
                out += Json(VALUE_KEY).dump();
                out += ": ";
                WriteValue(c, depth + 1);
                out += '}';
            }
        }
        if (!children.empty())
            Newline(depth);
        out += p.IsArray() ? ']' : '}';
    }

private:
    bool m_pretty;
};

// Builds the tree from the parser's events; objects keep repeated keys in order. The text is one
// object with exactly one entry: the root property.
class TreeBuilder : public nlohmann::json_sax<Json> {
public:
    Property TakeRoot()
    {
        if (!m_haveDocument)
            Fail("the text ended early");
        if (m_document.Count() != 1)
            Fail(m_document.Count() ? "the root object must hold exactly one entry" : "the root object is empty");
        return std::move(m_document.GetChild(0));
    }

    bool null() override { return Add(Property(std::string())); }
    bool boolean(bool value) override { return Add(Property(std::string(), value)); }
    bool number_integer(number_integer_t value) override { return Add(Property(std::string(), (long long)value)); }
    bool number_unsigned(number_unsigned_t value) override
    {
        if (value > number_unsigned_t(std::numeric_limits<int64_t>::max()))
            Fail("integer out of the 64-bit range");
        return Add(Property(std::string(), (long long)value));
    }
    bool number_float(number_float_t value, const string_t& text) override
    {
        // The parser reads an integer beyond 64 bits as a double: that is no value here.
        if (text.find_first_of(".eE") == string_t::npos)
            Fail("integer out of the 64-bit range: " + text);
        if (!std::isfinite(value))
            Fail("number out of the double range: " + text);
        return Add(Property(std::string(), value));
    }
    bool string(string_t& value) override { return Add(Property(std::string(), value)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return Start(false); }
    bool key(string_t& name) override
    {
        m_open.back().key = name;
        return true;
    }
    bool end_object() override { return End(); }
    bool start_array(std::size_t) override { return Start(true); }
    bool end_array() override { return End(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override
    {
        Fail("at offset " + std::to_string(position) + ": " + e.what());
    }

private:
    struct Open {
        Property node;
        std::string key;  // of the entry being read, in an object
        bool array;
    };

    [[noreturn]] static void Fail(const std::string& why)
    {
        BOOST_THROW_EXCEPTION(PropertySerializerException("Malformed property text: " + why));
    }

    bool Start(bool array)
    {
        if (m_open.empty() && (array || m_haveDocument))
            Fail("the text must be one object");
        if (m_open.size() >= MAX_DEPTH)
            Fail("nested too deeply");
        Property node;
        node.SetArrayType(array);
        m_open.push_back(Open{std::move(node), std::string(), array});
        return true;
    }

    bool End()
    {
        Open done = std::move(m_open.back());
        m_open.pop_back();
        if (m_open.empty()) {
            m_document = std::move(done.node);
            m_haveDocument = true;
            return true;
        }
        return Add(done.array ? std::move(done.node) : Unwrap(std::move(done.node)));
    }

    bool Add(Property value)
    {
        if (m_open.empty())
            Fail("the text must be one object");
        Open& parent = m_open.back();
        if (!parent.array) {
            value.SetName(parent.key);
        } else if (value.IsNode() && !value.IsArray() && value.Count() == 2 && value.GetChild(0).GetName() == NAME_KEY &&
                   value.GetChild(0).IsString() && value.GetChild(1).GetName() == VALUE_KEY) {
            // A named element of an array.
            Property named = std::move(value.GetChildren()[1]);
            named.SetName(value.GetChild(0).GetString());
            value = std::move(named);
        }
        parent.node.GetChildren().push_back(std::move(value));
        return true;
    }

    // Recognises the wrappers of ratios, non-finite doubles and strings that are not UTF-8.
    static Property Unwrap(Property node)
    {
        if (node.Count() != 1)
            return node;
        const Property& only = node.GetChild(0);
        if (only.GetName() == RATIO_KEY && only.IsArray() && only.Count() == 2 && only.GetChild(0).IsInt64() &&
            only.GetChild(1).IsInt64())
            return Property(std::string(), Ratio{only.GetChild(0).GetInt64(), only.GetChild(1).GetInt64()});
        if (only.GetName() == DOUBLE_KEY && only.IsString()) {
            const std::string& s = only.GetString();
            if (s == "nan") return Property(std::string(), std::numeric_limits<double>::quiet_NaN());
            if (s == "inf") return Property(std::string(), std::numeric_limits<double>::infinity());
            if (s == "-inf") return Property(std::string(), -std::numeric_limits<double>::infinity());
        }
        std::string bytes;
        if (only.GetName() == BYTES_KEY && only.IsString() && FromHex(only.GetString(), bytes))
            return Property(std::string(), bytes);
        return node;
    }

    std::vector<Open> m_open;  // the containers being read, outermost first
    Property m_document;       // the outermost object, once read
    bool m_haveDocument = false;
};

// Reads text in the common form and gives the builder the events nlohmann's parser would give it,
// in the same order. Read says false at the first thing outside that form (malformed text
// included): the caller then has the whole text read again by nlohmann's parser, with a new
// builder, which also words the error. Whatever it accepts, nlohmann's parser accepts the same way,
// so a builder that throws here would have thrown there at the same event.
class CommonFormReader {
public:
    explicit CommonFormReader(const std::string& text) : m_in(text.data(), text.data() + text.size()) {}

    bool Read(TreeBuilder& builder)
    {
        std::vector<bool> open;  // the containers being read, true for an array
        m_in.SkipSpace();
        if (!BeginValue(builder, open))
            return false;
        bool justOpened = !open.empty();
        while (!open.empty()) {
            m_in.SkipSpace();
            if (m_in.AtEnd())
                return false;
            const bool array = open.back();
            if (*m_in.p == (array ? ']' : '}')) {
                ++m_in.p;
                open.pop_back();
                if (array)
                    builder.end_array();
                else
                    builder.end_object();
                justOpened = false;
                continue;
            }
            if (!justOpened) {
                if (*m_in.p != ',')
                    return false;
                ++m_in.p;
                m_in.SkipSpace();
            }
            if (!array) {
                std::string key;
                if (!m_in.String(&key))
                    return false;
                m_in.SkipSpace();
                if (m_in.AtEnd() || *m_in.p != ':')
                    return false;
                ++m_in.p;
                m_in.SkipSpace();
                builder.key(key);
            }
            const size_t depth = open.size();
            if (!BeginValue(builder, open))
                return false;
            justOpened = open.size() > depth;
        }
        m_in.SkipSpace();
        return m_in.AtEnd();
    }

private:
    // A scalar's event, or a container's start (then pushed onto open).
    bool BeginValue(TreeBuilder& builder, std::vector<bool>& open)
    {
        if (m_in.AtEnd())
            return false;
        switch (*m_in.p) {
        case '{':
            ++m_in.p;
            builder.start_object(std::size_t(-1));
            open.push_back(false);
            return true;
        case '[':
            ++m_in.p;
            builder.start_array(std::size_t(-1));
            open.push_back(true);
            return true;
        case '"': {
            std::string value;
            if (!m_in.String(&value))
                return false;
            builder.string(value);
            return true;
        }
        case 't':
            return m_in.Literal("true") && builder.boolean(true);
        case 'f':
            return m_in.Literal("false") && builder.boolean(false);
        case 'n':
            return m_in.Literal("null") && builder.null();
        default:
            return ReadNumber(builder);
        }
    }

    // JSON's number grammar; an integer without a sign is unsigned, as for nlohmann's parser.
    bool ReadNumber(TreeBuilder& builder)
    {
        const char* start = m_in.p;
        JsonCursor::Number number;
        if (!m_in.ReadNumber(number))
            return false;
        // Out of the type's range (or below the smallest double): nlohmann's parser decides.
        switch (number.kind) {
        case JsonCursor::Number::Float: return builder.number_float(number.asFloat, std::string(start, m_in.p));
        case JsonCursor::Number::Signed: return builder.number_integer(number.asSigned);
        case JsonCursor::Number::Unsigned: return builder.number_unsigned(number.asUnsigned);
        }
        return false;
    }

    JsonCursor m_in;
};

} // namespace

void PropertySerializer::Serialize(const Property& property, DataOutput& output, bool humanReadable)
{
    Writer w(humanReadable);
    w.out += '{';
    w.Newline(1);
    w.WriteKey(property.GetName());
    w.out += humanReadable ? ": " : ":";
    w.WriteValue(property, 1);
    w.Newline(0);
    w.out += '}';
    if (humanReadable)
        w.out += '\n';
    output.Write(w.out);
}

void PropertySerializer::Deserialize(Property& property, const DataInput& input, bool)
{
    const std::string& text = input.GetData();
    {
        TreeBuilder builder;
        if (CommonFormReader(text).Read(builder)) {
            property = builder.TakeRoot();
            return;
        }
    }
    TreeBuilder builder;
    Json::sax_parse(text, &builder);
    property = builder.TakeRoot();
}

std::string PropertySerializer::ToString(const Property& property, bool humanReadable)
{
    auto out = DataOutputString::Create();
    Serialize(property, *out, humanReadable);
    return out->GetString();
}

Property PropertySerializer::FromString(const std::string& text)
{
    Property p;
    Deserialize(p, *DataInputString::Create(text));
    return p;
}

} // namespace Core
} // namespace Brenic
