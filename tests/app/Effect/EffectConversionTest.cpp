// Effects applied to an item reach the conversion: each effect item is written into a real model
// item's effect lists as the editor writes it, the engine makes the job from the item, and the
// worker's output differs from the plain conversion where the effect says.
#include "Effect/EffectController.h"
#include "Effect/EffectItemAdjust.h"
#include "Effect/EffectItemAdjustAudio.h"
#include "Effect/EffectItemCaptions.h"
#include "Effect/EffectItemCrop.h"
#include "Effect/EffectItemRotate.h"
#include "Effect/EffectItemStabilizer.h"
#include "Effect/EffectItemWatermark.h"

#include "platform/conversion/ConversionTestSupport.h"
#include "support/TestCatalogue.h"

#include "Player/PlayerController.h"
#include "engine/TranscoderJobBuilder.h"
#include "engine/TranscoderModel.h"
#include "presets/MakeOutputSettings.h"
#include "proc/FilterClassIds.h"
#include "util/StringSerialization.h"

#include <QColor>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Brenic;
using namespace ConversionTest;
using EffectList = ClientAPI::EffectList;

namespace {

using Output = OutputLook;

// Runs real conversions on one clip and one model item that the whole suite shares, and compares
// measurements of each output with the plain conversion's. The item keeps what a test leaves on
// it. Convert replaces the item's video and audio effect lists each time, but a watermark file,
// captions settings, a chosen subtitle stream or a stream's own effects must be undone by the test
// that set them, or they leak into the next one.
class EffectConversionTest : public ::testing::Test {
protected:
    // The order matters: the clip must exist before the model adds it, the analysis must end
    // before the item is used, and Convert needs both s_model and s_uid, so the plain baseline
    // comes last.
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(s_dir.isValid());
        // Left half white, right half black; a quiet tone (about -18 dBFS).
        s_clip = s_dir.filePath("halves.mkv").toStdString();
        // The box covers columns 0 to 159 of 320, so the white and black halves meet exactly in
        // the middle. Picture and sound both last 2 seconds, 50 frames at 25 per second.
        ASSERT_TRUE(RunFfmpeg({"-f", "lavfi", "-i",
                               "color=c=black:s=320x240:r=25:d=2,drawbox=x=0:y=0:w=160:h=240:c=white:t=fill", "-f",
                               "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000", "-c:v", "libx264",
                               "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                               QString::fromStdString(s_clip)}));
        s_model = std::make_unique<TranscoderModel>(1);
        s_model->AddItem(ioPath(s_clip), ioPath(s_dir.path().toStdString()), "", Brenic::Test::Catalogue()->GetPreset("mp4"));
        s_model->WaitForAnalysis();
        // One item was added, so the last uid is that item's.
        s_uid = s_model->GetItemUids().back();
        s_plain = Convert("plain", {}, {});
    }
    // Destroys the model at the end of the suite rather than leaving it to static destruction at
    // program exit.
    static void TearDownTestSuite() { s_model.reset(); }

    // Writes the lists into the item, makes the job from it and converts it.
    static Output Convert(const std::string& name, const EffectList& video, const EffectList& audio)
    {
        TranscoderModel& m = *s_model;
        // The item still carries the lists of the previous conversion, so they are emptied first;
        // without this the effects of successive cases would add up. Two empty lists therefore
        // give the plain conversion.
        m.RemoveAllVideoEffectsFromItem(s_uid);
        for (const Core::Property& e : video)
            m.AddVideoEffectForItem(s_uid, e);
        m.RemoveAllAudioEffectsFromItem(s_uid);
        for (const Core::Property& e : audio)
            m.AddAudioEffectForItem(s_uid, e);
        // Read after both lists are written, so that the job's input is built from the effects
        // just set.
        const TranscoderDataItemInfo item = m.GetItem(s_uid);
        Media::ConversionJob job;
        job.settings = Conf::MakeOutputSettings(*item.GetPreset());
        job.inputs = {MakeConversionInput(item, job.settings)};
        const QString out = s_dir.filePath(QString::fromStdString(name) + ".mp4");
        // The temporary and the final path are the same, so the worker writes straight to the file
        // that is measured below and that some tests open again by name. The name must therefore
        // differ between conversions whose files are still needed.
        job.outputPath = job.temporaryOutputPath = ioPath(out.toStdString());
        const WorkerResult r = RunWorker(job, out + ".job");
        // A fatal assertion can't be used in a function that returns a value, so a failed worker
        // is recorded here and the measuring still goes on.
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        return MeasureOutput(out);
    }

    // Creates an item by its effect id and lets the callback set its fields before handing it out.
    // The callbacks cast by reference, so an id that yields another class throws std::bad_cast
    // instead of passing a null on.
    static IEffectItem::SP Item(const std::string& id, const std::function<void(IEffectItem&)>& change)
    {
        IEffectItem::SP item = IEffectItem::Create(id);
        change(*item);
        return item;
    }

    // Holds the clip, the job files and the outputs. QTemporaryDir deletes the directory with its
    // contents when it is destroyed.
    inline static QTemporaryDir s_dir;
    inline static std::string s_clip;
    inline static std::unique_ptr<TranscoderModel> s_model;
    inline static std::string s_uid;
    // Measured once in the suite's set-up; the other tests state their expectations relative to
    // it, so they don't depend on the exact loss of the encoders.
    inline static Output s_plain;
    const EffectController controller;
};

} // namespace

TEST_F(EffectConversionTest, ThePlainConversionKeepsThePicture)
{
    EXPECT_EQ(std::make_pair(s_plain.width, s_plain.height), std::make_pair(320, 240));
    // White and black are checked with a margin because the clip itself is already lossy H.264 in
    // yuv420p.
    EXPECT_GT(s_plain.left, 200);
    EXPECT_LT(s_plain.right, 30);
    EXPECT_GT(s_plain.level, 0.05);
}

TEST_F(EffectConversionTest, CropRotateAndFlipShapeThePicture)
{
    // The sizes follow from the effect: cutting 10 left, 20 top, 30 right and 40 bottom leaves 320
    // - 10 - 30 = 280 by 240 - 20 - 40 = 180, and a quarter turn swaps 320 x 240 to 240 x 320.
    // After the crop 150 white columns and 130 black ones remain, so the left is still clearly
    // brighter. The checks compare opposite sides, which tells a turn from its opposite where the
    // size alone can't.
    const struct {
        const char* name;
        IEffectItem::SP item;
        int width, height;
        std::function<void(const Output&)> check;
    } cases[] = {
        {"crop", Item(GUI_EFFECT_CROP, [](IEffectItem& i) { dynamic_cast<EffectItemCrop&>(i).SetCutSize(10, 20, 30, 40); }),
         280, 180, [](const Output& o) { EXPECT_GT(o.left, o.right + 100); }},
        {"a quarter turn clockwise", Item(GUI_EFFECT_ROTATE, [](IEffectItem& i) { dynamic_cast<EffectItemRotate&>(i).transposeSettings.rotation = 1; }),
         240, 320, [](const Output& o) { EXPECT_GT(o.top, o.bottom + 100) << "the left side is on top"; }},
        {"a quarter turn counter-clockwise", Item(GUI_EFFECT_ROTATE, [](IEffectItem& i) { dynamic_cast<EffectItemRotate&>(i).transposeSettings.rotation = 3; }),
         240, 320, [](const Output& o) { EXPECT_GT(o.bottom, o.top + 100) << "the left side is at the bottom"; }},
        {"a horizontal flip", Item(GUI_EFFECT_ROTATE, [](IEffectItem& i) { dynamic_cast<EffectItemRotate&>(i).flipSettings.horizontal = true; }),
         320, 240, [](const Output& o) { EXPECT_GT(o.right, o.left + 100) << "mirrored"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectList video, audio;
        controller.InsertEffectSettings(video, audio, c.item, false);
        // With an empty list Convert would quietly make a plain conversion, so the case stops
        // here, where the cause is visible.
        ASSERT_FALSE(video.empty());
        // The loop variable is a reference into the array, so the pointer difference is the case's
        // index and gives each output its own file, such as shape-0.mp4. A copy of the element
        // would break this.
        const Output o = Convert(std::string("shape-") + std::to_string(&c - cases), video, audio);
        EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(c.width, c.height));
        c.check(o);
        EXPECT_NEAR(o.level, s_plain.level, 0.1 * s_plain.level) << "the sound is untouched";
    }
}

TEST_F(EffectConversionTest, ColoursChangeTheBrightness)
{
    EffectList video, audio;
    controller.InsertEffectSettings(video, audio, Item(GUI_EFFECT_ADJUST_COLORS, [](IEffectItem& i) {
                                        // The strong darkening shows on the white half; the black
                                        // half is already near the bottom of the range and has no
                                        // room to fall, so it isn't checked.
                                        dynamic_cast<EffectItemAdjust&>(i).enhanceSettings.brightness = -128;
                                    }),
                                    false);
    const Output o = Convert("darker", video, audio);
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(320, 240));
    EXPECT_LT(o.left, s_plain.left - 60) << "the white half is darker";
}

TEST_F(EffectConversionTest, VolumeGateAndNormalisationChangeTheLevel)
{
    // The inner lambda copies the arguments, and Item runs it before returning. In the cases with
    // the gate off the threshold is just a filler.
    const auto audioItem = [&](int volume, bool normalize, bool gate, double threshold) {
        return Item(GUI_EFFECT_ADJUST_AUDIO, [=](IEffectItem& i) {
            auto& a = dynamic_cast<EffectItemAdjustAudio&>(i);
            a.volume = volume;
            a.normalize = normalize;
            a.noiseGateEnabled = gate;
            a.noiseThreshold = threshold;
        });
    };
    const struct {
        const char* name;
        IEffectItem::SP item;
        // Volume is a percentage of the amplitude: 200 should give about 2.0 times the plain level
        // and 50 about 0.5, each with a tenth to spare. The tone lies near -18 dBFS, so a gate at
        // -6 dB closes on it and leaves near silence, while one at -40 dB stays open and leaves
        // the ratio near 1. Normalising has a wide range because the test fixes no exact gain,
        // just a clear rise.
        double low, high;  // the level over the plain conversion's
    } cases[] = {
        {"twice the volume", audioItem(200, false, false, -30), 1.8, 2.2},
        {"half the volume", audioItem(50, false, false, -30), 0.45, 0.55},
        {"a gate above the tone's level", audioItem(100, false, true, -6), 0.0, 0.1},
        {"a gate below the tone's level", audioItem(100, false, true, -40), 0.9, 1.1},
        {"normalised", audioItem(100, true, false, -30), 1.5, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EffectList video, audio;
        controller.InsertEffectSettings(video, audio, c.item, false);
        ASSERT_FALSE(audio.empty());
        const Output o = Convert(std::string("level-") + std::to_string(&c - cases), video, audio);
        EXPECT_GE(o.level / s_plain.level, c.low);
        EXPECT_LE(o.level / s_plain.level, c.high);
        EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(320, 240)) << "the picture is untouched";
    }
}

TEST_F(EffectConversionTest, TheWatermarksPixelsArePresent)
{
    const QString logo = s_dir.filePath("logo.png");
    QImage red(64, 64, QImage::Format_ARGB32);
    // Pure red stands out from both halves: white has a high green value, and black has a low red
    // one.
    red.fill(QColor(255, 0, 0));
    ASSERT_TRUE(red.save(logo));
    IEffectItem::SP item(new EffectItemWatermark());
    auto& mark = dynamic_cast<EffectItemWatermark&>(*item);
    mark.imagePath = logo.toStdString();
    // The rectangle is in fractions of the picture: x from 0.6 to 0.85 and y from 0.1 to 0.35,
    // which is columns 192 to 272 and rows 24 to 84 of 320 x 240, wholly on the black half.
    mark.frameRect = QRectF(0.6, 0.1, 0.25, 0.25);
    // The frame is 80 x 60 pixels and the logo is square, so it has to be stretched to fill the
    // frame.
    mark.keepAspectRatio = false;
    EffectList video;
    ASSERT_TRUE(controller.InsertWatermarkSettings(video, item, false));
    // The image file is set on the item separately from the list entry. Convert doesn't touch it,
    // so it is set before the conversion and cleared right after it for the tests that follow.
    s_model->SetWatermarkFile(s_uid, ioPath(logo.toStdString()));
    const Output o = Convert("watermarked", video, {});
    s_model->SetWatermarkFile(s_uid, ioPath());
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(320, 240));

    // The first picture in colour: red inside the frame (on the black half), black outside.
    const QString out = s_dir.filePath("watermarked.mp4"), png = s_dir.filePath("watermarked.png");
    ASSERT_TRUE(RunFfmpeg({"-i", out, "-frames:v", "1", png}));
    const QImage picture(png);
    // Fatal, because reading pixels from an image that failed to load or has another size would go
    // out of range.
    ASSERT_EQ(picture.size(), QSize(320, 240));
    // The middle of the frame: 0.6 + 0.25 / 2 = 0.725 across and 0.1 + 0.25 / 2 = 0.225 down. The
    // outside point keeps the column and moves to row 144, below the frame's lower edge at 84.
    const QColor inside = picture.pixelColor(int(320 * 0.725), int(240 * 0.225));
    const QColor outside = picture.pixelColor(int(320 * 0.725), int(240 * 0.6));
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_LT(outside.red(), 40);
}

// Compares what the player and the converter read from one item, without running the worker. The
// lists are written in the same way as Convert writes them.
TEST_F(EffectConversionTest, ThePreviewReadsTheSameEffectsAsTheConversion)
{
    IEffectItem::SP crop = Item(GUI_EFFECT_CROP, [](IEffectItem& i) { dynamic_cast<EffectItemCrop&>(i).SetCutSize(10, 20, 30, 40); });
    IEffectItem::SP louder = Item(GUI_EFFECT_ADJUST_AUDIO, [](IEffectItem& i) { dynamic_cast<EffectItemAdjustAudio&>(i).volume = 150; });
    EffectList video, audio;
    controller.InsertEffectSettings(video, audio, crop, false);
    controller.InsertEffectSettings(video, audio, louder, false);
    TranscoderModel& m = *s_model;
    m.RemoveAllVideoEffectsFromItem(s_uid);
    for (const Core::Property& e : video)
        m.AddVideoEffectForItem(s_uid, e);
    m.RemoveAllAudioEffectsFromItem(s_uid);
    for (const Core::Property& e : audio)
        m.AddAudioEffectForItem(s_uid, e);
    const TranscoderDataItemInfo item = m.GetItem(s_uid);
    const Player::PlaybackItem preview = PlayerController::ReadItem(item);
    const Media::ConversionInput converted = MakeConversionInput(item, Conf::MakeOutputSettings(*item.GetPreset()));
    EXPECT_TRUE(preview.effects == converted.videoEffects);
    // Two readers that both missed the effects would still be equal, so one known value of each
    // kind is checked as well.
    EXPECT_EQ(preview.effects.cropRight, 30);
    EXPECT_EQ(preview.audioEffects.volume, 150);
    EXPECT_TRUE(preview.audioEffects == converted.audioEffects);
    m.RemoveAllVideoEffectsFromItem(s_uid);
    m.RemoveAllAudioEffectsFromItem(s_uid);
}

TEST_F(EffectConversionTest, AStabiliserOnTheItemRunsBothPassesWithItsSettings)
{
    IEffectItem::SP item = Item(GUI_EFFECT_STABILIZER, [](IEffectItem& i) {
        auto& s = dynamic_cast<EffectItemStabilizer&>(i);
        // Three different values, so that a mix-up between the settings would show in the checks
        // below.
        s.stabilizerSettings.shakiness = 8;
        s.stabilizerSettings.smoothing = 20;
        s.stabilizerSettings.optimalZoom = 2;
    });
    EffectList video, audio;
    controller.InsertEffectSettings(video, audio, item, false);
    ASSERT_FALSE(video.empty());
    s_model->RemoveAllVideoEffectsFromItem(s_uid);
    for (const Core::Property& e : video)
        s_model->AddVideoEffectForItem(s_uid, e);
    const TranscoderDataItemInfo info = s_model->GetItem(s_uid);
    // The input is inspected before converting because a clip without motion can't show in its
    // output which settings were used.
    const Media::ConversionInput input = MakeConversionInput(info, Conf::MakeOutputSettings(*info.GetPreset()));
    EXPECT_TRUE(input.videoEffects.stabilise);
    EXPECT_EQ(input.videoEffects.stabiliseShakiness, 8);
    EXPECT_EQ(input.videoEffects.stabiliseSmoothing, 20);
    EXPECT_EQ(input.videoEffects.stabiliseOptimalZoom, 2);
    // A filter works on decoded frames, so a stream copy would leave the stabiliser without
    // effect.
    EXPECT_TRUE(input.encodeVideo) << "a stabilised picture is never copied";

    const Output o = Convert("stabilised", video, audio);
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(320, 240));
    EXPECT_GT(o.left, 150) << "a still picture stays as it was";
    EXPECT_NEAR(o.level, s_plain.level, 0.1 * s_plain.level) << "the sound is untouched";
}

TEST_F(EffectConversionTest, TheItemsCaptionsAreDrawnWhereTheirFrameIs)
{
    IEffectItem::SP item(new EffectItemCaptions());
    auto& captions = dynamic_cast<EffectItemCaptions&>(*item);
    Core::Property page(GUI_EFFECT_CAPTIONS);
    // Colon, comma and square brackets are separators in FFmpeg's filter graph syntax, which makes
    // this a demanding text to draw.
    page.SetChildT(GUI_EFFECT_CAPTIONS_TEXT, std::string("Red: [1, 2]"));
    page.SetChildT(GUI_EFFECT_CAPTIONS_FONT, Util::SerializeToString(QFont("DejaVu Sans", 24, QFont::Bold)));
    page.SetChildT(GUI_EFFECT_CAPTIONS_FILL_COLOR, Util::SerializeToString(QColor(255, 0, 0)));
    // The outline has the fill's colour, so that the edges of the letters count as red too.
    page.SetChildT(GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, Util::SerializeToString(QColor(255, 0, 0)));
    page.SetChildT(GUI_EFFECT_CAPTIONS_TRANSPARENCY, 0LL);
    // In pixels the frame spans columns 176 to 304 and rows 144 to 192, inside the black half.
    page.SetChildT(GUI_EFFECT_SELECTION_FRAME_X, 0.55);
    page.SetChildT(GUI_EFFECT_SELECTION_FRAME_Y, 0.6);
    page.SetChildT(GUI_EFFECT_SELECTION_FRAME_WIDTH, 0.4);
    page.SetChildT(GUI_EFFECT_SELECTION_FRAME_HEIGHT, 0.2);
    ASSERT_TRUE(item->UpdateSettings(page));
    ASSERT_FALSE(captions.generator.GetText().isEmpty());
    // As the captions writer applies them: the item's settings become the item's captions.
    s_model->RemoveAllVideoEffectsFromItem(s_uid);
    // The model builds the overlay entry from these settings by itself; the test adds nothing to
    // the video list, and the list was emptied just before, so the single entry found below is the
    // captions'.
    s_model->SetCaptionsSettingsForItem(s_uid, item->GetSettings());
    const EffectList video = s_model->GetItem(s_uid).GetVideoEffectList();
    ASSERT_EQ(video.size(), 1u) << "the captions overlay";

    // While the captions are edited the preview's list leaves the applied ones out.
    EffectList preview = video, audio;
    // The insertion works on a copy of the applied list, so the overlay stays in video for the
    // conversion below. The item's captions settings are still passed to the reader, and even so
    // no caption text may come out.
    controller.InsertEffectSettings(preview, audio, item, false);
    EXPECT_TRUE(Media::CompositionVideoEffects::FromEffectList(preview, {}, s_model->GetItem(s_uid).GetCaptionsSettings())
                    .captionText.empty());

    const Output o = Convert("captioned", video, {});
    EXPECT_EQ(std::make_pair(o.width, o.height), std::make_pair(320, 240));
    // Must come after the conversion. Empty settings take the overlay off the item again, which
    // also leaves the shared item clean for the next test.
    s_model->SetCaptionsSettingsForItem(s_uid, Core::Property());
    EXPECT_TRUE(s_model->GetItem(s_uid).GetVideoEffectList().empty()) << "no captions, no overlay";
    const QString out = s_dir.filePath("captioned.mp4"), png = s_dir.filePath("captioned.png");
    ASSERT_TRUE(RunFfmpeg({"-i", out, "-frames:v", "1", png}));
    const QImage picture(png);
    ASSERT_EQ(picture.size(), QSize(320, 240));
    // Red pixels are counted in the right half alone, inside the frame and outside it. The frame
    // holds 128 x 48 = 6144 pixels, of which the letters must colour more than 200; up to 9 strays
    // are tolerated.
    int red = 0, strayRed = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 160; x < 320; ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The limit on green keeps white or grey pixels from counting as red.
            const bool isRed = c.red() > 150 && c.green() < 80;
            const bool inFrame = x >= 0.55 * 320 && x < 0.95 * 320 && y >= 0.6 * 240 && y < 0.8 * 240;
            (inFrame ? red : strayRed) += isRed;
        }
    EXPECT_GT(red, 200);
    EXPECT_LT(strayRed, 10);
}

TEST_F(EffectConversionTest, AnAddedSubtitleFileIsBurntInWhereTheDrawerSays)
{
    // The apostrophe, colon, comma and brackets in the name have to be quoted or escaped in an
    // FFmpeg filter argument, so the path is a test of its own.
    const QString srt = s_dir.filePath("it's: added, [subs].srt");
    {
        // The inner scope closes the file, and so flushes it, before the model reads it. The one
        // cue lasts from 0 to 2 seconds, the whole length of the clip.
        QFile f(srt);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n00:00:00,000 --> 00:00:02,000\nWWWW\n\n");
    }
    TranscoderModel& m = *s_model;
    m.AddExternalSubtitlesForItem(s_uid, {ioPath(srt.toStdString())});
    // The file's stream is looked up after its analysis has ended; the loop below recognises it by
    // its source path, not by a position in the list.
    m.WaitForAnalysis();
    ClientAPI::StreamInfoPtr added;
    for (const auto& s : m.GetItem(s_uid).GetSubtitleStreamList())
        if (s->GetSourcePath() == ioPath(srt.toStdString()))
            added = s;
    // Fatal, so that a null stream is never selected on the item.
    ASSERT_TRUE(added) << "the file's stream joined the item";
    m.SetSubtitlesStreamForItem(s_uid, added);
    // The drawer on the video stream, top right: on the clip's black half.
    Proc::SettingsSubtitleDrawer topRight;
    topRight.verticalAlignment = Proc::SettingsSubtitleDrawer::V_TOP;
    topRight.horizontalAlignment = Proc::SettingsSubtitleDrawer::H_RIGHT;
    Core::Property drawer(Proc::IFilterSubtitleDrawer::CLASS_ID);
    drawer.SetChild(Proc::Settings2Property(topRight));
    // The drawer goes to the stream with index 0 and not into the item's video list, so the empty
    // lists given to Convert below don't take it away.
    m.UpdateEffectsListForItemsStream(s_uid, {drawer}, 0);

    const TranscoderDataItemInfo info = m.GetItem(s_uid);
    const Media::ConversionInput input = MakeConversionInput(info, Conf::MakeOutputSettings(*info.GetPreset()));
    EXPECT_TRUE(input.externalSubtitles.empty()) << "burnt in, not written as a track";
    const Output o = Convert("burnt", {}, {});
    // Convert resets neither the stream's effects nor the subtitle choice, so both are undone
    // here.
    m.UpdateEffectsListForItemsStream(s_uid, {}, 0);
    m.DisableSubtitlesForItem(s_uid);
    // Burnt-in text is part of the picture, so the output must hold no subtitle track besides.
    EXPECT_EQ(Probe(s_dir.filePath("burnt.mp4").toStdString()).First(AVMEDIA_TYPE_SUBTITLE), nullptr);
    // Four letters cover little of the picture, so a small rise is enough at the top, while the
    // bottom must stay within a still smaller distance of the plain conversion.
    EXPECT_GT(o.top, s_plain.top + 0.5) << "the text lights the top";
    EXPECT_NEAR(o.bottom, s_plain.bottom, 0.3) << "and nothing at the bottom";
}
