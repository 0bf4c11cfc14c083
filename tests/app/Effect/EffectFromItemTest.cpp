// Effects written into a real model item as the editor writes them read back into equal effect
// items; an item without them gives the effect's defaults.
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
#include "Effect/EffectsFromItem.h"
#include "support/ClipSuite.h"
#include "support/PreviewFixture.h"
#include "support/TestCatalogue.h"

#include "engine/TranscoderModel.h"
#include "proc/FilterClassIds.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;
using EffectList = ClientAPI::EffectList;

namespace {

// SetUp builds one model holding one analysed clip, Store replaces the effects on that clip's
// item, and Load turns what the item then holds back into an effect item. The cases of a test
// share this item, so each one must call Store before Load and relies on Store to clear what the
// last case left.
class EffectFromItemTest : public Test::ClipSuite<EffectFromItemTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir) { return dir.MakeClip("clip.mkv", 1.0, "-c:v libx264 -preset ultrafast -c:a aac"); }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        // Returning early from the base SetUp does not end this one, so the state has to be
        // checked before the clip is used. The tests repeat the check for the same reason.
        if (NotSetUp())
            return;
        model = std::make_unique<TranscoderModel>(1);
        uid = Brenic::Test::AddAnalysedClip(*model, P("clip.mkv"), ioPath(s_dir->Path().string()));
    }
    void TearDown() override { model.reset(); }

    // Writes the lists into the item as an apply does.
    void Store(const EffectList& video, const EffectList& audio)
    {
        // Clearing first keeps a second Store in the same test from adding to the first, which
        // would let an earlier case's effects be read back.
        model->RemoveAllVideoEffectsFromItem(uid);
        for (const Core::Property& e : video)
            model->AddVideoEffectForItem(uid, e);
        model->RemoveAllAudioEffectsFromItem(uid);
        for (const Core::Property& e : audio)
            model->AddAudioEffectForItem(uid, e);
    }
    IEffectItem::SP Load(const std::string& id, const Proc::SettingsFilterCutController& cuts = {})
    {
        return EffectFromItem(model->GetItem(uid), id, cuts);
    }

    std::unique_ptr<TranscoderModel> model;
    std::string uid;
    const EffectController controller;
};

// T cannot be deduced from a lambda, so the caller names it. The generic lambda then works on the
// concrete type while the item is handed on as an IEffectItem.
template <class T>
IEffectItem::SP Make(const std::function<void(T&)>& change)
{
    IEffectItem::SP item(new T());
    change(dynamic_cast<T&>(*item));
    return item;
}

} // namespace

TEST_F(EffectFromItemTest, AppliedEffectsReadBackAsTheyWereWritten)
{
    if (NotSetUp())
        return;
    const struct {
        const char* name;
        IEffectItem::SP item;
        // Takes the video list, then the audio list; each row fills only the list its effect
        // belongs to.
        std::function<void(EffectList&, EffectList&, const IEffectItem::SP&)> write;
    } cases[] = {
        {"rotate and flip", Make<EffectItemRotate>([](auto& r) {
             r.transposeSettings.rotation = 3;
             r.flipSettings.vertical = true;
         }),
         [&](auto& v, auto&, auto& i) { controller.InsertRotationSettings(v, i, false); }},
        {"colours and denoise", Make<EffectItemAdjust>([](auto& a) {
             a.enhanceSettings.saturation = 30;
             a.whiteBalance = true;
             // Must follow the flag above: it takes no arguments, so it can only work from what
             // the item holds by now.
             a.UpdateAutoSettings();
             a.denoiseEnabled = true;
             a.denoiseSettings.lumaSpatial = 3;
         }),
         [&](auto& v, auto&, auto& i) {
             // One effect item is stored through two inserts, and Load has to gather both parts
             // again under the single id.
             controller.InsertAdjustSettings(v, i);
             controller.InsertDenoiseSettings(v, i);
         }},
        {"crop", Make<EffectItemCrop>([](auto& c) {
             // The source size comes before the margins because SetCutSize works out the frame
             // from it: 320 - 10 - 30 = 280 wide and 240 - 20 - 40 = 180 high. It also matches the
             // clip's own picture, which is where a loaded crop gets its source size.
             c.sourceWidth = 320;
             c.sourceHeight = 240;
             c.SetCutSize(10, 20, 30, 40);
             c.aspectRatioMode = 1;
         }),
         [&](auto& v, auto&, auto& i) { controller.InsertCropSettings(v, i, false); }},
        {"stabiliser", Make<EffectItemStabilizer>([](auto& s) { s.stabilizerSettings.shakiness = 8; }),
         [&](auto& v, auto&, auto& i) { controller.InsertStabilizerSettings(v, i); }},
        {"audio", Make<EffectItemAdjustAudio>([](auto& a) {
             a.volume = 140;
             a.normalize = true;
             a.noiseGateEnabled = true;
             a.noiseThreshold = -42;
         }),
         [&](auto&, auto& a, auto& i) {
             controller.InsertAdjustAudioSettings(a, i);
             controller.InsertNoiseGateSettings(a, i);
         }},
        {"watermark", Make<EffectItemWatermark>([](auto& w) {
             // Assigned directly, not through SetFilePath, so no image file is opened and the path
             // need not exist.
             w.imagePath = "/pictures/logo.png";
             w.frameRect = QRectF(0.6, 0.1, 0.25, 0.2);
             w.transparency = 60;
             w.frameAspectRatio = 1.25;
         }),
         [&](auto& v, auto&, auto& i) { controller.InsertWatermarkSettings(v, i, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectList video, audio;
        c.write(video, audio, c.item);
        Store(video, audio);
        const IEffectItem::SP loaded = Load(c.item->EffectId());
        // Equality leaves out some fields, such as a crop's rectangle and source size, so the
        // settings records are compared as well.
        EXPECT_TRUE(*loaded == *c.item);
        EXPECT_EQ(loaded->GetSettings(), c.item->GetSettings());
    }
}

TEST_F(EffectFromItemTest, WithoutStoredEffectsItemsHaveTheirDefaults)
{
    if (NotSetUp())
        return;
    Store({}, {});
    for (const std::string& id : {GUI_EFFECT_ROTATE, GUI_EFFECT_ADJUST_COLORS, GUI_EFFECT_ADJUST_AUDIO, GUI_EFFECT_WATERMARK,
                                  GUI_EFFECT_CAPTIONS, GUI_EFFECT_STABILIZER, GUI_EFFECT_SUBTITLES}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(*Load(id) == *IEffectItem::Create(id));
    }
    // The crop takes the picture's size; it is not reset without the combined effects filter.
    const IEffectItem::SP crop = Load(GUI_EFFECT_CROP);
    const auto& c = dynamic_cast<const EffectItemCrop&>(*crop);
    // These are the clip's dimensions; a crop that had not looked at the item would still have the
    // constructor's 640x480.
    EXPECT_EQ(std::make_pair(c.sourceWidth, c.sourceHeight), std::make_pair(320, 240));
    EXPECT_TRUE(c.needsInitialization);
    // The trim item is the given cut list, not the item's.
    Proc::SettingsFilterCutController cuts;
    cuts.AddInterval(100000, 200000, Proc::AV_TIME_NONE, true);
    // Nothing was stored for the trim, so an equal list can only have come through the second
    // argument of Load.
    EXPECT_EQ(dynamic_cast<const EffectItemTrim&>(*Load(GUI_EFFECT_TRIM, cuts)).cutSettings, cuts);
    // An item that is not there.
    EXPECT_EQ(EffectFromItem(model->GetItem("no such item"), GUI_EFFECT_CROP, cuts)->EffectId(), GUI_EFFECT_NONE);
}

TEST_F(EffectFromItemTest, TheStoredBlendingAlphaGivesTheTransparency)
{
    if (NotSetUp())
        return;
    // Opacity becomes transparency by subtraction from 255: alpha 255 reads as 0 and alpha 128 as
    // 127.
    for (const int alpha : {255, 128}) {
        SCOPED_TRACE(alpha);
        Core::Property mixer = Proc::IFilterWatermark::MakeWatermarkSettings();
        Core::Property combining = Proc::IFilterWatermark::MakeCombiningSettings(0.1, 0.2, 0.3, 0.4, alpha);
        combining.SetChildT(GUI_EFFECT_WATERMARK_IMAGE_PATH, std::string("/pictures/logo.png"));
        Proc::MetaGraph::AddSlaveStreamIndex(mixer, combining, 0);
        // Only the mixer is stored. The path, rectangle and alpha were set on the combining
        // settings, so they have to be found through the mixer.
        Store({mixer}, {});
        const auto loaded = Load(GUI_EFFECT_WATERMARK);  // kept: w refers into it
        const auto& w = dynamic_cast<const EffectItemWatermark&>(*loaded);
        EXPECT_EQ(w.transparency, 255 - alpha);
        EXPECT_EQ(w.frameRect, QRectF(0.1, 0.2, 0.3, 0.4));
    }
}
