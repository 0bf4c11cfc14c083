// The conversion reads the captions settings that the GUI writes: the font and colours Qt
// serialises are read back without the GUI library, and the overlay entry places the captions.
#include "media/CompositionCaptions.h"
#include "media/CompositionEffects.h"
#include "proc/FilterClassIds.h"
#include "util/StringSerialization.h"

#include <QColor>
#include <QFont>
#include <gtest/gtest.h>

#include <filesystem>

using namespace Brenic;
using namespace Brenic::Media;

// Writes with the GUI's serialisation of QFont and QColor and reads with the decoders that do
// without them, so a change of the format on either side shows here. The third family name holds a
// colon, a comma and brackets, which must not be taken for separators.
TEST(CompositionCaptionsTest, FontsAndColoursReadBackAsQtWroteThem)
{
    const struct {
        const char* family;
        int points;
        int weight;
        bool italic;
    } fonts[] = {
        {"DejaVu Sans", 12, QFont::Normal, false},
        {"Liberation Serif", 30, QFont::Bold, true},
        {"A family: with, odd [chars]", 8, QFont::Light, false},
    };
    for (const auto& f : fonts) {
        SCOPED_TRACE(f.family);
        QFont font(f.family, f.points, f.weight, f.italic);
        CaptionFont read;
        ASSERT_TRUE(DecodeCaptionFont(Util::SerializeToString(font), read));
        EXPECT_EQ(read.family, f.family);
        EXPECT_DOUBLE_EQ(read.pointSize, f.points);
        EXPECT_EQ(read.weight, f.weight);
        EXPECT_EQ(read.italic, f.italic);
    }
    // The number is red, green, blue, alpha from the high byte down: (255, 0, 0, 128) gives ff 00
    // 00 80. The last colour is fully transparent and must still keep its 1, 2, 3.
    const struct {
        QColor colour;
        uint32_t rgba;
    } colours[] = {
        {QColor(255, 255, 255), 0xffffffffu},
        {QColor(255, 0, 0, 128), 0xff000080u},
        {QColor(1, 2, 3, 0), 0x01020300u},
    };
    for (const auto& c : colours) {
        uint32_t read = 0;
        ASSERT_TRUE(DecodeCaptionColour(Util::SerializeToString(c.colour), read));
        EXPECT_EQ(read, c.rgba);
    }
    uint32_t untouched = 7;
    CaptionFont none;
    for (const std::string bad : {"", "abc", "zz", "0102"}) {
        EXPECT_FALSE(DecodeCaptionColour(bad, untouched)) << bad;
        EXPECT_FALSE(DecodeCaptionFont(bad, none)) << bad;
    }
    // A failed read leaves the caller's number as it was, so a value set beforehand survives bad
    // input.
    EXPECT_EQ(untouched, 7u);
}

TEST(CompositionCaptionsTest, TheOverlayPlacesTheCaptionsAndTheEffectsReadTheirStyle)
{
    Core::Property settings("$$GUI_EFFECT_CAPTIONS$$");
    Core::Property overlay;
    // Asked before any text is set; the same call succeeds below once the settings are filled in.
    EXPECT_FALSE(MakeCaptionsOverlay(settings, overlay)) << "no text, no captions";
    settings.SetChildT(CaptionKeys::TEXT, std::string("Hello 100%"));
    settings.SetChildT(CaptionKeys::FONT, Util::SerializeToString(QFont("DejaVu Sans", 20, QFont::Bold, true)));
    settings.SetChildT(CaptionKeys::FILL_COLOR, Util::SerializeToString(QColor(255, 0, 0, 200)));
    settings.SetChildT(CaptionKeys::OUTLINE_COLOR, Util::SerializeToString(QColor(0, 0, 255, 200)));
    settings.SetChildT(CaptionKeys::FRAME_X, 0.1);
    settings.SetChildT(CaptionKeys::FRAME_Y, 0.6);
    settings.SetChildT(CaptionKeys::FRAME_WIDTH, 0.8);
    settings.SetChildT(CaptionKeys::FRAME_HEIGHT, 0.2);
    ASSERT_TRUE(MakeCaptionsOverlay(settings, overlay));
    // The entry carries the video mixer's class id, and the IS_CAPTIONS child marks it as
    // captions.
    EXPECT_EQ(overlay.GetName(), Proc::IFilterVideoMixer::CLASS_ID);
    EXPECT_TRUE(overlay.ChildExists(Proc::IFilterWatermark::IS_CAPTIONS));

    // Without the overlay entry in the list, nothing is drawn (the preview while the captions are edited).
    EXPECT_TRUE(CompositionVideoEffects::FromEffectList({}, {}, settings).captionText.empty());
    // The overlay entry switches the captions on, while text, font and colours come from
    // `settings`. The alpha of 200 is c8 in hex, hence ff0000c8 for the fill and 0000ffc8 for the
    // outline.
    const CompositionVideoEffects e = CompositionVideoEffects::FromEffectList({overlay}, {}, settings);
    EXPECT_EQ(e.captionText, "Hello 100%");
    EXPECT_EQ(e.captionFont, "DejaVu Sans");
    EXPECT_TRUE(e.captionBold);
    EXPECT_TRUE(e.captionItalic);
    EXPECT_EQ(e.captionFill, 0xff0000c8LL);
    EXPECT_EQ(e.captionOutline, 0x0000ffc8LL);
    EXPECT_DOUBLE_EQ(e.captionX, 0.1);
    EXPECT_DOUBLE_EQ(e.captionY, 0.6);
    EXPECT_DOUBLE_EQ(e.captionWidth, 0.8);
    EXPECT_DOUBLE_EQ(e.captionHeight, 0.2);
    EXPECT_FALSE(e.IsIdentity());
    // A round trip through the property must lose no field, or the conversion would draw other
    // captions than the ones set.
    EXPECT_EQ(CompositionVideoEffects::FromProperty(e.ToProperty()), e) << "the job file carries them";

    // Which file is found depends on the fonts installed, so the test asks only for an existing
    // regular file and not for a certain name.
    const std::string font = FindFontFile(e.captionFont, e.captionBold, e.captionItalic);
    ASSERT_FALSE(font.empty());
    EXPECT_TRUE(std::filesystem::is_regular_file(font)) << font;
}
