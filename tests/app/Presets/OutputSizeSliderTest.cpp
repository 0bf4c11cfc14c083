// The output size popup: the slider's position-to-bitrate mapping, the size and bitrate
// arithmetic, the bitrate bounds, the quality level of real items worked out by hand, and the
// popup itself (load, warnings, Apply, Reset, items it cannot load, still images).
#include "Presets/OutputSizeSlider.h"
#include "app/List/RowFixtures.h"
#include "presets/IFormatCodec.h"
#include "presets/IPreset.h"
#include "presets/Preset.h"
#include "presets/PresetStorage.h"
#include "util/FormatFileSize.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <gtest/gtest.h>

#include <functional>

using namespace Brenic;
using RowFixtures::CataloguePreset;
using Converter = OutputSizeSlider::SliderTicksBitrateConverter;

namespace {

Converter Make(long long minimum, long long maximum, long long d)
{
    Converter c;
    c.Initialize(0, 1000, minimum, maximum, d);
    return c;
}

// A copy of a catalogue preset whose first stream of the type has this codec node changed.
SP<const Conf::IPreset> WithCodec(const std::string& id, const std::string& type,
                                  const std::function<void(Core::Property& codec)>& change, const std::string& newId)
{
    SP<Conf::IPreset> preset = CataloguePreset(id)->Clone();
    const int index = preset->GetStreamIndexes(type).front();
    Core::Property stream = preset->GetStream(size_t(index));
    change(stream[type == Conf::IPreset::STREAM_TYPE_VIDEO ? Conf::IPreset::KEY_FILTER_VIDEO_CODEC
                                                          : Conf::IPreset::KEY_FILTER_AUDIO_CODEC]);
    preset->ReplaceStream(size_t(index), stream);
    preset->SetId(newId);
    return preset;
}

// The MP4 preset with its video at a constant bitrate.
SP<const Conf::IPreset> Mp4VideoAt(long long bitrate)
{
    return WithCodec(
        "mp4", Conf::IPreset::STREAM_TYPE_VIDEO,
        [&](Core::Property& codec) {
            codec.SetChildT(Conf::IFormatCodec::TAG_BITRATE_MODE, Conf::IFormatCodec::TAG_BITRATE_MODE_CBR);
            codec.SetChildT<long long>(Conf::IFormatCodec::TAG_BITRATE, bitrate);
        },
        "mp4-" + std::to_string(bitrate));
}

} // namespace

TEST(SliderTicksBitrateConverter, WorkedNumbers)
{
    struct Case {
        long long minimum, maximum, d;
        int knots[4];
        std::vector<std::pair<int, long long>> bitrates;  // position -> bitrate
        bool inverse;  // GetPosition gives each position back
    };
    const Case cases[] = {
        {100000, 65000000, 1000000, {166, 332, 500, 750},
         {{0, 100000}, {1, 100904}, {100, 190361}, {166, 250000}, {332, 500000}, {333, 502976}, {500, 1000000},
          {501, 1004000}, {600, 1400000}, {750, 2000000}, {751, 2252000}, {999, 64748000}, {1000, 65000000}},
         true},
        // The minimum is D/2.
        {64000, 320000, 128000, {0, 0, 500, 750}, {{1, 64128}, {250, 96000}, {750, 256000}, {999, 319744}}, false},
        // 2 D reaches the maximum.
        {100000, 1500000, 1000000, {166, 332, 500, 1000}, {{501, 1001000}, {750, 1250000}, {999, 1499000}}, false},
        // The fourth segment's slope is a whole number: 4938.
        {100000, 65000000, 1234567, {166, 332, 500, 750}, {{749, 2464129}, {750, 2469134}}, false},
        // The minimum lies in [D/4, D/2).
        {300000, 65000000, 1000000, {0, 250, 500, 750}, {{1, 300800}, {250, 500000}}, false},
        // D 0: every minimum counts as at least D/2.
        {100000, 65000000, 0, {0, 0, 500, 750}, {}, false},
    };
    for (const Case& c : cases) {
        const Converter converter = Make(c.minimum, c.maximum, c.d);
        SCOPED_TRACE("min " + std::to_string(c.minimum) + " max " + std::to_string(c.maximum) + " D " +
                     std::to_string(c.d));
        EXPECT_EQ(converter.P0(), c.knots[0]);
        EXPECT_EQ(converter.P1(), c.knots[1]);
        EXPECT_EQ(converter.P2(), c.knots[2]);
        EXPECT_EQ(converter.P3(), c.knots[3]);
        for (const auto& [position, bitrate] : c.bitrates) {
            EXPECT_EQ(converter.GetBitrate(position), bitrate) << "position " << position;
            if (c.inverse) {
                EXPECT_EQ(converter.GetPosition(bitrate), position) << "bitrate " << bitrate;
            }
        }
    }

    const Converter third = Make(100000, 1500000, 1000000);
    EXPECT_EQ(third.GetPosition(1250000), 750);
    // Distances are measured from the ideal anchors, so GetPosition does not invert GetBitrate here.
    const Converter fifth = Make(300000, 65000000, 1000000);
    EXPECT_EQ(fifth.GetPosition(300000), 0);
    EXPECT_EQ(fifth.GetPosition(300001), 63);
    EXPECT_EQ(fifth.GetPosition(400000), 188);
    EXPECT_EQ(fifth.GetPosition(500000), 250);
    // D 0: a bitrate between the bounds falls into the last segment.
    // D 0: a bitrate between the bounds falls into the last segment: 750 + 32550000 / (65000000 / 250).
    EXPECT_EQ(Make(100000, 65000000, 0).GetPosition(32550000), 875);
    // Outside the range: the bounds.
    const Converter first = Make(100000, 65000000, 1000000);
    EXPECT_EQ(first.GetBitrate(-5), 100000);
    EXPECT_EQ(first.GetBitrate(2000), 65000000);
    EXPECT_EQ(first.GetPosition(1), 0);
    EXPECT_EQ(first.GetPosition(90000000), 1000);
}

TEST(SliderTicksBitrateConverter, ShortSpansStayInsideTheirPositions)
{
    for (int span = 0; span < 6; ++span) {
        Converter c;
        c.Initialize(10, 10 + span, 100000, 65000000, 1000000);
        for (long long bitrate : {100001LL, 250000LL, 600000LL, 1000000LL, 1500000LL, 30000000LL}) {
            const int position = c.GetPosition(bitrate);
            EXPECT_GE(position, 10) << span;
            EXPECT_LE(position, 10 + span) << span;
        }
        for (int position = 10; position <= 10 + span; ++position) {
            EXPECT_GE(c.GetBitrate(position), 100000) << span;
            EXPECT_LE(c.GetBitrate(position), 65000000) << span;
        }
    }
}

TEST(OutputSizeArithmetic, TypedSizeToBitrate)
{
    struct Case {
        long long size, other, duration, bitrate;
    };
    const Case cases[] = {
        {40000000, 10000000, 60000, 4000000},  // ((30000000 * 8) div 60000) * 1000
        {40000001, 10000000, 60000, 4000000},  // steps of 1000 bit/s
        {10000000, 10000000, 60000, 100000},   // not above the other streams: the minimum
        {5000000, 10000000, 60000, 100000},
        {10000100, 10000000, 60000, 100000},   // below the minimum: the minimum
        {900000000000, 0, 60000, 65000000},    // above the maximum: the maximum
        {40000000, 10000000, 0, 100000},       // a still image: never a division by zero
        {40000000, 10000000, -1, 100000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputSizeSlider::BitrateForFileSize(c.size, c.other, c.duration, 100000, 65000000), c.bitrate)
            << c.size << " " << c.other << " " << c.duration;
    EXPECT_EQ(OutputSizeSlider::EstimateFileSize(60000, 4000000, 10000000), 40000000);
    EXPECT_EQ(OutputSizeSlider::EstimateFileSize(0, 4000000, 0), 0);
}

TEST(OutputSizeBounds, CodecRangeBuiltInBoundsAndCap)
{
    struct Case {
        std::string key, codec, type;
        long long preset, minimum, maximum;
    };
    const std::string& video = Conf::IPreset::KEY_FILTER_VIDEO_CODEC;
    const std::string& audio = Conf::IPreset::KEY_FILTER_AUDIO_CODEC;
    const std::string& v = Conf::IPreset::STREAM_TYPE_VIDEO;
    const std::string& a = Conf::IPreset::STREAM_TYPE_AUDIO;
    const Case cases[] = {
        {video, "h264", v, 1000000, 100000, 65000000},
        {video, "mpeg2video", v, 70000000, 500000, 40000000},
        {video, "no-such-codec", v, 1000000, 100000, 65000000},  // built-in video bounds
        {video, "no-such-codec", v, 70000000, 100000, 65000000}, // the cap of 84000000 leaves them
        {audio, "mp3", a, 128000, 32000, 320000},
        {audio, "aac", a, 128000, 32000, 512000},
        {audio, "pcm_s16le", a, 0, 64000, 320000},               // built-in audio bounds
    };
    for (const Case& c : cases) {
        const auto bounds = GetCodecBitrateBounds(c.key, c.codec, c.type, c.preset);
        EXPECT_EQ(bounds.first, c.minimum) << c.codec;
        EXPECT_EQ(bounds.second, c.maximum) << c.codec;
    }
}

TEST(OutputSizeLevels, Names)
{
    const char* const names[] = {"Undefined", "Low", "Normal", "Good", "High", "Best", "Undefined"};
    for (int level = 0; level <= 6; ++level)
        EXPECT_EQ(OutputSizeSlider::GetQuality(level), names[level]) << level;
    EXPECT_EQ(OutputSizeSlider::GetQuality(-1), "Undefined");
}

namespace {

// Clips with picture and sound: clip.mp4 (320x240 at 25 fps) from the row fixtures, tiny.mp4
// (64x48), video.mp4 (no sound) and still.png.
class OutputSizeSliderTest : public RowFixtures::ModelFixture {
protected:
    static void SetUpTestSuite()
    {
        RowFixtures::ModelFixture::SetUpTestSuite();
        s_extra = std::make_unique<TestClips::Folder>();
        if (!TestClips::HaveFfmpeg())
            return;
        s_extraOk = TestClips::MadeOnce("size-slider-clips", s_extra->Path(), [] {
            return TestClips::Ffmpeg("-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i sine=duration=1 "
                                     "-c:v libx264 -pix_fmt yuv420p -c:a aac -shortest " + s_extra->Quoted("tiny.mp4")) &&
                   TestClips::Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25:duration=1 -c:v libx264 -pix_fmt yuv420p " +
                                     s_extra->Quoted("video.mp4")) &&
                   TestClips::Ffmpeg("-f lavfi -i testsrc=size=320x240 -frames:v 1 " + s_extra->Quoted("still.png"));
        });
    }
    static void TearDownTestSuite()
    {
        s_extra.reset();
        RowFixtures::ModelFixture::TearDownTestSuite();
    }
    void SetUp() override
    {
        RowFixtures::ModelFixture::SetUp();
        if (!IsSkipped()) {
            ASSERT_TRUE(s_extraOk);
        }
    }
    std::string AddExtra(const std::string& clip, SP<const Conf::IPreset> preset)
    {
        m_model->AddItem(ioPath(s_extra->File(clip)), m_model->GetDestinationDirectoryPath(), "", preset);
        m_model->WaitForAnalysis();
        return m_model->GetItemUids().back();
    }

    template <class T>
    static T* Child(const OutputSizeSlider& popup, const char* name)
    {
        T* child = popup.findChild<T*>(name);
        EXPECT_TRUE(child) << name;
        return child;
    }

    static std::unique_ptr<TestClips::Folder> s_extra;
    static bool s_extraOk;
};

std::unique_ptr<TestClips::Folder> OutputSizeSliderTest::s_extra;
bool OutputSizeSliderTest::s_extraOk = false;

} // namespace

// 320 x 240 at 25 fps in H.264 gives an automatic bitrate of 320 * 240 * 25 * 0.1 = 192000 bit/s,
// inside H.264's 100000..65000000. The level compares the video alone; the sound's constant
// 160000 bit/s against its automatic 2 * 64000 would lift the whole output's ratio above 1.
TEST_F(OutputSizeSliderTest, LevelOfVideoWithSoundWorkedByHand)
{
    struct Case {
        std::string clip;
        SP<const Conf::IPreset> preset;
        int level;
    };
    const Case cases[] = {
        {"clip.mp4", CataloguePreset("mp4"), 3},  // quality mode: the automatic bitrate itself
        {"clip.mp4", Mp4VideoAt(48000), 1},       // 0.25
        {"clip.mp4", Mp4VideoAt(48001), 2},
        {"clip.mp4", Mp4VideoAt(96000), 2},       // 0.5
        {"clip.mp4", Mp4VideoAt(192000), 3},      // 1
        {"clip.mp4", Mp4VideoAt(288000), 4},      // 1.5
        {"clip.mp4", Mp4VideoAt(384000), 4},      // 2
        {"clip.mp4", Mp4VideoAt(384001), 5},
        // Sound only: MP3 stereo, automatic 2 * 96000 = 192000 against the preset's 128000.
        {"tone.mp3", CataloguePreset("mp3_128"), 3},
    };
    for (const Case& c : cases) {
        const std::string uid = AddAndWait(c.clip, c.preset);
        EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, uid), c.level) << c.preset->GetId();
    }
}

// 64 x 48 gives 7680 bit/s, raised to H.264's minimum 100000; an automatic bitrate on a bound
// becomes the middle of the bounds, (100000 + 65000000) / 2 = 32550000, and the preset's 100000
// is then "Low".
TEST_F(OutputSizeSliderTest, AutomaticBitrateOnABoundBecomesTheMiddle)
{
    const std::string uid = AddExtra("tiny.mp4", CataloguePreset("mp4"));
    OutputSizeSlider popup(*m_model, nullptr, nullptr);
    ASSERT_TRUE(popup.SetItemUid(uid));
    EXPECT_EQ(popup.GetAutomaticBitrate(), 32550000);
    EXPECT_EQ(popup.GetSelectedBitrate(), 100000);
    EXPECT_EQ(popup.GetQualityLevel(), 1);
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, uid), 1);
}

TEST_F(OutputSizeSliderTest, LoadsTheVideoOfAnItemWithSoundAndAppliesAConstantBitrate)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    OutputSizeSlider popup(*m_model, nullptr, nullptr);
    ASSERT_TRUE(popup.SetItemUid(uid));
    EXPECT_EQ(popup.GetSelectedBitrate(), 192000);
    EXPECT_EQ(popup.GetAutomaticBitrate(), 192000);
    EXPECT_EQ(popup.GetMinimumBitrate(), 100000);
    EXPECT_EQ(popup.GetMaximumBitrate(), 65000000);
    // The sound's 160000 bit/s is the rest of the output.
    EXPECT_EQ(popup.GetOtherStreamsSize(), 160000 * popup.GetDurationMs() / 8000);
    EXPECT_EQ(Child<QLabel>(popup, "bitrateLabel")->text(), "192 kbps");
    EXPECT_EQ(Child<QLabel>(popup, "qualityLabel")->text(), "Good");
    EXPECT_FALSE(Child<QPushButton>(popup, "resetButton")->isEnabled());
    EXPECT_TRUE(Child<QWidget>(popup, "content")->isEnabled());
    EXPECT_EQ(Child<QSlider>(popup, "qualitySlider")->value(), 500);

    Child<QSlider>(popup, "qualitySlider")->setValue(750);  // 2 D
    EXPECT_EQ(popup.GetSelectedBitrate(), 384000);
    EXPECT_EQ(Child<QLabel>(popup, "qualityLabel")->text(), "High");
    EXPECT_TRUE(Child<QPushButton>(popup, "resetButton")->isEnabled());
    EXPECT_FALSE(m_model->GetItem(uid).GetCustomizedPreset());

    Child<QPushButton>(popup, "okButton")->click();
    const SP<const Conf::IPreset> customised = m_model->GetItem(uid).GetCustomizedPreset();
    ASSERT_TRUE(customised);
    const Core::Property stream =
        customised->GetStream(size_t(customised->GetStreamIndexes(Conf::IPreset::STREAM_TYPE_VIDEO).front()));
    const Core::Property& codec = stream[Conf::IPreset::KEY_FILTER_VIDEO_CODEC];
    EXPECT_EQ(codec[Conf::IFormatCodec::TAG_BITRATE_MODE].GetString(), Conf::IFormatCodec::TAG_BITRATE_MODE_CBR);
    EXPECT_EQ(codec[Conf::IFormatCodec::TAG_BITRATE].GetInt64(), 384000);
    EXPECT_EQ(codec[OutputSizeSlider::TAG_OUTPUT_QUALITY].GetInt64(), 4);
    EXPECT_TRUE(customised->HasTag(Conf::IPreset::KEY_USER_PRESET));
    EXPECT_TRUE(customised->HasTag(Conf::IPreset::IS_TEMPORARY));
    EXPECT_FALSE(customised->HasTag(Conf::IPreset::KEY_DEFAULT_PRESET));
    EXPECT_EQ(customised->GetName(), ClientAPI::PresetStorage::UserPresetName(CataloguePreset("mp4")));
    // The row shows the customised level.
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, uid), 4);

    // Reopened: the customised preset is the one shown, and Reset drops it.
    ASSERT_TRUE(popup.SetItemUid(uid));
    EXPECT_EQ(popup.GetSelectedBitrate(), 384000);
    EXPECT_TRUE(Child<QPushButton>(popup, "resetButton")->isEnabled());
    Child<QPushButton>(popup, "resetButton")->click();
    EXPECT_FALSE(m_model->GetItem(uid).GetCustomizedPreset());
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, uid), 3);
}

TEST_F(OutputSizeSliderTest, TypedSizeBecomesTheBitrateAndTheLoadedSizeChangesNothing)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    OutputSizeSlider popup(*m_model, nullptr, nullptr);
    ASSERT_TRUE(popup.SetItemUid(uid));
    QDoubleSpinBox* spin = Child<QDoubleSpinBox>(popup, "fileSizeSpin");
    ASSERT_GT(popup.GetDurationMs(), 0);
    ASSERT_TRUE(spin->isEnabled());

    // The value shown at load, typed again, is no change.
    spin->setValue(spin->value() + 1);
    spin->setValue(spin->value() - 1);
    const long long other = popup.GetOtherStreamsSize();
    const double multiplier = double(Util::SizeSuffixToMultipler(Child<QLabel>(popup, "sizeSuffix")->text()));
    EXPECT_EQ(popup.GetSelectedBitrate(),
              OutputSizeSlider::BitrateForFileSize((long long)(spin->value() * multiplier), other,
                                                   popup.GetDurationMs(), 100000, 65000000));

    Child<QPushButton>(popup, "okButton")->click();
    ASSERT_TRUE(popup.SetItemUid(uid));
    // 3 x the sound's share: the video gets about twice the sound's bitrate.
    const long long wished = other * 3;
    spin->setValue(double(wished) / multiplier);
    EXPECT_NEAR(double(popup.GetSelectedBitrate()), 2.0 * 160000, 2.0 * 160000 * 0.05);
    EXPECT_TRUE(Child<QPushButton>(popup, "resetButton")->isEnabled());
}

TEST_F(OutputSizeSliderTest, ApplyWithoutAChangeWritesNothing)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    OutputSizeSlider popup(*m_model, nullptr, nullptr);
    ASSERT_TRUE(popup.SetItemUid(uid));
    Child<QPushButton>(popup, "okButton")->click();
    EXPECT_FALSE(m_model->GetItem(uid).GetCustomizedPreset());
}

// An item the model no longer holds: nothing of the item shown before can be applied to anything.
TEST_F(OutputSizeSliderTest, AnItemItCannotLoadLeavesNothingToApply)
{
    const std::string uid = AddAndWait("clip.mp4", CataloguePreset("mp4"));
    OutputSizeSlider popup(*m_model, nullptr, nullptr);
    ASSERT_TRUE(popup.SetItemUid(uid));
    Child<QSlider>(popup, "qualitySlider")->setValue(900);
    popup.show();
    EXPECT_FALSE(popup.SetItemUid("not-held"));
    EXPECT_FALSE(popup.isVisible());
    Child<QPushButton>(popup, "okButton")->click();
    EXPECT_FALSE(m_model->GetItem(uid).GetCustomizedPreset());
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, "not-held"), -1);
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, ""), -1);
}

TEST_F(OutputSizeSliderTest, WarningsWhenNothingCanBeSized)
{
    // A picture-only clip with a sound-only preset: no stream to size.
    {
        const std::string uid = AddExtra("video.mp4", CataloguePreset("mp3_128"));
        OutputSizeSlider popup(*m_model, nullptr, nullptr);
        ASSERT_TRUE(popup.SetItemUid(uid));
        EXPECT_EQ(Child<QLabel>(popup, "warningLabel")->text(), "<b>The are no media streams in output file</b>");
        EXPECT_FALSE(Child<QWidget>(popup, "content")->isEnabled());
        EXPECT_EQ(popup.GetQualityLevel(), -1);
        EXPECT_EQ(Child<QLabel>(popup, "qualityLabel")->text(), "Undefined");
        EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, uid), -1);
    }
    // A video codec without a bitrate mode: shown, but not to be changed.
    {
        const SP<const Conf::IPreset> fixed = WithCodec(
            "mp4", Conf::IPreset::STREAM_TYPE_VIDEO,
            [](Core::Property& codec) { codec.RemoveChild(Conf::IFormatCodec::TAG_BITRATE_MODE); }, "mp4-fixed");
        const std::string uid = AddAndWait("clip.mp4", fixed);
        OutputSizeSlider popup(*m_model, nullptr, nullptr);
        ASSERT_TRUE(popup.SetItemUid(uid));
        EXPECT_EQ(Child<QLabel>(popup, "warningLabel")->text(),
                  "<b>Sorry, You can not change output size for such format</b>");
        EXPECT_FALSE(Child<QWidget>(popup, "content")->isEnabled());
        EXPECT_FALSE(Child<QLabel>(popup, "bitrateLabel")->text().isEmpty());
    }
}

TEST_F(OutputSizeSliderTest, AStillImageOpensWithoutASizeToType)
{
    const std::string uid = AddExtra("still.png", CataloguePreset("mp4"));
    ASSERT_EQ(m_model->GetMediaDuration(uid), 0);
    OutputSizeSlider popup(*m_model, nullptr, nullptr);
    ASSERT_TRUE(popup.SetItemUid(uid));
    QDoubleSpinBox* spin = Child<QDoubleSpinBox>(popup, "fileSizeSpin");
    EXPECT_FALSE(spin->isEnabled());
    // A size that reaches the popup anyway does not divide by the duration.
    spin->setValue(spin->value() + 5);
    EXPECT_EQ(popup.GetSelectedBitrate(), popup.GetMinimumBitrate());
    Child<QSlider>(popup, "qualitySlider")->setValue(800);
    EXPECT_GT(popup.GetSelectedBitrate(), popup.GetAutomaticBitrate());
}
