// An effect item turned into entries of an item's effect lists: lists in, lists out.
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "Effect/EffectItemWatermark.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;
using EffectList = ClientAPI::EffectList;
using Apply = Proc::IFilterApplyEffectsVideo;
using ApplyAudio = Proc::IFilterApplyEffectsAudio;
using Mixer = Proc::IFilterVideoMixer;

namespace {

// The names of an applier's inner entries, in order; empty when the list holds no applier.
template <class Applier = Apply>
std::vector<std::string> Inner(const EffectList& list)
{
    std::vector<std::string> names;
    // An effect list holds the inner effects packed into one applier entry, which is unpacked
    // here. A missing applier and one without inner entries both give an empty result, so tests
    // that expect the applier to go check the list itself too.
    if (const auto applier = ClientAPI::FindEffectInList(list, Applier::CLASS_ID))
        for (const Core::Property& e : Applier::FilterSettings2SettingsEffects(*applier))
            names.push_back(e.GetName());
    return names;
}

// Like Inner, but with the whole entries, for tests that read their values. The result is a fresh
// vector, so a reference into it needs the vector to be kept in a variable, unless it is used
// within the same expression.
template <class Applier = Apply>
std::vector<Core::Property> InnerEntries(const EffectList& list)
{
    const auto applier = ClientAPI::FindEffectInList(list, Applier::CLASS_ID);
    return applier ? Applier::FilterSettings2SettingsEffects(*applier) : std::vector<Core::Property>();
}

// Packs the inner effects into one applier and puts it after the entries of before, which is
// copied and stays unchanged.
EffectList WithApplier(const std::vector<Core::Property>& inner, const EffectList& before = {})
{
    EffectList list = before;
    list.push_back(Apply::SettingsEffects2FilterSettings(inner));
    return list;
}

// Builds a mixer entry as it would stand in a list after an earlier edit. The child named by kind
// is what tells a watermark from captions; the frame, its aspect ratio and the image path lie in
// the combining settings of the merged stream.
Core::Property Overlay(const std::string& kind, double x, double y, double w, double h, double ratio)
{
    Core::Property mixer(Mixer::CLASS_ID);
    mixer.SetChildT(kind, true);
    Core::Property combining = Proc::IFilterWatermark::MakeCombiningSettings(x, y, w, h, 255);
    combining.SetChildT(Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO, ratio);
    combining.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, std::string(kind == Proc::IFilterWatermark::IS_WATERMARK ? "/old.png" : ""));
    // The index 3 differs from the 0 that a new watermark gets, so a test can see whether a
    // rebuilt entry kept it.
    Proc::MetaGraph::AddSlaveStreamIndex(mixer, combining, 3);
    return mixer;
}

// Walks from the mixer to its first merged stream and on to that stream's settings. The result
// refers into the mixer, which has to outlive it.
const Core::Property& CombiningOf(const Core::Property& mixer)
{
    return mixer.GetChild(Proc::MetaGraph::MERGE_WITH).GetChild(0).GetChild(Proc::MetaGraph::MERGE_SETTINGS);
}

double Value(const Core::Property& mixer, const std::string& key)
{
    return CombiningOf(mixer).GetChild(key).GetDouble();
}

// Makes an item with the given rotation, where 0 means no turn, and optionally a horizontal flip.
IEffectItem::SP Rotate(int rotation, bool horizontal = false)
{
    IEffectItem::SP item(new EffectItemRotate(rotation));
    dynamic_cast<EffectItemRotate&>(*item).flipSettings.horizontal = horizontal;
    return item;
}

// Shared by the tests and const: what an insertion changes is the list passed to it, so no test
// depends on another.
const EffectController controller;

} // namespace

TEST(EffectFilterLists, RotationAndFlipEditTheAppliersLastEntries)
{
    const Core::Property t1 = Proc::Settings2Property(Proc::SettingsEffectTranspose(1));
    const Core::Property t2 = Proc::Settings2Property(Proc::SettingsEffectTranspose(2));
    // Stands for an entry the rotation code doesn't know; it must keep its place between the two
    // turns.
    const Core::Property other("SomeoneElse", 1LL);
    const struct {
        const char* name;
        EffectList before;
        IEffectItem::SP item;
        std::vector<std::string> inner;  // expected inner names
        // Read from the last transpose entry. For the list 1, other, 1 and an item with rotation 3
        // the inner entries become 1, other, 3, so the value here is 3 while the first entry keeps
        // its 1.
        int lastRotation;                // of the last transpose entry, -1 none
    } cases[] = {
        {"a first turn is appended", {}, Rotate(1), {Proc::SettingsEffectTranspose::CLASS_ID}, 1},
        {"turned back to 0: the entry and the empty applier go", WithApplier({t1}), Rotate(0), {}, -1},
        {"only the later of two entries is replaced", WithApplier({t1, other, t1}), Rotate(3),
         {Proc::SettingsEffectTranspose::CLASS_ID, "SomeoneElse", Proc::SettingsEffectTranspose::CLASS_ID}, 3},
        {"a flip joins the turn", WithApplier({t2}), Rotate(2, true),
         {Proc::SettingsEffectTranspose::CLASS_ID, Proc::SettingsEffectFlip::CLASS_ID}, 2},
        {"an item of another class changes nothing", WithApplier({t1}), IEffectItem::Create(GUI_EFFECT_CROP),
         {Proc::SettingsEffectTranspose::CLASS_ID}, 1},
        {"no item changes nothing", WithApplier({t1}), nullptr, {Proc::SettingsEffectTranspose::CLASS_ID}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectList list = c.before;
        // The last case passes a null item and the one before it an item of another class; both
        // must leave the list as it is.
        controller.InsertRotationSettings(list, c.item, false);
        EXPECT_EQ(Inner(list), c.inner);
        const auto inner = InnerEntries(list);
        // Gives the index of the last match, or a negative number when there is none, which is
        // mapped to -1 before the vector is indexed.
        const int last = EffectController::FindEffectInApplyer(inner, Proc::SettingsEffectTranspose::CLASS_ID);
        EXPECT_EQ(last < 0 ? -1 : Proc::Property2SettingsTranspose(inner[size_t(last)]).rotation, c.lastRotation);
        // An index above 0 means that entries stand before the edited one, as in the case with two
        // turns, where it is 2. The first of them must still hold rotation 1.
        if (last > 0) {
            EXPECT_EQ(Proc::Property2SettingsTranspose(inner[0]).rotation, 1) << "the earlier entry is never touched";
        }
    }
}

// An overlay's frame is stored relative to the picture, so it has to change when width and height
// swap. That happens when the old and the new rotation differ by an odd number of quarter turns: 0
// to 1, 1 to 2 and 3 to 0 do, while 1 to 3 and 0 to 2 are half turns and leave the frames alone.
TEST(EffectFilterLists, AQuarterTurnTurnsTheOverlaysOnce)
{
    const struct {
        int from, to;
        bool turned;
    } cases[] = {{0, 1, true}, {1, 2, true}, {1, 3, false}, {0, 2, false}, {3, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        EffectList list;
        // A rotation of 0 is stored as no entry, so the list then starts without an applier.
        if (c.from)
            list = WithApplier({Proc::Settings2Property(Proc::SettingsEffectTranspose(c.from))});
        list.push_back(Overlay(Proc::IFilterWatermark::IS_WATERMARK, 0.2, 0.1, 0.3, 0.4, 2.0));
        list.push_back(Overlay(Proc::IFilterWatermark::IS_CAPTIONS, 0.2, 0.1, 0.3, 0.4, 2.0));
        // The last argument asks for the overlays to be adapted along with the rotation; the test
        // above passes false.
        controller.InsertRotationSettings(list, Rotate(c.to), true);
        for (const Core::Property& e : list) {
            // Skips the applier, which has no merged stream to read a frame from.
            if (e.GetName() != Mixer::CLASS_ID)
                continue;
            // With the aspect ratio 2.0 the width doubles from 0.3 to 0.6, x, y and height are
            // halved, and the ratio turns into 1 / 2.0 = 0.5. Going from 1 to 2 gives the same
            // numbers as going from 0 to 1, so just the step between the two rotations counts, not
            // the whole angle.
            EXPECT_DOUBLE_EQ(Value(e, Mixer::SLAVE_RELATIVE_X), c.turned ? 0.1 : 0.2);
            EXPECT_DOUBLE_EQ(Value(e, Mixer::SLAVE_RELATIVE_Y), c.turned ? 0.05 : 0.1);
            EXPECT_DOUBLE_EQ(Value(e, Mixer::SLAVE_RELATIVE_WIDTH), c.turned ? 0.6 : 0.3);
            EXPECT_DOUBLE_EQ(Value(e, Mixer::SLAVE_RELATIVE_HEIGHT), c.turned ? 0.2 : 0.4);
            EXPECT_DOUBLE_EQ(Value(e, Proc::IFilterWatermark::FRAME_RECT_ASPECT_RATIO), c.turned ? 0.5 : 2.0);
        }
    }
}

TEST(EffectFilterLists, TheWatermarkEntryIsRebuiltAtTheEnd)
{
    // Makes a watermark item that differs between the cases in its image path alone; frame and
    // transparency are fixed and checked at the end of the loop.
    const auto mark = [](const std::string& path) {
        IEffectItem::SP item(new EffectItemWatermark());
        auto& w = dynamic_cast<EffectItemWatermark&>(*item);
        w.imagePath = path;
        w.frameRect = QRectF(0.7, 0.05, 0.25, 0.2);
        w.transparency = 55;
        return item;
    };
    const Core::Property captions = Overlay(Proc::IFilterWatermark::IS_CAPTIONS, 0.1, 0.8, 0.8, 0.1, 8.0);
    const Core::Property old = Overlay(Proc::IFilterWatermark::IS_WATERMARK, 0.1, 0.1, 0.2, 0.2, 1.0);
    const Core::Property other("SomeFilter", 1LL);
    const struct {
        const char* name;
        EffectList before;
        std::string path;
        bool removeOnly;
        // Tells whether the image has changed, not whether the list has. With the same image the
        // entry is rebuilt and moved to the end, yet the result is false, and it is false for
        // remove only as well, although the old entry goes.
        bool result;
        std::vector<std::string> names;  // of the list after, with "W" for a watermark, "C" for captions
    } cases[] = {
        {"a new image", {other, captions}, "/new.png", false, true, {"SomeFilter", "C", "W"}},
        {"another image in place of the old", {old, other, captions}, "/new.png", false, true, {"SomeFilter", "C", "W"}},
        {"the same image: rebuilt at the end, no change", {old, other}, "/old.png", false, false, {"SomeFilter", "W"}},
        {"no image: the old one goes and the captions stay", {old, captions}, "", false, true, {"C"}},
        {"no image and none before", {captions}, "", false, false, {"C"}},
        {"remove only", {old, captions}, "/new.png", true, false, {"C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectList list = c.before;
        EXPECT_EQ(controller.InsertWatermarkSettings(list, mark(c.path), c.removeOnly), c.result);
        // Shortens the list to one name per entry, so that order and kind can be compared at once.
        // A mixer without the watermark flag counts as captions.
        std::vector<std::string> names;
        for (const Core::Property& e : list)
            names.push_back(e.GetName() != Mixer::CLASS_ID ? e.GetName()
                                                            : e.ChildExists(Proc::IFilterWatermark::IS_WATERMARK) ? "W" : "C");
        EXPECT_EQ(names, c.names);
        // Runs for the cases that end with a watermark; in the others the new settings have no
        // entry to be read from.
        if (!names.empty() && names.back() == "W") {
            const Core::Property& w = list.back();
            // The old watermark's index 3 is carried over to the rebuilt entry, and a new one gets
            // 0. Looking at the first entry is enough to tell these apart because the cases with
            // an old watermark put it first.
            EXPECT_EQ(w.GetChild(Proc::MetaGraph::MERGE_WITH).GetChild(0).GetChild(Proc::MetaGraph::MERGE_WITH).GetInt64(),
                      c.before.front().GetName() == Mixer::CLASS_ID ? 3 : 0)
                << "the merged stream's index is kept";
            // The item holds transparency and the entry holds opacity: 255 - 55 = 200.
            EXPECT_EQ(CombiningOf(w).GetChild(Proc::IBlend::BLENDING_ALPHA).GetInt64(), 200);
            EXPECT_DOUBLE_EQ(Value(w, Mixer::SLAVE_RELATIVE_X), 0.7);
            EXPECT_EQ(CombiningOf(w).GetChild(GUI_EFFECT_WATERMARK_IMAGE_PATH).GetString(), c.path);
        }
    }
}

TEST(EffectFilterLists, ColoursDenoiseAndStabiliserFollowTheirFlags)
{
    // Starts from a neutral item and lets the callback change it, so each call below names just
    // the fields that matter to it.
    const auto adjust = [](std::function<void(EffectItemAdjust&)> f) {
        IEffectItem::SP item(new EffectItemAdjust());
        f(dynamic_cast<EffectItemAdjust&>(*item));
        return item;
    };
    const std::string colour = Proc::IEffectMagicEnhance::CLASS_ID;
    const std::string denoise = Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID;
    EffectList list;
    controller.InsertAdjustSettings(list, adjust([](auto&) {}));
    EXPECT_TRUE(list.empty()) << "a neutral item adds nothing";
    // The first real change creates the applier as well as the colour entry in it.
    controller.InsertAdjustSettings(list, adjust([](auto& a) { a.enhanceSettings.brightness = 20; }));
    EXPECT_EQ(Inner(list), std::vector<std::string>{colour});
    EXPECT_EQ(InnerEntries(list)[0].GetChild("brightness").GetInt64(), 20);
    // The whole item counts: a denoise alone writes neutral colours.
    const IEffectItem::SP denoised = adjust([](auto& a) {
        a.denoiseEnabled = true;
        a.denoiseSettings.lumaSpatial = 4;
    });
    // Colours and denoise are written by separate calls that both get the same item. The colour
    // entry is rewritten from this item, so the brightness of 20 set before falls back to 0, but
    // the entry stays because the item as a whole isn't neutral.
    controller.InsertAdjustSettings(list, denoised);
    controller.InsertDenoiseSettings(list, denoised);
    EXPECT_EQ(Inner(list), (std::vector<std::string>{colour, denoise}));
    EXPECT_EQ(InnerEntries(list)[0].GetChild("brightness").GetInt64(), 0);
    EXPECT_EQ(InnerEntries(list)[1].GetChild("lumaSpatial").GetDouble(), 4.0);
    const IEffectItem::SP neutral = adjust([](auto&) {});
    // Each call removes its own entry, so both are needed before the applier is empty and can go.
    controller.InsertAdjustSettings(list, neutral);
    controller.InsertDenoiseSettings(list, neutral);
    EXPECT_TRUE(list.empty()) << "both entries go, and the empty applier with them";

    // A stabiliser fresh from the factory counts as switched on, so it is inserted without further
    // settings; ResetEffect switches it off, and the next insertion removes the entry.
    IEffectItem::SP stabilizer = IEffectItem::Create(GUI_EFFECT_STABILIZER);
    controller.InsertStabilizerSettings(list, stabilizer);
    EXPECT_EQ(Inner(list), std::vector<std::string>{Proc::SettingsEffectStabilizer::CLASS_ID});
    stabilizer->ResetEffect();  // off
    controller.InsertStabilizerSettings(list, stabilizer);
    EXPECT_TRUE(list.empty());
}

TEST(EffectFilterLists, VolumeAndNoiseGate)
{
    // A volume of 100 with normalising and the gate off is the neutral state. The default
    // threshold of -30 serves the cases where its value doesn't matter.
    const auto audio = [](int volume, bool normalize, bool gate, double threshold = -30) {
        IEffectItem::SP item(new EffectItemAdjustAudio());
        auto& a = dynamic_cast<EffectItemAdjustAudio&>(*item);
        a.volume = volume;
        a.normalize = normalize;
        a.noiseGateEnabled = gate;
        a.noiseThreshold = threshold;
        return item;
    };
    using Volume = Proc::IFilterAudioVolume;
    // The foreign entry shows that the volume is added behind what is there, and that removing it
    // leaves the rest of the list alone.
    EffectList list{Core::Property("Other", 1LL)};
    controller.InsertAdjustAudioSettings(list, audio(100, false, false));
    EXPECT_EQ(list.size(), 1u) << "neutral adds nothing";
    // Normalising alone is enough to create the entry, even at an unchanged volume of 100.
    controller.InsertAdjustAudioSettings(list, audio(100, true, false));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].GetName(), Volume::CLASS_ID) << "appended at the end";
    EXPECT_TRUE(list[1].GetChild(Volume::NORMALIZE_MODE).GetBool());
    // The existing entry is updated where it stands, so the volume is read from position 1 again.
    controller.InsertAdjustAudioSettings(list, audio(150, false, false));
    EXPECT_EQ(list[1].GetChild(Volume::VOLUME_VALUE).GetInt64(), 150);
    controller.InsertAdjustAudioSettings(list, audio(100, false, false));
    EXPECT_EQ(list.size(), 1u) << "back to neutral: the entry goes";

    // The gate comes first in an applier that holds other effects.
    EffectList sound{ApplyAudio::SettingsEffects2FilterSettings({Core::Property("Echo", 1LL)})};
    // The applier already holds an echo, so this shows that the gate is put before it and not
    // appended.
    controller.InsertNoiseGateSettings(sound, audio(100, false, true, -40));
    EXPECT_EQ(Inner<ApplyAudio>(sound), (std::vector<std::string>{Proc::SettingsAudioNoiseGate::CLASS_ID, "Echo"}));
    EXPECT_EQ(InnerEntries<ApplyAudio>(sound)[0].GetChild("threshold").GetDouble(), -40.0);
    // Switched off at another threshold than -30 dB: the gate goes all the same.
    controller.InsertNoiseGateSettings(sound, audio(100, false, false, -40));
    EXPECT_EQ(Inner<ApplyAudio>(sound), std::vector<std::string>{"Echo"});
    EffectList gateOnly;
    // Starting from an empty list, the gate creates the applier itself. Once it is switched off
    // nothing is left inside, unlike above, where the echo keeps the applier in place.
    controller.InsertNoiseGateSettings(gateOnly, audio(100, false, true));
    controller.InsertNoiseGateSettings(gateOnly, audio(100, false, false));
    EXPECT_TRUE(gateOnly.empty()) << "the empty applier goes";
}

TEST(EffectFilterLists, CropMarginsAndTheOverlayRescale)
{
    const auto crop = [](int l, int t, int r, int b) {
        IEffectItem::SP item(new EffectItemCrop());
        dynamic_cast<EffectItemCrop&>(*item).SetCutSize(l, t, r, b);
        return item;
    };
    using Resize = Proc::IResize;
    // Reads the four margins as left, top, right, bottom. The list must contain a crop: the index
    // isn't checked, and a negative one turned into size_t would point far outside the vector. The
    // entries are kept in a local variable because e refers into them.
    const auto margins = [](const EffectList& list) {
        const auto inner = InnerEntries(list);
        const Core::Property& e = inner[size_t(EffectController::FindEffectInApplyer(inner, Resize::CLASS_ID))];
        return std::make_tuple(e.GetChild(Resize::CROP_LEFT).GetInt64(), e.GetChild(Resize::CROP_TOP).GetInt64(),
                               e.GetChild(Resize::CROP_RIGHT).GetInt64(), e.GetChild(Resize::CROP_BOTTOM).GetInt64());
    };
    // The turn is already there, so the crop's place before it can be checked.
    EffectList list = WithApplier({Proc::Settings2Property(Proc::SettingsEffectTranspose(2))});
    // The first insertion rounds the left margin from 5 down to 4 and the top from 3 down to 2,
    // while 7 and 9 stay odd. Repeating the same call finds an existing crop and stores 5 and 3
    // unrounded.
    controller.InsertCropSettings(list, crop(5, 3, 7, 9), false);
    EXPECT_EQ(Inner(list), (std::vector<std::string>{Resize::CLASS_ID, Proc::SettingsEffectTranspose::CLASS_ID}))
        << "a new crop comes first";
    EXPECT_EQ(margins(list), std::make_tuple(4LL, 2LL, 7LL, 9LL)) << "a first crop's left and top are even";
    controller.InsertCropSettings(list, crop(5, 3, 7, 9), false);
    EXPECT_EQ(margins(list), std::make_tuple(5LL, 3LL, 7LL, 9LL)) << "an edit stores the margins as they are";
    // Four zero margins mean no crop: the entry goes, but the applier stays for the sake of the
    // turn. On an empty list the same item adds nothing.
    controller.InsertCropSettings(list, crop(0, 0, 0, 0), false);
    EXPECT_EQ(Inner(list), std::vector<std::string>{Proc::SettingsEffectTranspose::CLASS_ID});
    EffectList none;
    controller.InsertCropSettings(none, crop(0, 0, 0, 0), false);
    EXPECT_TRUE(none.empty());

    // Rescale: A = previous width / new width, B likewise; m the smaller when both are at most 1.
    const struct {
        int newWidth, newHeight;  // of a 640 x 480 source, no crop before
        // For 1280 x 600, A = 640 / 1280 = 0.5 and B = 480 / 600 = 0.8; m is 0.5, so the width is
        // scaled by 0.5 / 0.5 = 1.0 and the height by 0.8 / 0.5 = 1.6. For 320 x 320, A = 2 and B
        // = 1.5, both above 1; there m is the larger, 2, which gives 1.0 and 1.5 / 2 = 0.75.
        double widthFactor, heightFactor;
    } cases[] = {{1280, 600, 1.0, 1.6}, {320, 320, 1.0, 0.75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.newWidth);
        IEffectItem::SP item(new EffectItemCrop());
        auto& cr = dynamic_cast<EffectItemCrop&>(*item);
        // The new size is set directly and no margins are cut, so the rescale can be checked apart
        // from the crop entry.
        cr.frameWidth = c.newWidth;
        cr.frameHeight = c.newHeight;
        EffectList overlays{Overlay(Proc::IFilterWatermark::IS_WATERMARK, 0.2, 0.1, 0.3, 0.4, 2.0)};
        // The last argument switches the overlay rescale on; the calls above pass false.
        controller.InsertCropSettings(overlays, item, true);
        const Core::Property& w = overlays.front();
        EXPECT_DOUBLE_EQ(Value(w, Mixer::SLAVE_RELATIVE_WIDTH), 0.3 * c.widthFactor);
        EXPECT_DOUBLE_EQ(Value(w, Mixer::SLAVE_RELATIVE_HEIGHT), 0.4 * c.heightFactor);
        EXPECT_DOUBLE_EQ(Value(w, Mixer::SLAVE_RELATIVE_X), 0.2);
        // The new width is stored with the overlay as its work rectangle, next to the rescaled
        // frame.
        EXPECT_EQ(CombiningOf(w).GetChild(GUI_EFFECT_WORK_RECT_WIDTH).GetInt64(), c.newWidth);
    }
}

// Goes through the one entry point that picks the insertion by the item's class. The calls build
// on each other: the two overlays are removed one at a time, then the turn and the volume fill the
// lists for the last check.
TEST(EffectFilterLists, ThePreviewListsCarryTheEditedEffect)
{
    EffectList video{Overlay(Proc::IFilterWatermark::IS_WATERMARK, 0.1, 0.1, 0.2, 0.2, 1.0),
                     Overlay(Proc::IFilterWatermark::IS_CAPTIONS, 0.1, 0.8, 0.8, 0.1, 8.0)};
    EffectList audio;
    // A captions item takes out the captions overlay and adds none in its place, so the watermark
    // is the entry that remains.
    controller.InsertEffectSettings(video, audio, IEffectItem::Create(GUI_EFFECT_CAPTIONS), false);
    ASSERT_EQ(video.size(), 1u) << "captions being edited are left out";
    controller.InsertEffectSettings(video, audio, IEffectItem::Create(GUI_EFFECT_WATERMARK), false);
    EXPECT_TRUE(video.empty()) << "a watermark being edited is left out";
    controller.InsertEffectSettings(video, audio, Rotate(1), false);
    EXPECT_EQ(Inner(video), std::vector<std::string>{Proc::SettingsEffectTranspose::CLASS_ID});
    IEffectItem::SP louder(new EffectItemAdjustAudio());
    dynamic_cast<EffectItemAdjustAudio&>(*louder).volume = 120;
    // The volume goes into the audio list, the first entry there.
    controller.InsertEffectSettings(video, audio, louder, false);
    ASSERT_EQ(audio.size(), 1u);
    for (const std::string& id : {GUI_EFFECT_TRIM, GUI_EFFECT_SUBTITLES, GUI_EFFECT_NONE}) {
        // Both lists hold an entry by now, so the copies would reveal an entry wrongly removed as
        // well as one wrongly added by an item that has nothing to insert.
        const EffectList v = video, a = audio;
        controller.InsertEffectSettings(video, audio, IEffectItem::Create(id), false);
        EXPECT_EQ(video, v);
        EXPECT_EQ(audio, a);
    }
}
