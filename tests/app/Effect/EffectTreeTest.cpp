// The effect trees: what a fresh item writes, full trees read back into an equal item, the partial
// trees of the settings pages, and the trees made from an item's stored filters.
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCaptions.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "Effect/EffectItemSubtitles.h"
#include "Effect/EffectItemTrim.h"
#include "Effect/EffectItemWatermark.h"
#include "proc/FilterClassIds.h"
#include "util/StringSerialization.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;

namespace {

// Casts to a reference, so an item of the wrong class throws std::bad_cast and fails the test
// instead of giving a null pointer to work on.
template <class T>
T& As(IEffectItem& item)
{
    return dynamic_cast<T&>(item);
}

// Hands on a reference, so the tests keep each tree in a named constant and read from that.
const Core::Property& Child(const Core::Property& p, const std::string& key)
{
    return p.GetChild(key);
}

} // namespace

TEST(EffectTree, FreshItemsWriteTheirDefaults)
{
    // The item is a temporary that is gone after this statement; the tree is a value of its own
    // and stays readable.
    const Core::Property rotate = IEffectItem::Create(GUI_EFFECT_ROTATE)->GetSettings();
    // Compared with the literal text and not with the constant. A changed key string would still
    // compile everywhere, but fails here.
    EXPECT_EQ(rotate.GetName(), "$$GUI_EFFECT_ROTATE$$");
    EXPECT_EQ(Proc::Property2SettingsTranspose(Child(rotate, Proc::SettingsEffectTranspose::CLASS_ID)).rotation, 0);
    EXPECT_EQ(Proc::Property2SettingsFlip(Child(rotate, Proc::SettingsEffectFlip::CLASS_ID)), Proc::SettingsEffectFlip());

    const Core::Property mark = IEffectItem::Create(GUI_EFFECT_WATERMARK)->GetSettings();
    EXPECT_EQ(Child(mark, "$$WATERMARK_IMAGE_PATH$$").GetString(), "");
    EXPECT_TRUE(Child(mark, "$$WATERMARK_KEEP_ASPECT_RATIO$$").GetBool());
    EXPECT_EQ(Child(mark, "$$WATERMARK_TRANSPARENCY$$").GetInt64(), 0);
    EXPECT_EQ(Child(mark, "$$WORK_RECT_WIDTH$$").GetInt64(), 640);
    EXPECT_EQ(Child(mark, "$$WORK_RECT_HEIGHT$$").GetInt64(), 480);
    EXPECT_EQ(Child(mark, Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO).GetDouble(), 1.0);
    // Absent keys, not zeros, are how a watermark says that it has no frame.
    EXPECT_FALSE(mark.ChildExists("$$SELECTION_FRAME_X$$")) << "no frame yet";

    const Core::Property crop = IEffectItem::Create(GUI_EFFECT_CROP)->GetSettings();
    // The default crop is the whole picture: 640x480 around the centre (0.5, 0.5), which is why
    // the relative width below is 640 / 640 = 1.
    EXPECT_EQ(Child(crop, "frameWidth").GetInt64(), 640);
    EXPECT_EQ(Child(crop, "frameHeight").GetInt64(), 480);
    EXPECT_EQ(Child(crop, "frameCenterX").GetDouble(), 0.5);
    EXPECT_EQ(Child(crop, "frameCenterY").GetDouble(), 0.5);
    EXPECT_TRUE(Child(crop, "$$WATERMARK_KEEP_ASPECT_RATIO$$").GetBool());
    EXPECT_DOUBLE_EQ(Child(crop, "$$WORK_RECT_ASPECT_RATIO$$").GetDouble(), 640.0 / 480);
    EXPECT_EQ(Child(crop, "aspectRatioMode").GetInt64(), 3);
    EXPECT_EQ(Child(crop, "$$SELECTION_FRAME_WIDTH$$").GetDouble(), 1.0);

    const Core::Property audio = IEffectItem::Create(GUI_EFFECT_ADJUST_AUDIO)->GetSettings();
    // Audio values lie two levels down: the effect's tree holds one child for each filter, named
    // by its class id, and that child holds the values.
    EXPECT_EQ(Child(Child(audio, Proc::IFilterAudioVolume::CLASS_ID), Proc::IFilterAudioVolume::VOLUME_VALUE).GetInt64(), 100);
    EXPECT_FALSE(Child(Child(audio, Proc::IFilterAudioVolume::CLASS_ID), Proc::IFilterAudioVolume::NORMALIZE_MODE).GetBool());
    EXPECT_EQ(Child(Child(audio, Proc::SettingsAudioNoiseGate::CLASS_ID), "threshold").GetDouble(), -30.0);
    EXPECT_FALSE(Child(Child(audio, Proc::SettingsAudioNoiseGate::CLASS_ID), "noiseGateEnabled").GetBool());

    const Core::Property colours = IEffectItem::Create(GUI_EFFECT_ADJUST_COLORS)->GetSettings();
    for (const char* flag : {"ADJUST_VIDEO_MAGIC_ENCHANCE", "ADJUST_VIDEO_AUTO_CONTRAST", "ADJUST_VIDEO_WHITE_BALANCE"})
        EXPECT_FALSE(Child(Child(colours, Proc::IEffectMagicEnhance::CLASS_ID), flag).GetBool());
    EXPECT_FALSE(Child(Child(colours, Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID), "DENOISE_ENABLED").GetBool());

    // Trim and subtitles trees are their records, named by the records' class ids.
    EXPECT_EQ(IEffectItem::Create(GUI_EFFECT_TRIM)->GetSettings(), Proc::Settings2Property(Proc::SettingsFilterCutController()));
    EXPECT_EQ(IEffectItem::Create(GUI_EFFECT_SUBTITLES)->GetSettings().GetName(), Proc::SettingsSubtitleDrawer::CLASS_ID);
    EXPECT_EQ(IEffectItem::Create(GUI_EFFECT_STABILIZER)->GetSettings().GetName(), "$$GUI_EFFECT_STABILIZER$$");
}

TEST(EffectTree, FullTreesReadBackIntoAnEqualItem)
{
    // Italic is set beside family and size so that the style, too, has to survive the way through
    // a string.
    QFont font("DejaVu Sans", 21);
    font.setItalic(true);
    const struct {
        std::string id;
        // Must leave the item different from a fresh one, or the comparison after the round trip
        // would prove nothing.
        std::function<void(IEffectItem&)> change;
    } cases[] = {
        {GUI_EFFECT_ROTATE,
         [](IEffectItem& i) {
             As<EffectItemRotate>(i).transposeSettings.rotation = 3;
             As<EffectItemRotate>(i).flipSettings.vertical = true;
         }},
        {GUI_EFFECT_STABILIZER, [](IEffectItem& i) { As<EffectItemStabilizer>(i).stabilizerSettings.smoothing = 40; }},
        {GUI_EFFECT_ADJUST_COLORS,
         [](IEffectItem& i) {
             auto& a = As<EffectItemAdjust>(i);
             a.enhanceSettings.brightness = 12;
             a.enhanceSettings.hue = 181;
             a.magicEnhance = a.whiteBalance = true;
             // Carries the flags set above into the colour record. Without this call the item's
             // flags and its record would disagree.
             a.UpdateAutoSettings();
             a.denoiseSettings.lumaSpatial = 2;
             a.denoiseEnabled = true;
         }},
        {GUI_EFFECT_ADJUST_AUDIO,
         [](IEffectItem& i) {
             auto& a = As<EffectItemAdjustAudio>(i);
             a.volume = 175;
             a.normalize = true;
             a.noiseThreshold = -45.5;
             a.noiseGateEnabled = true;
         }},
        {GUI_EFFECT_CROP, [](IEffectItem& i) { As<EffectItemCrop>(i).SetCutSize(10, 20, 30, 40); }},
        {GUI_EFFECT_WATERMARK,
         [](IEffectItem& i) {
             auto& w = As<EffectItemWatermark>(i);
             w.SetFilePath("/pictures/logo.png");
             // Both sides must be above zero, or GetSettings would write no frame and the copy
             // could not get it.
             w.frameRect = QRectF(0.6, 0.05, 0.3, 0.2);
             w.transparency = 90;
             w.keepAspectRatio = false;
             w.frameAspectRatio = 1.5;
         }},
        {GUI_EFFECT_CAPTIONS,
         [&](IEffectItem& i) {
             // Captions are changed through a tree and not through fields, so this case runs
             // UpdateSettings twice: here and for the copy.
             Core::Property p(GUI_EFFECT_CAPTIONS);
             // Umlauts, a comma and quotes, the characters most easily lost or taken for syntax in
             // a text format.
             p.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Grüße, \"world\""));
             p.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(font));
             // Alpha 155 and the transparency of 100 below add up to 255, so colours and
             // transparency describe the same opacity.
             p.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(QColor(10, 200, 30, 155)));
             p.SetChildT(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, Util::SerializeToString(QColor(0, 0, 0, 155)));
             p.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, 100LL);
             p.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, 0.1);
             p.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, 0.8);
             p.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, 0.8);
             p.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, 0.1);
             i.UpdateSettings(p);
         }},
        {GUI_EFFECT_TRIM,
         [](IEffectItem& i) {
             As<EffectItemTrim>(i).cutSettings.AddInterval(2000000, 4000000, Proc::AV_TIME_NONE, true);
         }},
        {GUI_EFFECT_SUBTITLES,
         [](IEffectItem& i) {
             auto& d = As<EffectItemSubtitles>(i).drawerSettings;
             d.verticalPosition = 40;
             // Negative, so that the sign has to survive as well.
             d.timeShift = -2500000;
             d.horizontalAlignment = 2;
             d.verticalAlignment = 2;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const IEffectItem::SP item = IEffectItem::Create(c.id);
        c.change(*item);
        const IEffectItem::SP copy = IEffectItem::Create(c.id);
        // Guards the check below: if the change had no effect, the copy would be equal without
        // reading anything. An ASSERT ends the whole test here, with the cases that follow.
        ASSERT_FALSE(*copy == *item);
        // The copy must be fresh. A rotation in a tree is added to the one the item has, so 0 + 3
        // gives the wanted 3, while an item already turned would end up elsewhere.
        copy->UpdateSettings(item->GetSettings());
        EXPECT_TRUE(*copy == *item);
        // Also compares what both items write, which would show a value that the items' own
        // comparison passes over.
        EXPECT_EQ(copy->GetSettings(), item->GetSettings());
    }
}

TEST(EffectTree, RotationInATreeIsAStep)
{
    Core::Property turn(GUI_EFFECT_ROTATE);
    turn.SetChild(Proc::Settings2Property(Proc::SettingsEffectTranspose(3)));
    EffectItemRotate item;
    EXPECT_TRUE(item.UpdateSettings(turn));
    EXPECT_EQ(item.transposeSettings.rotation, 3);
    // The same tree a second time adds another three quarter turns: 3 + 3 = 6, and 6 mod 4 = 2.
    // Sending a rotation tree twice is therefore not harmless.
    item.UpdateSettings(turn);
    EXPECT_EQ(item.transposeSettings.rotation, 2) << "six quarter turns in all";
    Proc::SettingsEffectFlip flip;
    flip.horizontal = true;
    // Holds no transposition child at all, which is different from one with rotation 0 only in
    // that nothing is read for it.
    Core::Property flipOnly(GUI_EFFECT_ROTATE);
    flipOnly.SetChild(Proc::Settings2Property(flip));
    item.UpdateSettings(flipOnly);
    EXPECT_EQ(item.transposeSettings.rotation, 2) << "a flip leaves the rotation";
    EXPECT_TRUE(item.flipSettings.horizontal);
    // The tree made from the stored effects (no name, the stored transposition and flip) read
    // into a fresh item gives the stored angle.
    Core::Property stored{std::string()};
    stored.SetChild(Proc::Settings2Property(Proc::SettingsEffectTranspose(1)));
    EffectItemRotate fresh;
    // Works because the item starts at 0, so the step of 1 is also the angle. The tree's empty
    // name is accepted.
    fresh.UpdateSettings(stored);
    EXPECT_EQ(fresh.transposeSettings.rotation, 1);
    EXPECT_FALSE(fresh.flipSettings.horizontal);
}

TEST(EffectTree, PartialTreesChangeOnlyWhatTheyHold)
{
    // Audio: the gate alone, then the volume alone.
    EffectItemAdjustAudio audio;
    // Values away from the defaults of 100 and false, so that a reset by the gate's tree would be
    // seen.
    audio.volume = 130;
    audio.normalize = true;
    Core::Property gate(GUI_EFFECT_ADJUST_AUDIO);
    Core::Property g(Proc::SettingsAudioNoiseGate::CLASS_ID);
    g.SetChildT("threshold", -20.0);
    g.SetChildT("noiseGateEnabled", true);
    gate.SetChild(g);
    EXPECT_TRUE(audio.UpdateSettings(gate));
    // All four values are compared at once, the untouched ones as well as the new.
    EXPECT_EQ(std::make_tuple(audio.volume, audio.normalize, audio.noiseThreshold, audio.noiseGateEnabled),
              std::make_tuple(130, true, -20.0, true));
    Core::Property volume(GUI_EFFECT_ADJUST_AUDIO);
    Core::Property v(Proc::IFilterAudioVolume::CLASS_ID);
    v.SetChildT(Proc::IFilterAudioVolume::VOLUME_VALUE, 80LL);
    v.SetChildT(Proc::IFilterAudioVolume::NORMALIZE_MODE, false);
    volume.SetChild(v);
    audio.UpdateSettings(volume);
    EXPECT_EQ(std::make_tuple(audio.volume, audio.normalize, audio.noiseThreshold, audio.noiseGateEnabled),
              std::make_tuple(80, false, -20.0, true));
    // The stored filters: the volume filter's own settings, and a gate in the audio effect list.
    EffectItemAdjustAudio stored;
    // Here the filter's settings are the root of the tree, not a child under the effect's name;
    // the item has to accept both shapes.
    Core::Property filter = v;
    // Replaces the 80 copied from v, so the result cannot be confused with that of the earlier
    // tree.
    filter.SetChildT(Proc::IFilterAudioVolume::VOLUME_VALUE, 60LL);
    stored.UpdateSettings(filter);
    EXPECT_EQ(stored.volume, 60);
    Proc::SettingsAudioNoiseGate record;
    record.threshold = -33;
    // Only the threshold is set on the record, yet the gate comes out enabled: a gate found among
    // the stored effects counts as switched on.
    stored.UpdateSettings(Proc::IFilterApplyEffectsAudio::SettingsEffects2FilterSettings({Proc::Settings2Property(record)}));
    EXPECT_EQ(std::make_tuple(stored.noiseThreshold, stored.noiseGateEnabled), std::make_tuple(-33.0, true));

    // Colours: the denoise child alone leaves the colour record and its flags.
    EffectItemAdjust colours;
    colours.enhanceSettings.contrast = 40;
    colours.autoContrast = true;
    // Needed before the tree is read, as the check of the record's autoContrast below expects the
    // flag to have reached the record.
    colours.UpdateAutoSettings();
    Core::Property denoise(GUI_EFFECT_ADJUST_COLORS);
    Proc::SettingsEffectDenoiseChromaLuma d;
    d.lumaSpatial = 3;
    d.chromaSpatial = 2.25;
    Core::Property dp = Proc::Settings2Property(d);
    // The switch is not a field of the record, so it is added to the record's tree by hand, next
    // to the values of the filter.
    dp.SetChildT("DENOISE_ENABLED", true);
    denoise.SetChild(dp);
    EXPECT_TRUE(colours.UpdateSettings(denoise));
    EXPECT_EQ(colours.enhanceSettings.contrast, 40);
    EXPECT_EQ(colours.enhanceSettings.autoContrast, 1);
    EXPECT_TRUE(colours.autoContrast);
    EXPECT_EQ(colours.denoiseSettings, d);
    EXPECT_TRUE(colours.denoiseEnabled);

    // Crop: a lone frame width changes nothing but the first-use flag.
    EffectItemCrop crop;
    Core::Property width(GUI_EFFECT_CROP);
    width.SetChildT("frameWidth", 100LL);
    // False means that no setting was changed. The call still has an effect, as it clears the
    // first-use flag.
    EXPECT_FALSE(crop.UpdateSettings(width));
    EXPECT_EQ(crop.frameWidth, 640);
    EXPECT_FALSE(crop.needsInitialization);
    // The stored resize effect's margins.
    EffectItemCrop margins;
    Core::Property resize(Proc::IResize::CLASS_ID);
    resize.SetChildT(Proc::IResize::CROP_LEFT, 10LL);
    resize.SetChildT(Proc::IResize::CROP_TOP, 20LL);
    resize.SetChildT(Proc::IResize::CROP_RIGHT, 30LL);
    resize.SetChildT(Proc::IResize::CROP_BOTTOM, 40LL);
    EXPECT_TRUE(margins.UpdateSettings(resize));
    // The margins are taken off the default 640x480: 640 - 10 - 30 = 600 and 480 - 20 - 40 = 420.
    EXPECT_EQ(std::make_pair(margins.frameWidth, margins.frameHeight), std::make_pair(600, 420));
    // The centre is the left margin plus half the new width, 10 + 300 = 310, as a fraction of 640.
    // Vertically it is 20 + 210 = 230 of 480. Unequal margins move it away from 0.5.
    EXPECT_DOUBLE_EQ(margins.frameCenterX, 310.0 / 640);
    EXPECT_DOUBLE_EQ(margins.frameCenterY, 230.0 / 480);
    // The page's tree: size, mode and keep flag together, around the present centre.
    Core::Property page(GUI_EFFECT_CROP);
    page.SetChildT("frameWidth", 320LL);
    page.SetChildT("frameHeight", 180LL);
    page.SetChildT("aspectRatioMode", 0LL);
    page.SetChildT("$$WATERMARK_KEEP_ASPECT_RATIO$$", true);
    EffectItemCrop paged;
    EXPECT_TRUE(paged.UpdateSettings(page));
    // The size is 320 / 640 = 0.5 by 180 / 480 = 0.375. Half of each is taken off the centre of
    // 0.5, which gives 0.25 and 0.3125 for the corner.
    EXPECT_EQ(paged.frameRect, QRectF(0.25, 0.5 - 0.1875, 0.5, 0.375));

    // Trim and subtitles refuse trees named by their effect ids.
    EffectItemTrim trim;
    // The item's own valid tree with only the name changed, so the refusal can come from nothing
    // but the name.
    Core::Property named = trim.GetSettings();
    named.SetName(GUI_EFFECT_TRIM);
    EXPECT_FALSE(trim.UpdateSettings(named));
    EffectItemSubtitles subtitles;
    Core::Property drawer = subtitles.GetSettings();
    drawer.SetName(GUI_EFFECT_SUBTITLES);
    EXPECT_FALSE(subtitles.UpdateSettings(drawer));

    // Stabiliser: the stored effect itself; either way the item is on.
    EffectItemStabilizer stabilizer;
    stabilizer.ResetEffect();
    Proc::SettingsEffectStabilizer s;
    s.accuracy = 9;
    // The record's tree is passed as the root, without the effect's tree around it. It carries no
    // on/off value set here; being read is what turns the item on.
    EXPECT_TRUE(stabilizer.UpdateSettings(Proc::Settings2Property(s)));
    EXPECT_EQ(stabilizer.stabilizerSettings, s);
    EXPECT_TRUE(stabilizer.enabled);
}

TEST(EffectTree, TheWatermarkTakesATreeOnlyWhenItChangesSomething)
{
    EffectItemWatermark mark;
    // Only the height is zero, which is enough to leave out all four frame keys.
    mark.frameRect = QRectF(0.1, 0.1, 0.2, 0);
    EXPECT_FALSE(mark.GetSettings().ChildExists("$$SELECTION_FRAME_X$$")) << "no frame of zero height";
    mark.frameRect = QRectF(0.1, 0.1, 0.2, 0.1);
    const Core::Property own = mark.GetSettings();
    for (const char* key : {"$$SELECTION_FRAME_X$$", "$$SELECTION_FRAME_Y$$", "$$SELECTION_FRAME_WIDTH$$", "$$SELECTION_FRAME_HEIGHT$$"})
        EXPECT_TRUE(own.ChildExists(key)) << key;
    // An item's own tree brings nothing new, so the answer is false. Callers can use the result to
    // tell a real change from an echo.
    EXPECT_FALSE(mark.UpdateSettings(own));
    Core::Property wider = own;
    wider.SetChildT("$$WORK_RECT_WIDTH$$", 1280LL);
    wider.SetChildT("$$WORK_RECT_HEIGHT$$", 720LL);
    // A false result does not mean that the item is untouched: the size is taken over silently.
    EXPECT_FALSE(mark.UpdateSettings(wider)) << "a work rect alone changes nothing";
    EXPECT_EQ(std::make_pair(mark.workRectWidth, mark.workRectHeight), std::make_pair(1280, 720)) << "yet it is stored";
    // Like the settings page's tree, it has no frame keys, and missing keys must not clear a frame
    // placed earlier.
    Core::Property page(GUI_EFFECT_WATERMARK);
    page.SetChildT("$$WATERMARK_IMAGE_PATH$$", std::string("/pictures/logo.png"));
    page.SetChildT("$$WATERMARK_KEEP_ASPECT_RATIO$$", true);
    page.SetChildT("$$WATERMARK_TRANSPARENCY$$", 40LL);
    // True because of the path and the transparency; keep-aspect is sent with the value it already
    // has.
    EXPECT_TRUE(mark.UpdateSettings(page));
    EXPECT_EQ(mark.imagePath, "/pictures/logo.png");
    EXPECT_EQ(mark.transparency, 40);
    EXPECT_EQ(mark.frameRect, QRectF(0.1, 0.1, 0.2, 0.1)) << "the frame stays";
}
