#include "presets/PresetFileIndex.h"

#include "core/JsonText.h"

#include <cstdint>
#include <limits>

namespace Brenic {
namespace ClientAPI {

namespace {

// Far below the property reader's own limit of nesting.
const int MAX_DEPTH = 128;

// Reads the text's grammar exactly as strictly as the property reader's own reader does (JSON with
// ASCII strings, the short escapes, numbers that fit their type) and no further: whatever it takes,
// that reader takes the same way; at anything else it gives up.
class Scanner {
public:
    explicit Scanner(const std::string& text) : m_base(text.data()), m_in(text.data(), text.data() + text.size()) {}

    bool File(PresetFileIndex& out)
    {
        m_in.SkipSpace();
        if (!m_in.Take('{'))
            return false;
        m_in.SkipSpace();
        std::string key;
        if (!m_in.String(&key) || key != "presetFile" || !Colon() || !m_in.Take('{'))
            return false;
        bool havePresets = false;
        if (!Members(1, [&](const std::string& name) {
                if (name != "presets" || havePresets)
                    return Value(2);
                havePresets = true;
                return Presets(out);
            }))
            return false;
        m_in.SkipSpace();
        // The root holds exactly one entry.
        if (!havePresets || !m_in.Take('}'))
            return false;
        m_in.SkipSpace();
        return m_in.AtEnd();
    }

private:
    bool Colon()
    {
        m_in.SkipSpace();
        if (!m_in.Take(':'))
            return false;
        m_in.SkipSpace();
        return true;
    }

    // The members of an object whose '{' has been read, up to its '}'; `member` reads each value
    // (the scanner stands at it) given the member's name.
    // `named`: whether `member` is told the names (else it is given an empty one).
    template <class Member>
    bool Members(int depth, Member&& member, bool named = true)
    {
        if (depth > MAX_DEPTH)
            return false;
        m_in.SkipSpace();
        if (m_in.Take('}'))
            return true;
        std::string name;
        for (;;) {
            if (!m_in.String(named ? &name : nullptr) || !Colon() || !member(name))
                return false;
            m_in.SkipSpace();
            if (m_in.Take('}'))
                return true;
            if (!m_in.Take(','))
                return false;
            m_in.SkipSpace();
        }
    }

    // The elements of a list whose '[' has been read, up to its ']'.
    template <class Element>
    bool Elements(int depth, Element&& element)
    {
        if (depth > MAX_DEPTH)
            return false;
        m_in.SkipSpace();
        if (m_in.Take(']'))
            return true;
        for (;;) {
            if (!element())
                return false;
            m_in.SkipSpace();
            if (m_in.Take(']'))
                return true;
            if (!m_in.Take(','))
                return false;
            m_in.SkipSpace();
        }
    }

    bool Presets(PresetFileIndex& out)
    {
        if (!m_in.Take('['))
            return false;
        return Elements(3, [&] {
            if (m_in.AtEnd() || *m_in.p != '{')
                return false;
            PresetFileIndex::Entry entry;
            entry.begin = size_t(m_in.p - m_base);
            ++m_in.p;
            bool seenId = false;
            bool seenTags = false;
            if (!Members(4, [&](const std::string& name) {
                    // A wrapper entry ("@name", "@ratio"...) changes what the element reads as.
                    if (!name.empty() && name[0] == '@')
                        return false;
                    if (name == "id" && !seenId) {
                        seenId = true;
                        if (!m_in.AtEnd() && *m_in.p == '"') {
                            entry.hasId = true;
                            return m_in.String(&entry.id);
                        }
                        return Value(5);
                    }
                    if (name == "tags" && !seenTags) {
                        seenTags = true;
                        return Tags(entry.tags);
                    }
                    return Value(5);
                }))
                return false;
            entry.end = size_t(m_in.p - m_base);
            out.presets.push_back(std::move(entry));
            return true;
        });
    }

    // A preset's tag list. An object there would give tags of its own kind: not indexed.
    bool Tags(std::vector<std::string>& tags)
    {
        if (!m_in.Take('['))
            return false;
        return Elements(6, [&] {
            if (!m_in.AtEnd() && *m_in.p == '"') {
                tags.emplace_back();
                return m_in.String(&tags.back());
            }
            return Value(6);
        });
    }

    bool Value(int depth)
    {
        if (m_in.AtEnd())
            return false;
        switch (*m_in.p) {
        case '{':
            ++m_in.p;
            return Members(depth + 1, [&](const std::string&) { return Value(depth + 1); }, false);
        case '[':
            ++m_in.p;
            return Elements(depth + 1, [&] { return Value(depth + 1); });
        case '"': return m_in.String(nullptr);
        case 't': return m_in.Literal("true");
        case 'f': return m_in.Literal("false");
        case 'n': return m_in.Literal("null");
        default: return Number();
        }
    }

    // JSON's number grammar; the value must fit its type as the tree takes it (an integer without a
    // sign at most the largest 64-bit signed one, a fraction a finite double).
    bool Number()
    {
        Core::JsonCursor::Number number;
        if (!m_in.ReadNumber(number))
            return false;
        switch (number.kind) {
        case Core::JsonCursor::Number::Float: return number.asFloat - number.asFloat == 0;
        case Core::JsonCursor::Number::Signed: return true;
        case Core::JsonCursor::Number::Unsigned: return number.asUnsigned <= uint64_t(std::numeric_limits<int64_t>::max());
        }
        return false;
    }

    const char* const m_base;
    Core::JsonCursor m_in;
};

} // namespace

bool PresetFileIndex::Build(const std::string& text, PresetFileIndex& out)
{
    out.presets.clear();
    return Scanner(text).File(out);
}

} // namespace ClientAPI
} // namespace Brenic
