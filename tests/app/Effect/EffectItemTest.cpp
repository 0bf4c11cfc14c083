// The effect items: what Create makes, their values after construction and after a reset, their
// equality rules, the crop geometry, and the settings records only trim and subtitles take.
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCaptions.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "Effect/EffectItemSubtitles.h"
#include "Effect/EffectItemTrim.h"
#include "Effect/EffectItemWatermark.h"

#include "util/StringSerialization.h"

#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>

using namespace Brenic;

namespace {

// Casting to a reference throws std::bad_cast on a wrong type, where a pointer cast would give
// null. The result points into the item without holding a count, so the caller must keep the SP
// alive or use the reference within the same expression.
template <class T>
T& As(const IEffectItem::SP& item)
{
    return dynamic_cast<T&>(*item);
}

} // namespace

// Matching is exact. The subtitles id has no closing "$$", so the same text with one added gives
// the none item, and so does the crop id in lower case.
TEST(EffectItem, CreateMakesTheItemOfEachIdAndNoneForAnyOther)
{
    const struct {
        std::string id;
        // A reference because type_info cannot be copied; the object behind it lasts for the whole
        // program.
        const std::type_info& type;
        // Written out as text instead of reusing the constants, so that changing a constant's
        // value fails here. The trim's id does not follow the naming pattern of the others.
        std::string effectId;
    } cases[] = {
        {GUI_EFFECT_WATERMARK, typeid(EffectItemWatermark), "$$GUI_EFFECT_WATERMARK$$"},
        {GUI_EFFECT_CAPTIONS, typeid(EffectItemCaptions), "$$GUI_EFFECT_CAPTIONS$$"},
        {GUI_EFFECT_ROTATE, typeid(EffectItemRotate), "$$GUI_EFFECT_ROTATE$$"},
        {GUI_EFFECT_ADJUST_COLORS, typeid(EffectItemAdjust), "$$GUI_EFFECT_ADJUST_COLORS$$"},
        {GUI_EFFECT_ADJUST_AUDIO, typeid(EffectItemAdjustAudio), "$$GUI_EFFECT_ADJUST_AUDIO$$"},
        {GUI_EFFECT_CROP, typeid(EffectItemCrop), "$$GUI_EFFECT_CROP$$"},
        {GUI_EFFECT_STABILIZER, typeid(EffectItemStabilizer), "$$GUI_EFFECT_STABILIZER$$"},
        {GUI_EFFECT_TRIM, typeid(EffectItemTrim), "$$FILTER_CUT_CONTROLLER$$"},
        {GUI_EFFECT_SUBTITLES, typeid(EffectItemSubtitles), "$$GUI_EFFECT_SUBTITLES"},
        {"", typeid(EffectItemNone), "$$GUI_EFFECT_NONE"},
        {"$$GUI_EFFECT_NONE", typeid(EffectItemNone), "$$GUI_EFFECT_NONE"},
        {"$$GUI_EFFECT_SUBTITLES$$", typeid(EffectItemNone), "$$GUI_EFFECT_NONE"},
        {"$$gui_effect_crop$$", typeid(EffectItemNone), "$$GUI_EFFECT_NONE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const IEffectItem::SP item = IEffectItem::Create(c.id);
        // An unknown id must also give an item, never null; the checks below dereference it.
        ASSERT_TRUE(item);
        // Applied to the dereferenced item, typeid gives its dynamic type, so a class derived from
        // the expected one would not pass as a dynamic_cast would let it.
        EXPECT_EQ(typeid(*item), c.type);
        EXPECT_EQ(item->EffectId(), c.effectId);
        EXPECT_EQ(item->GetRefCount(), 1) << "one reference, the caller's";
        // A directly built item starts as Create makes it; every item equals a fresh one of its kind.
        EXPECT_TRUE(*item == *IEffectItem::Create(c.id));
    }
    const IEffectItem::SP none = IEffectItem::Create("");
    EXPECT_EQ(none->GetSettings(), Core::Property(std::string()));
    // The none item refuses both kinds of settings by returning false, where a rotate or crop item
    // throws when given a settings record.
    EXPECT_FALSE(none->UpdateSettings(Core::Property(GUI_EFFECT_NONE)));
    EXPECT_FALSE(none->UpdateSettings(Proc::SettingsSubtitleDrawer()));
}

TEST(EffectItem, ReferencesCountAndTheLastOneDeletesTheItem)
{
    IEffectItem::SP a = IEffectItem::Create(GUI_EFFECT_CROP);
    {
        // Copying the SP adds a reference and leaving the block gives it back, so the count goes
        // from 1 to 2 and back to 1.
        IEffectItem::SP b = a;
        EXPECT_EQ(a->GetRefCount(), 2);
    }
    EXPECT_EQ(a->GetRefCount(), 1);
    // A reference taken by hand is not known to the SP and must be matched by a Release. The count
    // goes from 1 to 2 and back to 1, which leaves the last reference to the SP.
    a->AddRef();
    EXPECT_EQ(a->Release(), 1) << "Release gives the count left";
}

TEST(EffectItem, ItemsStartWithTheirDefaultsAndResetToThem)
{
    // Each row changes a fresh item, resets it and checks the reset state.
    const struct {
        std::string id;
        std::function<void(IEffectItem&)> change;
        // Checks the reset fields one by one, because equality with a fresh item misses some of
        // them: a stabiliser's enabled flag, for one, does not count there.
        std::function<void(IEffectItem&)> expectReset;
    } cases[] = {
        {GUI_EFFECT_ROTATE,
         [](IEffectItem& i) {
             auto& r = dynamic_cast<EffectItemRotate&>(i);
             r.transposeSettings.rotation = 2;
             r.flipSettings.horizontal = true;
         },
         [](IEffectItem& i) {
             auto& r = dynamic_cast<EffectItemRotate&>(i);
             EXPECT_EQ(r.transposeSettings.rotation, 0);
             EXPECT_FALSE(r.flipSettings.horizontal || r.flipSettings.vertical);
         }},
        {GUI_EFFECT_STABILIZER, [](IEffectItem& i) { dynamic_cast<EffectItemStabilizer&>(i).stabilizerSettings.shakiness = 9; },
         [](IEffectItem& i) {
             auto& s = dynamic_cast<EffectItemStabilizer&>(i);
             EXPECT_EQ(s.stabilizerSettings, Proc::SettingsEffectStabilizer());
             EXPECT_FALSE(s.enabled) << "a reset stabiliser is off";
         }},
        {GUI_EFFECT_ADJUST_COLORS,
         [](IEffectItem& i) {
             auto& a = dynamic_cast<EffectItemAdjust&>(i);
             a.enhanceSettings.brightness = 20;
             a.denoiseSettings.lumaSpatial = 3;
             a.magicEnhance = a.autoContrast = a.whiteBalance = a.denoiseEnabled = true;
         },
         [](IEffectItem& i) {
             auto& a = dynamic_cast<EffectItemAdjust&>(i);
             EXPECT_EQ(a.enhanceSettings, Proc::SettingsEffectMagicEnhance());
             EXPECT_EQ(a.denoiseSettings, Proc::SettingsEffectDenoiseChromaLuma());
             // Joined with "or", so one flag left on is enough to fail.
             EXPECT_FALSE(a.magicEnhance || a.autoContrast || a.whiteBalance || a.denoiseEnabled);
         }},
        {GUI_EFFECT_ADJUST_AUDIO,
         [](IEffectItem& i) {
             auto& a = dynamic_cast<EffectItemAdjustAudio&>(i);
             a.volume = 150;
             a.normalize = a.noiseGateEnabled = true;
             a.noiseThreshold = -12;
         },
         [](IEffectItem& i) {
             auto& a = dynamic_cast<EffectItemAdjustAudio&>(i);
             // The resting values are not all zero: volume goes back to 100 and the threshold to
             // -30.
             EXPECT_EQ(std::make_tuple(a.volume, a.normalize, a.noiseThreshold, a.noiseGateEnabled),
                       std::make_tuple(100, false, -30.0, false));
         }},
        {GUI_EFFECT_WATERMARK,
         [](IEffectItem& i) {
             auto& w = dynamic_cast<EffectItemWatermark&>(i);
             // The file does not exist, yet the item keeps an unopened file object for it, which
             // gives the reset something to drop.
             w.SetFilePath("/nonexistent/logo.png");
             w.frameRect = QRectF(0.1, 0.1, 0.2, 0.2);
             w.keepAspectRatio = false;
             w.transparency = 80;
             w.frameAspectRatio = 2.0;
             w.workRectWidth = 1280;
             w.workRectHeight = 720;
         },
         [](IEffectItem& i) {
             auto& w = dynamic_cast<EffectItemWatermark&>(i);
             EXPECT_EQ(w.imagePath, "");
             EXPECT_FALSE(w.imageFile);
             EXPECT_EQ(w.frameRect, QRectF(0, 0, 0, 0));
             EXPECT_TRUE(w.keepAspectRatio);
             EXPECT_EQ(w.transparency, 0);
             EXPECT_EQ(w.frameAspectRatio, 1.0);
             // The later comparison with a fresh item cannot show this. Watermarks without an
             // image path compare equal even when their other settings differ, and the reset has
             // just cleared the path.
             EXPECT_EQ(w.workRectWidth, 1280) << "the work rect stays";
         }},
        {GUI_EFFECT_CAPTIONS,
         [](IEffectItem& i) {
             // The text lives in the generator and is set through a Property, a form captions
             // accept although they throw when given a settings record.
             Core::Property p(GUI_EFFECT_CAPTIONS);
             p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Hello"));
             i.UpdateSettings(p);
         },
         [](IEffectItem& i) { EXPECT_TRUE(dynamic_cast<EffectItemCaptions&>(i).generator.GetText().isEmpty()); }},
        {GUI_EFFECT_TRIM,
         [](IEffectItem& i) { dynamic_cast<EffectItemTrim&>(i).cutSettings.AddInterval(1, 2, Proc::AV_TIME_NONE, true); },
         [](IEffectItem& i) {
             const auto& t = dynamic_cast<EffectItemTrim&>(i).cutSettings;
             // A reset trim is not an empty list: it holds two intervals over the same range, one
             // with the flag true and one with it false. The size is asserted because the next
             // lines index both.
             ASSERT_EQ(t.intervals.size(), 2u);
             EXPECT_EQ(t.intervals[0], (Proc::SettingsFilterCutController::Interval{0, 2592000000000LL, INT64_MIN, true}));
             EXPECT_EQ(t.intervals[1], (Proc::SettingsFilterCutController::Interval{0, 2592000000000LL, INT64_MIN, false}));
             EXPECT_EQ(t.tag, -1);
         }},
        {GUI_EFFECT_SUBTITLES,
         [](IEffectItem& i) {
             auto& d = dynamic_cast<EffectItemSubtitles&>(i).drawerSettings;
             d.verticalPosition = 30;
             d.timeShift = 2000000;
             d.horizontalAlignment = 1;
         },
         [](IEffectItem& i) {
             const auto& d = dynamic_cast<EffectItemSubtitles&>(i).drawerSettings;
             // Both alignments return to 3, not to zero like the positions and the time shift.
             EXPECT_EQ(std::make_tuple(d.verticalPosition, d.horizontalPosition, d.timeShift, d.horizontalAlignment,
                                       d.verticalAlignment),
                       std::make_tuple(0, 0, avTime(0), 3, 3));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // Kept untouched as the yardstick. The changed item must first differ from it, since
        // otherwise the final equality would hold even if ResetEffect did nothing.
        const IEffectItem::SP fresh = IEffectItem::Create(c.id);
        const IEffectItem::SP item = IEffectItem::Create(c.id);
        c.change(*item);
        EXPECT_FALSE(*item == *fresh) << "the change is seen";
        item->ResetEffect();
        c.expectReset(*item);
        EXPECT_TRUE(*item == *fresh);
    }
    // Values after construction that the reset rows do not show.
    EXPECT_TRUE(As<EffectItemStabilizer>(IEffectItem::Create(GUI_EFFECT_STABILIZER)).enabled);
    // Turns wrap into 0 to 3, so 5 becomes 5 - 4 = 1 and -1 becomes -1 + 4 = 3. The % operator
    // alone would leave -1 negative.
    EXPECT_EQ(EffectItemRotate(5).transposeSettings.rotation, 1);
    EXPECT_EQ(EffectItemRotate(-1).transposeSettings.rotation, 3) << "a negative turn goes the other way";
    const IEffectItem::SP cropItem = IEffectItem::Create(GUI_EFFECT_CROP);  // kept: crop refers into it
    const auto& crop = As<EffectItemCrop>(cropItem);
    // A new crop has a frame as large as its source and still waits for InitializeEffect to give
    // it a smaller one.
    EXPECT_EQ(std::make_tuple(crop.sourceWidth, crop.sourceHeight, crop.frameWidth, crop.frameHeight, crop.aspectRatioMode,
                              crop.keepAspectRatio, crop.needsInitialization),
              std::make_tuple(640, 480, 640, 480, 3, true, true));
}

TEST(EffectItem, EqualityFollowsEachItemsRule)
{
    // Each builder makes a default item, lets the row change it and returns the owning pointer, so
    // a row shows only what differs from the defaults.
    const auto crop = [](std::function<void(EffectItemCrop&)> f) {
        IEffectItem::SP i(new EffectItemCrop());
        f(dynamic_cast<EffectItemCrop&>(*i));
        return i;
    };
    const auto mark = [](std::function<void(EffectItemWatermark&)> f) {
        IEffectItem::SP i(new EffectItemWatermark());
        f(dynamic_cast<EffectItemWatermark&>(*i));
        return i;
    };
    const auto audio = [](std::function<void(EffectItemAdjustAudio&)> f) {
        IEffectItem::SP i(new EffectItemAdjustAudio());
        f(dynamic_cast<EffectItemAdjustAudio&>(*i));
        return i;
    };
    // Rows that expect a difference between watermarks need a path on both sides, because without
    // one the items count as equal whatever their transparency.
    const auto logo = [](EffectItemWatermark& w) { w.imagePath = "/pictures/logo.png"; };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The two crop centre rows bracket the tolerance: a shift of 1e-11 is a difference and one of
    // 1e-13 is not. The crop's rectangle and source size do not count at all, while its aspect
    // mode does.
    const struct {
        const char* name;
        IEffectItem::SP a, b;
        // Watermark frames on work rects of the same shape, such as 640x480 and 1280x960, are
        // compared value by value: 0.3 against 0.3 + 1e-14 is equal and 0.3 against 0.3001 is not.
        // Zero gets no such allowance, so 0 against 1e-20 differs. On work rects of different
        // shape the frame's shape in pixels is compared in place of its height.
        bool equal;
    } cases[] = {
        {"different ids", IEffectItem::Create(GUI_EFFECT_CROP), IEffectItem::Create(GUI_EFFECT_ROTATE), false},
        {"crops differing only in the rectangle",
         crop([](auto&) {}), crop([](auto& c) { c.frameRect = QRectF(0.2, 0.2, 0.1, 0.1); }), true},
        {"crops differing only in the source size", crop([](auto&) {}),
         crop([](auto& c) { c.sourceWidth = 1920; c.needsInitialization = false; }), true},
        {"crops whose centres differ by 1e-11", crop([](auto&) {}), crop([](auto& c) { c.frameCenterX += 1e-11; }), false},
        {"crops whose centres differ by 1e-13", crop([](auto&) {}), crop([](auto& c) { c.frameCenterY += 1e-13; }), true},
        {"crops of other aspect modes", crop([](auto&) {}), crop([](auto& c) { c.aspectRatioMode = 0; }), false},
        {"watermarks without images, other transparency", mark([](auto&) {}),
         mark([](auto& w) { w.transparency = 100; }), true},
        {"watermarks of other transparency", mark(logo), mark([&](auto& w) { logo(w); w.transparency = 100; }), false},
        {"watermarks, same work-rect shape, frames within precision",
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(0.1, 0.2, 0.3, 0.4); }),
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(0.1, 0.2, 0.3 + 1e-14, 0.4); w.workRectWidth = 1280; w.workRectHeight = 960; }), true},
        {"watermarks, same work-rect shape, other frame",
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(0.1, 0.2, 0.3, 0.4); }),
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(0.1, 0.2, 0.3001, 0.4); }), false},
        {"watermarks, same work-rect shape, zero against non-zero",
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(0, 0.2, 0.3, 0.4); }),
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(1e-20, 0.2, 0.3, 0.4); }), false},
        {"watermarks on 640x480 and 1280x720 with the same pixel shape, other heights",
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(0.1, 0.1, 0.2, 0.2); }),
         mark([&](auto& w) {
             // The frame is 1280 * 0.2 = 256 by 720 * 4/15 = 192 pixels, and the other one is 128
             // by 96. Both are 4:3, so they match although the relative heights are 4/15 and 0.2.
             logo(w);
             w.workRectWidth = 1280;
             w.workRectHeight = 720;
             // 640*0.2/(480*0.2) = 1280*0.2/(720*h)  =>  h = 4/15
             w.frameRect = QRectF(0.1, 0.1, 0.2, 4.0 / 15);
         }),
         true},
        {"watermarks on 640x480 and 1280x720, other pixel shape",
         mark([&](auto& w) { logo(w); w.frameRect = QRectF(0.1, 0.1, 0.2, 0.2); }),
         mark([&](auto& w) {
             logo(w);
             w.workRectWidth = 1280;
             w.workRectHeight = 720;
             // Equal fractions are not enough here: 256 by 144 pixels is 16:9, while the same
             // fractions of 640x480 give 128 by 96, which is 4:3.
             w.frameRect = QRectF(0.1, 0.1, 0.2, 0.2);
         }),
         false},
        {"watermarks of other paths", mark(logo), mark([](auto& w) { w.imagePath = "/pictures/other.png"; }), false},
        {"audio with a NaN threshold", audio([&](auto& a) { a.noiseThreshold = nan; }),
         audio([&](auto& a) { a.noiseThreshold = nan; }), false},
        {"audio of another volume", audio([](auto&) {}), audio([](auto& a) { a.volume = 101; }), false},
        {"stabilisers enabled and not", IEffectItem::Create(GUI_EFFECT_STABILIZER),
         [] { IEffectItem::SP s = IEffectItem::Create(GUI_EFFECT_STABILIZER); s->ResetEffect(); return s; }(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(*c.a == *c.b, c.equal);
    }
    // The NaN item is not even equal to itself.
    const IEffectItem::SP n = audio([&](auto& a) { a.noiseThreshold = nan; });
    // Comparing an item with itself must still go through the fields. A shortcut on equal
    // addresses would return true here, although NaN never equals NaN.
    EXPECT_FALSE(*n == *n);
}

TEST(EffectItem, CaptionsCompareTextFontColoursAndFrame)
{
    // Fills in a complete caption, lets the row override single values and only then applies the
    // record. The resolution goes to the generator separately, after the update.
    const auto captions = [](std::function<void(Core::Property&)> f, QPoint resolution = QPoint(640, 480)) {
        IEffectItem::SP i(new EffectItemCaptions());
        Core::Property p(GUI_EFFECT_CAPTIONS);
        p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Hello"));
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, 0.1);
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, 0.1);
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, 0.2);
        p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, 0.2);
        // Runs after the common values, so a row can replace any of them, and before
        // UpdateSettings, so the item sees the final record once.
        f(p);
        i->UpdateSettings(p);
        dynamic_cast<EffectItemCaptions&>(*i).generator.SetResolution(resolution);
        return i;
    };
    const IEffectItem::SP base = captions([](auto&) {});
    EXPECT_TRUE(*base == *captions([](auto&) {}));
    EXPECT_FALSE(*base == *captions([](auto& p) { p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Hello!")); }));
    // Differs from a default font in weight alone, which shows that the comparison looks further
    // than the family or size.
    QFont bold;
    bold.setBold(true);
    EXPECT_FALSE(*base == *captions([&](auto& p) { p.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(bold)); }));
    EXPECT_FALSE(*base == *captions([](auto& p) {
        p.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(QColor(255, 0, 0, 200)));
    }));
    EXPECT_FALSE(*base == *captions([](auto& p) { p.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, 55LL); }));
    EXPECT_FALSE(*base == *captions([](auto& p) { p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, 0.3); }));
    // Another resolution shape: the frame's pixel shape, width, x and y count, not its height.
    EXPECT_TRUE(*base == *captions([](auto& p) { p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, 4.0 / 15); }, QPoint(1280, 720)));
    // With the fractions unchanged, the frame turns from 128 by 96 pixels into 256 by 144, so its
    // shape differs.
    EXPECT_FALSE(*base == *captions([](auto&) {}, QPoint(1280, 720)));
    // No empty-text shortcut: two items without text still compare their frames.
    EXPECT_FALSE(*captions([](auto& p) { p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string()); }) ==
                 *captions([](auto& p) {
                     p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string());
                     p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, 0.5);
                 }));
}

TEST(EffectItem, CropGeometry)
{
    EffectItemCrop crop;
    // Odd sizes make the integer halving visible: 641 / 2 gives 320 and 481 / 2 gives 240.
    crop.sourceWidth = 641;
    crop.sourceHeight = 481;
    // Has to follow the source size, since the reset takes the full frame from it.
    crop.ResetEffect();
    EXPECT_EQ(std::make_pair(crop.frameWidth, crop.frameHeight), std::make_pair(641, 481));
    // The centre comes from the truncated half, so it lies at about 0.4992 and not at 0.5. The
    // frame rectangle is still exactly the whole picture.
    EXPECT_DOUBLE_EQ(crop.frameCenterX, 320.0 / 641);
    EXPECT_DOUBLE_EQ(crop.frameCenterY, 240.0 / 481);
    EXPECT_EQ(crop.GetFrameRect(), QRectF(0, 0, 1, 1));
    EXPECT_TRUE(crop.needsInitialization);
    ASSERT_TRUE(crop.InitializeEffect());
    // The first use shrinks the frame to half the source in each direction, rounded down, and puts
    // the centre at exactly 0.5.
    EXPECT_EQ(std::make_pair(crop.frameWidth, crop.frameHeight), std::make_pair(320, 240));
    EXPECT_EQ(std::make_pair(crop.frameCenterX, crop.frameCenterY), std::make_pair(0.5, 0.5));
    EXPECT_DOUBLE_EQ(crop.frameRect.width(), 320.0 / 641);
    // The left edge is the centre minus half the frame's width: 0.5 - 160/641, about 0.2504.
    EXPECT_DOUBLE_EQ(crop.frameRect.x(), 0.5 - 160.0 / 641);
    EXPECT_FALSE(crop.InitializeEffect()) << "only the first use initialises";

    // The overlay's rectangle: the size truncates, the centre follows its left edge.
    EffectItemCrop moved;
    moved.SetFrameRect(QRectF(0.25, 0.5, 0.5, 0.25));
    EXPECT_EQ(std::make_pair(moved.frameWidth, moved.frameHeight), std::make_pair(320, 120));
    // The left edge is 0.25 * 640 = 160 and half the width is 160, so the centre is 320/640 = 0.5.
    // Vertically 240 + 60 = 300 gives 300/480 = 0.625.
    EXPECT_DOUBLE_EQ(moved.frameCenterX, (160.0 + 160) / 640);
    EXPECT_DOUBLE_EQ(moved.frameCenterY, (240.0 + 60) / 480);
    // A rectangle set from outside counts as the first initialisation, so that a later
    // InitializeEffect does not replace it with the half-size frame.
    EXPECT_FALSE(moved.needsInitialization);

    // Margins in and out.
    EffectItemCrop margins;
    // The order is left, top, right, bottom. The frame is what remains of 640x480: 640 - 10 - 30 =
    // 600 and 480 - 20 - 40 = 420. Its centre is the near margin plus half the frame, 10 + 300 =
    // 310 and 20 + 210 = 230.
    margins.SetCutSize(10, 20, 30, 40);
    EXPECT_EQ(std::make_pair(margins.frameWidth, margins.frameHeight), std::make_pair(600, 420));
    EXPECT_DOUBLE_EQ(margins.frameCenterX, 310.0 / 640);
    EXPECT_DOUBLE_EQ(margins.frameCenterY, 230.0 / 480);
    int l, t, r, b;
    // Margins are worked back from centre and size: 310 - 300 = 10 on the left and 640 - 310 - 300
    // = 30 on the right.
    margins.GetCutSize(l, t, r, b);
    EXPECT_EQ(std::make_tuple(l, t, r, b), std::make_tuple(10, 20, 30, 40));

    // On a source 100 wide, a frame of 50 centred at 0.1 would start at 10 - 25 = -15. It is moved
    // to 0 and keeps its size, so the right margin is 50. Centred at 0.9 it would start at 65 and
    // is moved back to 50. A frame as wide as the source or wider leaves no margins, wherever its
    // centre is, and never negative ones.
    const struct {
        int frameWidth;
        double centre;
        int left, right;
    } axis[] = {{50, 0.5, 25, 25}, {50, 0.1, 0, 50}, {50, 0.9, 50, 0}, {100, 0.3, 0, 0}, {120, 0.5, 0, 0}};
    for (const auto& c : axis) {
        SCOPED_TRACE(c.centre);
        SCOPED_TRACE(c.frameWidth);
        EffectItemCrop item;
        item.sourceWidth = 100;
        item.sourceHeight = 100;
        item.frameWidth = c.frameWidth;
        // The frame fills the full height, so top and bottom must stay 0 and only the horizontal
        // axis varies.
        item.frameHeight = 100;
        item.frameCenterX = c.centre;
        item.frameCenterY = 0.5;
        item.GetCutSize(l, t, r, b);
        // Left and right are put first to match the table, unlike the argument order of
        // GetCutSize.
        EXPECT_EQ(std::make_tuple(l, r, t, b), std::make_tuple(c.left, c.right, 0, 0));
    }
}

TEST(EffectItem, OnlyTrimAndSubtitlesTakeSettingsRecords)
{
    for (const std::string& id : {GUI_EFFECT_ROTATE, GUI_EFFECT_CROP, GUI_EFFECT_WATERMARK, GUI_EFFECT_CAPTIONS,
                                  GUI_EFFECT_ADJUST_COLORS, GUI_EFFECT_ADJUST_AUDIO, GUI_EFFECT_STABILIZER}) {
        SCOPED_TRACE(id);
        // Caught by hand because EXPECT_THROW would check the type but not the message.
        try {
            IEffectItem::Create(id)->UpdateSettings(Proc::SettingsFilterCutController());
            // Records the failure without leaving the test, so the remaining ids are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const std::logic_error& e) {
            // Searching backwards from position 0 can only match at the very start, so this tests
            // for a prefix and leaves the rest of the message free.
            EXPECT_EQ(std::string(e.what()).rfind("not implemented\n", 0), 0u) << e.what();
        }
    }
    EffectItemTrim trim;
    Proc::SettingsFilterCutController cuts;
    cuts.AddInterval(1000, 2000, Proc::AV_TIME_NONE, true);
    EXPECT_TRUE(trim.UpdateSettings(cuts));
    // The given list replaces the two intervals a trim starts with; it is not merged into them.
    EXPECT_EQ(trim.cutSettings, cuts);
    // The two items handle a foreign record differently: the trim throws a cast error, while the
    // subtitles below return false. A caller of UpdateSettings has to expect both.
    EXPECT_THROW(trim.UpdateSettings(Proc::SettingsSubtitleDrawer()), std::bad_cast);

    EffectItemSubtitles subtitles;
    Proc::SettingsSubtitleDrawer drawer;
    drawer.verticalPosition = 12;
    EXPECT_TRUE(subtitles.UpdateSettings(drawer));
    EXPECT_EQ(subtitles.drawerSettings, drawer);
    EXPECT_FALSE(subtitles.UpdateSettings(cuts)) << "another record is refused";
    // The refusal leaves the earlier record in place, with its vertical position of 12.
    EXPECT_EQ(subtitles.drawerSettings, drawer);
}

TEST(EffectItem, TheWatermarkHoldsItsImageOpenWhileAPathIsSet)
{
    // Declared before the watermark and so destroyed after it, which means the image file is
    // closed by the time the directory is removed.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("logo.png");
    // The image must be on disk before SetFilePath, which opens it at once.
    QImage(8, 8, QImage::Format_ARGB32).save(path);
    EffectItemWatermark mark;
    mark.SetFilePath(path.toStdString());
    ASSERT_TRUE(mark.imageFile);
    EXPECT_TRUE(mark.imageFile->isOpen());
    // Setting a new path replaces the file object of the old one. A maintainer must therefore test
    // isOpen as well as the pointer, which stays set after a failed open and becomes empty on a
    // reset.
    mark.SetFilePath(dir.filePath("missing.png").toStdString());
    ASSERT_TRUE(mark.imageFile) << "an image that does not open is kept unopened";
    EXPECT_FALSE(mark.imageFile->isOpen());
    mark.ResetEffect();
    EXPECT_FALSE(mark.imageFile);
}
