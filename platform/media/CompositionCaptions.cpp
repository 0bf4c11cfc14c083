/*
 * Turns a captions settings tree into an overlay entry, and reads the font, the colours and the
 * width of a text that go with it. Both decoders pass their hex text through Unhex, then read it
 * with a QDataStream fixed to one stream version. The font functions fit together in order: the
 * family and italic flag from DecodeCaptionFont suit FindFontFile, whose path MeasureTextWidth
 * takes. Nothing is kept between calls but the lock around fontconfig.
 */
#include "media/CompositionCaptions.h"

#include "proc/FilterClassIds.h"

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <mutex>

namespace Brenic {
namespace Media {

namespace {

bool Unhex(const std::string& hex, QByteArray& bytes)
{
    if (hex.empty() || hex.size() % 2 != 0)
        return false;
    // fromHex skips characters that are not hex digits instead of failing, so the length is
    // compared afterwards: "41zz" gives one byte where two are due and is refused.
    bytes = QByteArray::fromHex(QByteArray::fromStdString(hex));
    return bytes.size() == int(hex.size() / 2);
}

} // namespace

bool MakeCaptionsOverlay(const Core::Property& settings, Core::Property& entry)
{
    const Core::Property* text = settings.IsNode() ? settings.FindChild(CaptionKeys::TEXT) : nullptr;
    if (!text || !text->IsString() || text->GetString().empty())
        return false;
    // A missing or non-numeric key counts as 0, so settings without a frame still give an entry.
    const auto number = [&](const std::string& key) {
        const Core::Property* c = settings.FindChild(key);
        return c && (c->IsDouble() || c->IsInt64()) ? c->GetDouble() : 0.0;
    };
    const double width = number(CaptionKeys::FRAME_WIDTH), height = number(CaptionKeys::FRAME_HEIGHT);
    Core::Property combining = Proc::IFilterWatermark::MakeCombiningSettings(
        number(CaptionKeys::FRAME_X), number(CaptionKeys::FRAME_Y), width, height, 255);
    // A height of 0 would divide by zero, so the ratio falls back to 1. A frame of 0.8 by 0.2
    // gives 4.
    combining.SetChildT(Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, height > 0 ? width / height : 1.0);
    entry = Core::Property(Proc::IFilterVideoMixer::CLASS_ID);
    entry.SetChildT(Proc::IFilterWatermark::IS_CAPTIONS, true);
    Proc::MetaGraph::AddSlaveStreamIndex(entry, combining, 0);
    return true;
}

bool SameCaptionsFrame(const Core::Property& a, const Core::Property& b)
{
    if (!a.IsNode() || !b.IsNode())
        return false;
    for (const std::string* key : {&CaptionKeys::FRAME_X, &CaptionKeys::FRAME_Y, &CaptionKeys::FRAME_WIDTH,
                                   &CaptionKeys::FRAME_HEIGHT}) {
        const Core::Property* p = a.FindChild(*key);
        const Core::Property* q = b.FindChild(*key);
        // A key missing on either side counts as a difference, so two settings that both lack a
        // frame are not the same.
        if (!p || !q || !(*p == *q))
            return false;
    }
    return true;
}

bool DecodeCaptionFont(const std::string& hex, CaptionFont& font)
{
    QByteArray bytes;
    if (!Unhex(hex, bytes))
        return false;
    // Written with the stream version of Qt 5.6: family, style name, point size, pixel size, style
    // hint, style strategy, a reserved byte, weight, then the style bits (bit 0 italic).
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_6);
    QString family, styleName;
    double pointSize = 0;
    qint32 pixelSize = 0;
    quint8 styleHint = 0, reserved = 0, weight = 0, bits = 0;
    quint16 strategy = 0;
    in >> family >> styleName >> pointSize >> pixelSize >> styleHint >> strategy >> reserved >> weight >> bits;
    // A read past the end sets the status and later reads keep it, so one test after the last
    // field covers them all. The caller's font is written below this point, which leaves it
    // untouched on failure.
    if (in.status() != QDataStream::Ok)
        return false;
    font.family = family.toStdString();
    font.pointSize = pointSize;
    font.weight = weight;
    // Either bit makes the font italic: 0x01, 0x80 and 0x81 all do.
    font.italic = (bits & 0x01) != 0 || (bits & 0x80) != 0;
    return true;
}

bool DecodeCaptionColour(const std::string& hex, uint32_t& rgba)
{
    QByteArray bytes;
    if (!Unhex(hex, bytes))
        return false;
    // The colour's model (1: RGB), then alpha, red, green, blue and a padding word, 16 bits each.
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_5_6);
    qint8 model = 0;
    quint16 a = 0, r = 0, g = 0, b = 0, pad = 0;
    in >> model >> a >> r >> g >> b >> pad;
    if (in.status() != QDataStream::Ok || model != 1)  // only the RGB form
        return false;
    // The high byte of each 16-bit part is kept and alpha moves from first to last: alpha FFFF,
    // red FFFF, green 8080, blue 0000 become 0xFF8000FF. The casts come before the shifts because
    // a red of 0x80 or more would not fit a signed int shifted by 24.
    rgba = uint32_t(r >> 8) << 24 | uint32_t(g >> 8) << 16 | uint32_t(b >> 8) << 8 | uint32_t(a >> 8);
    return true;
}

std::string FindFontFile(const std::string& family, bool bold, bool italic)
{
    // fontconfig's set-up is shared by the process; its calls are serialised here.
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (!FcInit())
        return {};
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return {};
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: they apply the configured aliases and
    // fill in the properties left unset. The match is the nearest font, so the file may belong to
    // another family than the one asked for.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    // The path belongs to the match, so it is copied into the string before the match is
    // destroyed.
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

double MeasureTextWidth(const std::string& fontFile, const std::string& text, int pixelSize)
{
    FT_Library library = nullptr;
    if (fontFile.empty() || FT_Init_FreeType(&library) != 0)
        return 0;
    FT_Face face = nullptr;
    double widest = 0;
    if (FT_New_Face(library, fontFile.c_str(), 0, &face) == 0) {
        // At least 1 pixel, as a negative size would turn into a huge unsigned one. The width of 0
        // means the same as the height.
        if (FT_Set_Pixel_Sizes(face, 0, FT_UInt(std::max(pixelSize, 1))) == 0) {
            double line = 0;
            for (const uint ch : QString::fromStdString(text).toUcs4()) {
                if (ch == '\n') {
                    line = 0;
                    continue;
                }
                // Advances are in 1/64 pixel: 640 adds 10 pixels. A character that fails to load
                // adds nothing.
                if (FT_Load_Char(face, ch, FT_LOAD_DEFAULT) == 0)
                    line += face->glyph->advance.x / 64.0;
                widest = std::max(widest, line);
            }
        }
        FT_Done_Face(face);
    }
    FT_Done_FreeType(library);
    return widest;
}

} // namespace Media
} // namespace Brenic
