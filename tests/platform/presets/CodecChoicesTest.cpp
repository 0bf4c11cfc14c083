// The choices a custom preset offers per container, checked against FFmpeg and the store: every
// combination the editor can make is a preset the store accepts and the encoders turn into settings.
#include "presets/CodecChoices.h"
#include "presets/ContainerInfo.h"
#include "presets/CustomPreset.h"
#include "presets/MakeOutputSettings.h"
#include "presets/PresetFilterKeys.h"
#include "presets/PresetStorage.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Brenic;
using namespace Brenic::Conf;

namespace {

std::vector<SP<const IPreset>> All()
{
    return Brenic::Test::Catalogue()->GetPresets();
}

// Keeps the order and any duplicates, so a comparison with a whole list also proves that nothing
// else is offered.
std::vector<std::string> Encoders(const std::vector<CodecChoice>& choices)
{
    std::vector<std::string> names;
    for (const CodecChoice& c : choices)
        names.push_back(c.encoder);
    return names;
}

bool Has(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Builds the settings an editor could make from one video and one audio choice. An index past the
// end of its list means no stream of that kind: with an empty video list, v = 0 already leaves
// hasVideo false. A choice with a bitrate mode must list at least one bitrate, since the first or
// last one is taken without a further check.
CustomPresetSettings Settings(const std::string& container, const std::vector<CodecChoice>& video, size_t v,
                              const std::vector<CodecChoice>& audio, size_t a)
{
    CustomPresetSettings s;
    s.name = "Mine";
    s.container = container;
    s.hasVideo = v < video.size();
    if (s.hasVideo) {
        s.video = video[v];
        // Quality wins when the encoder offers both modes. The bitrate is filled in all the same,
        // so the test compares it only when quality is not in use.
        s.videoByQuality = s.video.qualityMode;
        s.quality = s.video.qualityDefault;
        s.videoBitrate = s.video.bitrateMode ? s.video.bitrates.front() : 0;
        s.frameSizeMode = PresetFilterKeys::FRAME_SIZE_CUSTOM;
        s.resizeMode = PresetFilterKeys::MODE_STRETCH;
        s.width = 320;
        s.height = 240;
    }
    s.hasAudio = a < audio.size();
    if (s.hasAudio) {
        s.audio = audio[a];
        s.audioBitrate = s.audio.bitrateMode ? s.audio.bitrates.back() : 0;
        // An empty list of rates or channel counts names no value to pick, so 44100 Hz and two
        // channels stand in.
        s.sampleRate = s.audio.sampleRates.empty() ? 44100 : s.audio.sampleRates.front();
        s.channels = s.audio.channelCounts.empty() ? 2 : s.audio.channelCounts.front();
    }
    return s;
}

} // namespace

TEST(CodecChoices, EveryCombinationOfEveryContainerIsAPresetTheStoreTakes)
{
    int combinations = 0;
    for (const ContainerInfo& container : GetContainers()) {
        const auto video = GetCodecChoices(All(), container.id, IPreset::STREAM_TYPE_VIDEO);
        const auto audio = GetCodecChoices(All(), container.id, IPreset::STREAM_TYPE_AUDIO);
        // Checked in one direction only: a container that takes no video must offer none, but one
        // that takes video may still have an empty list.
        if (container.maxVideo == 0) {
            EXPECT_TRUE(video.empty()) << container.id;
        }
        if (container.maxAudio == 0) {
            EXPECT_TRUE(audio.empty()) << container.id;
        }
        // Each video choice with the first audio choice, each audio choice with the first video choice.
        for (size_t v = 0; v < std::max<size_t>(video.size(), 1); ++v)
            for (size_t a = 0; a < (v == 0 ? std::max<size_t>(audio.size(), 1) : 1); ++a) {
                // The loops run at least once even for an empty list, so sound-only and
                // picture-only containers are covered too. Three video and four audio choices make
                // 4 + 1 + 1 = 6 presets, not 12: the first video choice meets every audio choice,
                // the later ones only the first.
                const CustomPresetSettings s = Settings(container.id, video, v, audio, a);
                // Both lists are empty for this container, so there is no stream to make a preset
                // of.
                if (!s.hasVideo && !s.hasAudio)
                    continue;
                SP<Preset> preset = MakeCustomPreset(s);
                // The id and the tag are set before the store validates the preset, so it is
                // checked as a complete entry.
                preset->SetId("custom");
                preset->AddTag("custom_test");
                const std::string what = container.id + " " + (s.hasVideo ? s.video.encoder : "-") + " " +
                                         (s.hasAudio ? s.audio.encoder : "-");
                EXPECT_NO_THROW(ClientAPI::PresetStorage::Validate(*preset)) << what;
                const Media::OutputSettings out = MakeOutputSettings(*preset);
                EXPECT_EQ(out.video.enabled, s.hasVideo) << what;
                EXPECT_EQ(out.audio.enabled, s.hasAudio) << what;
                if (s.hasVideo) {
                    EXPECT_EQ(out.video.encoder, s.video.encoder) << what;
                    EXPECT_EQ(out.video.width, 320) << what;
                    // An encoder with neither a quality nor a bitrate mode has no rate to compare,
                    // so neither branch applies to it.
                    if (s.videoByQuality) {
                        EXPECT_EQ(out.video.quality, s.quality) << what;
                    } else if (s.video.bitrateMode) {
                        EXPECT_EQ(out.video.bitrate, s.videoBitrate) << what;
                    }
                }
                if (s.hasAudio) {
                    EXPECT_EQ(out.audio.sampleRate, s.sampleRate) << what;
                    EXPECT_EQ(out.audio.channels, s.channels) << what;
                    if (s.audio.bitrateMode) {
                        EXPECT_EQ(out.audio.bitrate, s.audioBitrate) << what;
                    }
                }
                ++combinations;
            }
    }
    // Guards against a pass without any checks: if the catalogue or the container list came back
    // empty, the loops would check nothing and still succeed.
    EXPECT_GT(combinations, 40);
}

TEST(CodecChoices, FollowTheContainerAndTheEncoders)
{
    const auto mp4Video = Encoders(GetCodecChoices(All(), "mp4", IPreset::STREAM_TYPE_VIDEO));
    // The encoders that must be present also give the absence checks their meaning, since an empty
    // list would pass those as well.
    EXPECT_TRUE(Has(mp4Video, "libx264"));
    EXPECT_TRUE(Has(mp4Video, "libx265"));
    EXPECT_FALSE(Has(mp4Video, "wmv2")) << "MP4 does not take WMV";
    EXPECT_FALSE(Has(mp4Video, "png")) << "a picture encoder is for picture files";
    const auto webmVideo = Encoders(GetCodecChoices(All(), "webm", IPreset::STREAM_TYPE_VIDEO));
    EXPECT_FALSE(Has(webmVideo, "libx264")) << "WebM takes VP8, VP9 and AV1 only";
    EXPECT_TRUE(Has(webmVideo, "libvpx-vp9"));
    const auto webmAudio = Encoders(GetCodecChoices(All(), "webm", IPreset::STREAM_TYPE_AUDIO));
    EXPECT_FALSE(Has(webmAudio, "aac"));
    EXPECT_TRUE(Has(webmAudio, "libopus"));
    EXPECT_TRUE(GetCodecChoices(All(), "mp3", IPreset::STREAM_TYPE_VIDEO).empty());
    EXPECT_EQ(Encoders(GetCodecChoices(All(), "png", IPreset::STREAM_TYPE_VIDEO)), std::vector<std::string>{"png"});
    // An unknown container gives an empty list, not an exception.
    EXPECT_TRUE(GetCodecChoices(All(), "no-such-container", IPreset::STREAM_TYPE_AUDIO).empty());
}

TEST(CodecChoices, CarryTheRateControlAndLimitsOfTheirEncoder)
{
    const auto video = GetCodecChoices(All(), "mkv", IPreset::STREAM_TYPE_VIDEO);
    const auto x264 = std::find_if(video.begin(), video.end(), [](const CodecChoice& c) { return c.encoder == "libx264"; });
    // The iterator is dereferenced below, so a missing encoder has to end the test here.
    ASSERT_NE(x264, video.end());
    EXPECT_TRUE(x264->qualityMode);
    EXPECT_TRUE(x264->bitrateMode);
    // For this encoder a lower number means better quality, so the best value is smaller than the
    // worst; code that walks the range must not assume the opposite.
    EXPECT_EQ(x264->qualityBest, 0);
    EXPECT_EQ(x264->qualityWorst, 51);
    const auto vp9 = std::find_if(video.begin(), video.end(), [](const CodecChoice& c) { return c.encoder == "libvpx-vp9"; });
    ASSERT_NE(vp9, video.end());
    EXPECT_TRUE(vp9->qualityMode);
    // With this flag off, Settings leaves the video bitrate at 0 for this encoder.
    EXPECT_FALSE(vp9->bitrateMode) << "kept at bitrate 0 for constant quality";

    const auto mp3 = GetCodecChoices(All(), "mp3", IPreset::STREAM_TYPE_AUDIO);
    // Exactly one choice is expected, and the checks below read it by index.
    ASSERT_EQ(mp3.size(), 1u);
    EXPECT_EQ(mp3[0].bitrates.size(), 14u) << "the MP3 bitrate steps";
    EXPECT_TRUE(std::count(mp3[0].sampleRates.begin(), mp3[0].sampleRates.end(), 44100));
    EXPECT_FALSE(std::count(mp3[0].sampleRates.begin(), mp3[0].sampleRates.end(), 96000));
    // The order matters too: Settings takes the first count, so the presets built from this choice
    // are mono.
    EXPECT_EQ(mp3[0].channelCounts, (std::vector<int>{1, 2}));

    const auto mpg = GetCodecChoices(All(), "mpg", IPreset::STREAM_TYPE_VIDEO);
    const auto mpeg2 = std::find_if(mpg.begin(), mpg.end(), [](const CodecChoice& c) { return c.encoder == "mpeg2video"; });
    ASSERT_NE(mpeg2, mpg.end());
    EXPECT_FALSE(mpeg2->frameRates.empty()) << "MPEG-2 takes its standard frame rates only";
    const auto flac = GetCodecChoices(All(), "flac", IPreset::STREAM_TYPE_AUDIO);
    ASSERT_EQ(flac.size(), 1u);
    // Settings therefore gives a FLAC preset an audio bitrate of 0, and the combination test does
    // not compare it.
    EXPECT_FALSE(flac[0].bitrateMode) << "lossless: no size to choose";
}
