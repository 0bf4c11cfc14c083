#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Brenic {
namespace Core {

// The lexical pieces of JSON text in its common form (ASCII strings with the short escapes only,
// numbers as JSON writes them), read from a cursor over [p, end). Each reader returns false at
// anything outside that form, leaving the cursor where it stopped; the caller then gives up (or
// hands the text to a full parser).
class JsonCursor {
public:
    // A number's value as its kind reads it: a fraction or exponent makes a double, a leading
    // minus a signed integer, anything else an unsigned one.
    struct Number {
        enum Kind { Float, Signed, Unsigned } kind = Unsigned;
        double asFloat = 0;
        int64_t asSigned = 0;
        uint64_t asUnsigned = 0;
    };

    JsonCursor(const char* begin, const char* end) : p(begin), end(end) {}

    const char* p;
    const char* const end;

    bool AtEnd() const { return p == end; }

    bool Take(char c)
    {
        if (p == end || *p != c)
            return false;
        ++p;
        return true;
    }

    void SkipSpace()
    {
        while (p < end) {
            const char c = *p;
            if (c == ' ') {
                // Mostly indentation: sixteen bytes at a time where the processor compares them so.
#if defined(__SSE2__)
                unsigned run;
                while ((run = Run16([](__m128i v) {
                            return _mm_xor_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(' ')), _mm_set1_epi8(char(0xff)));
                        })) == 16)
                    p += 16;
                p += run;
#endif
                while (p < end && *p == ' ')
                    ++p;
            } else if (c == '\n' || c == '\r' || c == '\t') {
                ++p;
            } else {
                return;
            }
        }
    }

    bool Literal(const char* word)
    {
        const size_t length = std::strlen(word);
        if (size_t(end - p) < length || std::memcmp(p, word, length) != 0)
            return false;
        p += length;
        return true;
    }

    // A string; its text goes to `out` when one is given. False at a \u escape, a control byte or
    // a byte of 0x80 and above (those need a full parser's checks).
    bool String(std::string* out)
    {
        if (!Take('"'))
            return false;
        if (out)
            out->clear();
        const char* run = p;
        while (p < end) {
#if defined(__SSE2__)
            // A quote, a backslash, a control byte or one of 0x80 and above (negative as signed) stops.
            unsigned count;
            while ((count = Run16([](__m128i v) {
                        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))),
                                            _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)));
                    })) == 16)
                p += 16;
            p += count;
#endif
            while (p < end && IsPlain(static_cast<unsigned char>(*p)))
                ++p;
            if (p == end)
                return false;
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                if (out)
                    out->append(run, p);
                ++p;
                return true;
            }
            if (c < 0x20 || c >= 0x80)
                return false;
            if (out)
                out->append(run, p);
            if (++p == end)
                return false;
            char decoded;
            switch (*p) {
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
            run = ++p;
        }
        return false;
    }

    // JSON's number grammar and the value in its kind's type; false when it does not fit that type
    // (the caller checks any narrower range it needs).
    bool ReadNumber(Number& out)
    {
        const char* start = p;
        const bool negative = p < end && *p == '-';
        if (negative)
            ++p;
        if (p == end || !IsDigit(*p))
            return false;
        if (*p++ == '0') {
            if (p < end && IsDigit(*p))
                return false;
        } else {
            SkipDigits();
        }
        bool isFloat = false;
        if (p < end && *p == '.') {
            isFloat = true;
            if (++p == end || !IsDigit(*p))
                return false;
            SkipDigits();
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            isFloat = true;
            if (++p < end && (*p == '+' || *p == '-'))
                ++p;
            if (p == end || !IsDigit(*p))
                return false;
            SkipDigits();
        }
        out.kind = isFloat ? Number::Float : negative ? Number::Signed : Number::Unsigned;
        std::from_chars_result result;
        if (isFloat)
            result = std::from_chars(start, p, out.asFloat);
        else if (negative)
            result = std::from_chars(start, p, out.asSigned);
        else
            result = std::from_chars(start, p, out.asUnsigned);
        return result.ec == std::errc() && result.ptr == p;
    }

private:
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // Printable ASCII but the quote and the backslash: the bytes a string holds as they are.
    static bool IsPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

    void SkipDigits()
    {
        while (p < end && IsDigit(*p))
            ++p;
    }

#if defined(__SSE2__)
    // The bytes from p that are not of the kind `stops` marks: their count, up to 16; none when
    // fewer than 16 bytes are left (the caller's own loop then goes on byte by byte).
    template <class Stops>
    unsigned Run16(Stops&& stops) const
    {
        if (end - p < 16)
            return 0;
        const unsigned mask = unsigned(_mm_movemask_epi8(stops(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))));
        return mask ? unsigned(__builtin_ctz(mask)) : 16u;
    }
#endif
};

} // namespace Core
} // namespace Brenic
