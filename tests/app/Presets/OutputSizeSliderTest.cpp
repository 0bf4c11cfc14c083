// The quality scale of the output size popup: the level an item's bitrate stands for and the
// levels' names.
#include "Presets/OutputSizeSlider.h"
#include "app/List/RowFixtures.h"
#include "presets/IFormatCodec.h"
#include "presets/IPreset.h"
#include "presets/Preset.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Brenic;
using RowFixtures::CataloguePreset;

namespace {

class OutputSizeSliderTest : public RowFixtures::ModelFixture {};

// A copy of the MP3 preset with a constant bitrate.
SP<const Conf::IPreset> Mp3At(long long bitrate)
{
    SP<Conf::IPreset> preset = CataloguePreset("mp3_128")->Clone();
    Core::Property stream = preset->GetStream(0);
    stream[Conf::IPreset::KEY_FILTER_AUDIO_CODEC].SetChildT(Conf::IFormatCodec::TAG_BITRATE, bitrate);
    preset->ReplaceStream(0, stream);
    preset->SetId("mp3-" + std::to_string(bitrate));
    return preset;
}

} // namespace

TEST(OutputSizeSliderLevels, RatioOfCurrentToAutomaticBitrate)
{
    struct Case {
        long long current;
        long long automatic;
        int level;
    };
    const Case cases[] = {
        {0, 1000, 1},    {250, 1000, 1},  {251, 1000, 2},  {500, 1000, 2}, {501, 1000, 3},
        {1000, 1000, 3}, {1001, 1000, 4}, {2000, 1000, 4}, {2001, 1000, 5}, {900000, 1000, 5},
        {1000, 0, -1},   {0, 0, -1},      {1000, -5, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputSizeSlider::QualityLevelForBitrates(c.current, c.automatic), c.level)
            << c.current << " / " << c.automatic;
}

TEST(OutputSizeSliderLevels, Names)
{
    const char* const names[] = {"Undefined", "Low", "Normal", "Good", "High", "Best", "Undefined"};
    for (int level = 0; level <= 6; ++level)
        EXPECT_EQ(OutputSizeSlider::GetQuality(level), names[level]) << level;
    EXPECT_EQ(OutputSizeSlider::GetQuality(-1), "Undefined");
}

TEST_F(OutputSizeSliderTest, LevelOfRealItemsAgainstTheirAutomaticBitrate)
{
    const std::string probe = AddAndWait("tone.mp3", CataloguePreset("mp3_128"));
    const long long automatic = OutputSizeSlider::GetAutomaticBitrate(m_model->GetItem(probe));
    ASSERT_GT(automatic, 0);

    struct Case {
        double ratio;
        int level;
    };
    for (const Case& c : {Case{0.2, 1}, Case{0.45, 2}, Case{1.0, 3}, Case{1.9, 4}, Case{2.5, 5}}) {
        const std::string uid = AddAndWait("tone.mp3", Mp3At(std::llround(automatic * c.ratio)));
        EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, uid), c.level) << c.ratio;
    }

}

TEST_F(OutputSizeSliderTest, NoAutomaticBitrateGivesMinusOne)
{
    const std::string uid = AddAndWait("clip.mp4", Conf::Preset::Create("empty", "Empty", "mp4"));
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, uid), -1);
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, "not-held"), -1);
    EXPECT_EQ(OutputSizeSlider::GetQualityLevel(*m_model, ""), -1);
}
