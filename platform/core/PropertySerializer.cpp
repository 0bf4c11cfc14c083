#include "core/PropertySerializer.h"

#include <boost/throw_exception.hpp>
#include <charconv>
#include <cmath>
#include <cstring>

namespace Brenic {
namespace Core {

namespace {

const char* const NAME_KEY = "@name";
const char* const VALUE_KEY = "@value";
const char* const RATIO_KEY = "@ratio";
const char* const DOUBLE_KEY = "@double";
const int MAX_DEPTH = 256;

void WriteString(std::string& out, const std::string& s)
{
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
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

    void WriteValue(const Property& p, int depth)
    {
        switch (p.GetType()) {
        case PROPERTY_TYPE_STRING: WriteString(out, p.GetString()); break;
        case PROPERTY_TYPE_INT64: out += std::to_string(p.GetInt64()); break;
        case PROPERTY_TYPE_BOOL: out += p.GetBool() ? "true" : "false"; break;
        case PROPERTY_TYPE_DOUBLE: WriteDouble(p.GetDouble()); break;
        case PROPERTY_TYPE_RATIO: {
            const Ratio r = p.GetRatio();
            out += "{\"";
            out += RATIO_KEY;
            out += "\": [" + std::to_string(r.num) + ", " + std::to_string(r.den) + "]}";
            break;
        }
        default: WriteNode(p, depth); break;
        }
    }

    void WriteDouble(double v)
    {
        if (std::isnan(v) || std::isinf(v)) {
            out += "{\"";
            out += DOUBLE_KEY;
            out += "\": \"";
            out += std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf");
            out += "\"}";
            return;
        }
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, v);
        std::string text(buf, res.ptr);
        if (text.find_first_of(".eE") == std::string::npos)
            text += ".0";
        out += text;
    }

    void WriteNode(const Property& p, int depth)
    {
        const auto& children = p.GetChildren();
        if (p.IsArray()) {
            out += '[';
            for (size_t i = 0; i < children.size(); ++i) {
                if (i)
                    out += ',';
                Newline(depth + 1);
                const Property& c = children[i];
                if (c.GetName().empty()) {
                    WriteValue(c, depth + 1);
                } else {
                    out += "{\"";
                    out += NAME_KEY;
                    out += "\": ";
                    WriteString(out, c.GetName());
                    out += ", \"";
                    out += VALUE_KEY;
                    out += "\": ";
                    WriteValue(c, depth + 1);
                    out += '}';
                }
            }
            if (!children.empty())
                Newline(depth);
            out += ']';
            return;
        }
        out += '{';
        for (size_t i = 0; i < children.size(); ++i) {
            if (i)
                out += ',';
            Newline(depth + 1);
            WriteString(out, children[i].GetName());
            out += m_pretty ? ": " : ":";
            WriteValue(children[i], depth + 1);
        }
        if (!children.empty())
            Newline(depth);
        out += '}';
    }

private:
    bool m_pretty;
};

// A strict JSON reader that builds properties directly; objects keep repeated keys in order.
class Reader {
public:
    explicit Reader(const std::string& text) : m_s(text) {}

    Property ReadRoot()
    {
        SkipWs();
        Expect('{');
        SkipWs();
        if (Peek() == '}')
            Fail("the root object is empty");
        Property root;
        std::string name = ReadString();
        SkipWs();
        Expect(':');
        root = ReadValue(name, 1);
        SkipWs();
        if (Peek() == ',')
            Fail("the root object must hold exactly one entry");
        Expect('}');
        SkipWs();
        if (m_pos != m_s.size())
            Fail("unexpected text after the end");
        return root;
    }

private:
    [[noreturn]] void Fail(const std::string& why) const
    {
        BOOST_THROW_EXCEPTION(PropertySerializerException("Malformed property text at offset " + std::to_string(m_pos) +
                                                          ": " + why));
    }

    char Peek() const { return m_pos < m_s.size() ? m_s[m_pos] : '\0'; }
    bool AtEnd() const { return m_pos >= m_s.size(); }

    void SkipWs()
    {
        while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\n' || m_s[m_pos] == '\r' || m_s[m_pos] == '\t'))
            ++m_pos;
    }

    void Expect(char c)
    {
        if (AtEnd())
            Fail(std::string("expected '") + c + "' but the text ended");
        if (m_s[m_pos] != c)
            Fail(std::string("expected '") + c + "'");
        ++m_pos;
    }

    void AppendUtf8(std::string& out, uint32_t cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }

    uint32_t ReadHex4()
    {
        if (m_pos + 4 > m_s.size())
            Fail("truncated \\u escape");
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_s[m_pos++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f') v |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= uint32_t(c - 'A' + 10);
            else Fail("bad \\u escape");
        }
        return v;
    }

    std::string ReadString()
    {
        Expect('"');
        std::string out;
        while (true) {
            if (AtEnd())
                Fail("unterminated string");
            const char c = m_s[m_pos++];
            if (c == '"')
                break;
            if (static_cast<unsigned char>(c) < 0x20)
                Fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (AtEnd())
                Fail("unterminated escape");
            const char e = m_s[m_pos++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t cp = ReadHex4();
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    if (m_pos + 2 > m_s.size() || m_s[m_pos] != '\\' || m_s[m_pos + 1] != 'u')
                        Fail("lone surrogate in \\u escape");
                    m_pos += 2;
                    const uint32_t low = ReadHex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        Fail("bad surrogate pair in \\u escape");
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    Fail("lone surrogate in \\u escape");
                }
                AppendUtf8(out, cp);
                break;
            }
            default: Fail("unknown escape");
            }
        }
        return out;
    }

    Property ReadNumber(const std::string& name)
    {
        const size_t start = m_pos;
        if (Peek() == '-')
            ++m_pos;
        if (!std::isdigit(static_cast<unsigned char>(Peek())))
            Fail("bad number");
        bool isDouble = false;
        while (!AtEnd()) {
            const char c = m_s[m_pos];
            if (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-') {
                ++m_pos;
            } else if (c == '.' || c == 'e' || c == 'E') {
                isDouble = true;
                ++m_pos;
            } else {
                break;
            }
        }
        const char* first = m_s.data() + start;
        const char* last = m_s.data() + m_pos;
        if (isDouble) {
            double v = 0;
            auto res = std::from_chars(first, last, v);
            if (res.ec != std::errc() || res.ptr != last)
                Fail("bad number");
            return Property(name, v);
        }
        long long v = 0;
        auto res = std::from_chars(first, last, v);
        if (res.ec == std::errc::result_out_of_range)
            Fail("integer out of the 64-bit range");
        if (res.ec != std::errc() || res.ptr != last)
            Fail("bad number");
        return Property(name, v);
    }

    void ExpectWord(const char* word)
    {
        const size_t n = std::strlen(word);
        if (m_s.compare(m_pos, n, word) != 0)
            Fail("unexpected character");
        m_pos += n;
    }

    Property ReadValue(const std::string& name, int depth)
    {
        if (depth > MAX_DEPTH)
            Fail("nested too deeply");
        SkipWs();
        const char c = Peek();
        if (c == '"')
            return Property(name, ReadString());
        if (c == '{')
            return ReadObject(name, depth);
        if (c == '[')
            return ReadArray(name, depth);
        if (c == 't') { ExpectWord("true"); return Property(name, true); }
        if (c == 'f') { ExpectWord("false"); return Property(name, false); }
        if (c == 'n') { ExpectWord("null"); return Property(name); }
        if (c == '-' || std::isdigit(static_cast<unsigned char>(c)))
            return ReadNumber(name);
        if (AtEnd())
            Fail("the text ended where a value was expected");
        Fail("unexpected character");
    }

    Property ReadObject(const std::string& name, int depth)
    {
        Expect('{');
        Property node(name);
        SkipWs();
        if (Peek() == '}') {
            ++m_pos;
            return node;
        }
        while (true) {
            SkipWs();
            std::string key = ReadString();
            SkipWs();
            Expect(':');
            node.GetChildren().push_back(ReadValue(key, depth + 1));
            SkipWs();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            Expect('}');
            break;
        }
        return Unwrap(std::move(node));
    }

    // Recognises the wrappers of ratios and non-finite doubles.
    Property Unwrap(Property node)
    {
        if (node.Count() != 1)
            return node;
        const Property& only = node.GetChild(0);
        if (only.GetName() == RATIO_KEY && only.IsArray() && only.Count() == 2 && only.GetChild(0).IsInt64() &&
            only.GetChild(1).IsInt64())
            return Property(node.GetName(), Ratio{only.GetChild(0).GetInt64(), only.GetChild(1).GetInt64()});
        if (only.GetName() == DOUBLE_KEY && only.IsString()) {
            const std::string& s = only.GetString();
            if (s == "nan") return Property(node.GetName(), std::nan(""));
            if (s == "inf") return Property(node.GetName(), HUGE_VAL);
            if (s == "-inf") return Property(node.GetName(), -HUGE_VAL);
        }
        return node;
    }

    Property ReadArray(const std::string& name, int depth)
    {
        Expect('[');
        Property node(name);
        node.SetArrayType(true);
        SkipWs();
        if (Peek() == ']') {
            ++m_pos;
            return node;
        }
        while (true) {
            Property element = ReadValue(std::string(), depth + 1);
            if (element.IsNode() && !element.IsArray() && element.Count() == 2 &&
                element.GetChild(0).GetName() == NAME_KEY && element.GetChild(0).IsString() &&
                element.GetChild(1).GetName() == VALUE_KEY) {
                Property named = element.GetChild(1);
                named.SetName(element.GetChild(0).GetString());
                element = std::move(named);
            }
            node.GetChildren().push_back(std::move(element));
            SkipWs();
            if (Peek() == ',') {
                ++m_pos;
                continue;
            }
            Expect(']');
            break;
        }
        return node;
    }

    const std::string& m_s;
    size_t m_pos = 0;
};

} // namespace

void PropertySerializer::Serialize(const Property& property, DataOutput& output, bool humanReadable)
{
    Writer w(humanReadable);
    w.out += '{';
    w.Newline(1);
    WriteString(w.out, property.GetName());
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
    Reader reader(input.GetData());
    Property result = reader.ReadRoot();
    property = std::move(result);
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
