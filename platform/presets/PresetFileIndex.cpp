#include "presets/PresetFileIndex.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Brenic {
namespace ClientAPI {

namespace {

// Far below the property reader's own limit of nesting.
const int MAX_DEPTH = 128;

// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
struct PlainBytes {
    bool plain[256] = {};
    constexpr PlainBytes()
    {
        for (int c = 0x20; c < 0x80; ++c)
            plain[c] = c != '"' && c != '\\';
    }
    constexpr bool operator[](unsigned char c) const { return plain[c]; }
};
constexpr PlainBytes kPlain;

// Reads the text's grammar exactly as strictly as the property reader's own reader does (JSON with
// ASCII strings, the short escapes, numbers that fit their type) and no further: whatever it takes,
// that reader takes the same way; at anything else it gives up.
class Scanner {
public:
    explicit Scanner(const std::string& text) : m_base(text.data()), m_p(text.data()), m_end(text.data() + text.size()) {}

    bool File(PresetFileIndex& out)
    {
        SkipSpace();
        if (!Take('{'))
            return false;
        SkipSpace();
        std::string key;
        if (!String(&key) || key != "presetFile" || !Colon() || !Take('{'))
            return false;
        bool havePresets = false;
        if (!Members(1, [&](const std::string& name) {
                if (name != "presets" || havePresets)
                    return Value(2);
                havePresets = true;
                return Presets(out);
            }))
            return false;
        SkipSpace();
        // The root holds exactly one entry.
        if (!havePresets || !Take('}'))
            return false;
        SkipSpace();
        return m_p == m_end;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // The bytes from p that are not of the kind `other` stops at: their count, up to 16; 16 when
    // fewer than 16 bytes are left (the caller's own loop then goes on byte by byte).
    template <class Other>
    static unsigned Run16(const char* p, const char* end, Other&& other)
    {
#if defined(__SSE2__)
        if (end - p >= 16) {
            const unsigned stops = unsigned(_mm_movemask_epi8(other(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
            return stops ? unsigned(__builtin_ctz(stops)) : 16u;
        }
#else
        (void)p;
        (void)end;
        (void)other;
#endif
        return 0;
    }

    void SkipSpace()
    {
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == ' ') {
                // Mostly indentation: sixteen bytes at a time where the processor compares them so.
#if defined(__SSE2__)
                unsigned run;
                while ((run = Run16(m_p, m_end, [](__m128i v) {
                            return _mm_xor_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_set1_epi8(char(0xff)));
                        })) == 16)
                    m_p += 16;
                m_p += run;
#endif
                while (m_p < m_end && *m_p == ' ')
                    ++m_p;
            } else if (c == '\n' || c == '\r' || c == '\t') {
                ++m_p;
            } else {
                return;
            }
        }
    }

    bool Take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool Colon()
    {
        SkipSpace();
        if (!Take(':'))
            return false;
        SkipSpace();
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
        SkipSpace();
        if (Take('}'))
            return true;
        std::string name;
        for (;;) {
            if (!String(named ? &name : nullptr) || !Colon() || !member(name))
                return false;
            SkipSpace();
            if (Take('}'))
                return true;
            if (!Take(','))
                return false;
            SkipSpace();
        }
    }

    // The elements of a list whose '[' has been read, up to its ']'.
    template <class Element>
    bool Elements(int depth, Element&& element)
    {
        if (depth > MAX_DEPTH)
            return false;
        SkipSpace();
        if (Take(']'))
            return true;
        for (;;) {
            if (!element())
                return false;
            SkipSpace();
            if (Take(']'))
                return true;
            if (!Take(','))
                return false;
            SkipSpace();
        }
    }

    bool Presets(PresetFileIndex& out)
    {
        if (!Take('['))
            return false;
        return Elements(3, [&] {
            if (m_p == m_end || *m_p != '{')
                return false;
            PresetFileIndex::Entry entry;
            entry.begin = size_t(m_p - m_base);
            ++m_p;
            bool seenId = false;
            bool seenTags = false;
            if (!Members(4, [&](const std::string& name) {
                    // A wrapper entry ("@name", "@ratio"...) changes what the element reads as.
                    if (!name.empty() && name[0] == '@')
                        return false;
                    if (name == "id" && !seenId) {
                        seenId = true;
                        if (m_p < m_end && *m_p == '"') {
                            entry.hasId = true;
                            return String(&entry.id);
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
            entry.end = size_t(m_p - m_base);
            out.presets.push_back(std::move(entry));
            return true;
        });
    }

    // A preset's tag list. An object there would give tags of its own kind: not indexed.
    bool Tags(std::vector<std::string>& tags)
    {
        if (!Take('['))
            return false;
        return Elements(6, [&] {
            if (m_p < m_end && *m_p == '"') {
                tags.emplace_back();
                return String(&tags.back());
            }
            return Value(6);
        });
    }

    bool Value(int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            ++m_p;
            return Members(depth + 1, [&](const std::string&) { return Value(depth + 1); }, false);
        case '[':
            ++m_p;
            return Elements(depth + 1, [&] { return Value(depth + 1); });
        case '"': return String(nullptr);
        case 't': return Literal("true");
        case 'f': return Literal("false");
        case 'n': return Literal("null");
        default: return Number();
        }
    }

    bool Literal(const char* word)
    {
        const size_t length = std::strlen(word);
        if (size_t(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            return false;
        m_p += length;
        return true;
    }

    // A string; its text goes to `out` when one is given.
    bool String(std::string* out)
    {
        if (!Take('"'))
            return false;
        if (out)
            out->clear();
        const char* run = m_p;
        while (m_p < m_end) {
#if defined(__SSE2__)
            // A quote, a backslash, a control byte or one of 0x80 and above (negative as signed) stops.
            unsigned count;
            while ((count = Run16(m_p, m_end, [](__m128i v) {
                        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
                    })) == 16)
                m_p += 16;
            m_p += count;
#endif
            while (m_p < m_end && kPlain[static_cast<unsigned char>(*m_p)])
                ++m_p;
            if (m_p == m_end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                if (out)
                    out->append(run, m_p);
                ++m_p;
                return true;
            }
            if (c < 0x20 || c >= 0x80)
                return false;
            if (c != '\\') {
                ++m_p;
                continue;
            }
            if (out)
                out->append(run, m_p);
            if (++m_p == m_end)
                return false;
            char decoded;
            switch (*m_p) {
            case '"': decoded = '"'; break;
            case '\\': decoded = '\\'; break;
            case '/': decoded = '/'; break;
            case 'b': decoded = '\b'; break;
            case 'f': decoded = '\f'; break;
            case 'n': decoded = '\n'; break;
            case 'r': decoded = '\r'; break;
            case 't': decoded = '\t'; break;
            default: return false;
            }
            if (out)
                *out += decoded;
            run = ++m_p;
        }
        return false;
    }

    // JSON's number grammar; the value must fit its type as the tree takes it (an integer without a
    // sign at most the largest 64-bit signed one, a fraction a finite double).
    bool Number()
    {
        const char* start = m_p;
        const bool negative = *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || !IsDigit(*m_p))
            return false;
        if (*m_p++ == '0') {
            if (m_p < m_end && IsDigit(*m_p))
                return false;
        } else {
            while (m_p < m_end && IsDigit(*m_p))
                ++m_p;
        }
        bool isFloat = false;
        if (m_p < m_end && *m_p == '.') {
            isFloat = true;
            if (++m_p == m_end || !IsDigit(*m_p))
                return false;
            while (m_p < m_end && IsDigit(*m_p))
                ++m_p;
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            isFloat = true;
            if (++m_p < m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !IsDigit(*m_p))
                return false;
            while (m_p < m_end && IsDigit(*m_p))
                ++m_p;
        }
        if (isFloat) {
            double value = 0;
            const auto [end, error] = std::from_chars(start, m_p, value);
            return error == std::errc() && end == m_p && value - value == 0;
        }
        if (negative) {
            int64_t value = 0;
            const auto [end, error] = std::from_chars(start, m_p, value);
            return error == std::errc() && end == m_p;
        }
        uint64_t value = 0;
        const auto [end, error] = std::from_chars(start, m_p, value);
        return error == std::errc() && end == m_p && value <= uint64_t(std::numeric_limits<int64_t>::max());
    }

    const char* const m_base;
    const char* m_p;
    const char* const m_end;
};

} // namespace

bool PresetFileIndex::Build(const std::string& text, PresetFileIndex& out)
{
    out.presets.clear();
    return Scanner(text).File(out);
}

} // namespace ClientAPI
} // namespace Brenic
