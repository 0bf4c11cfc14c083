// The one-line output description: frame sizes by the preset's resize mode, rates for sound-only
// outputs, and the joined output.
#include "List/OutputDescription.h"
#include "RowFixtures.h"
#include "media/MediaInfoKeys.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoVideo.h"
#include "presets/PresetFilterKeys.h"
#include "util/FormatBitrate.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Brenic;
using Conf::PresetFilterKeys;
using RowFixtures::CataloguePreset;
using RowFixtures::WithFrameSizeMode;

namespace {

namespace Keys = ClientAPI::Keys;

// A source with a video stream of the size (none when width is 0) and a 192 kbit/s audio stream.
SP<const ClientAPI::MediaSourceInfo> Source(int width, int height)
{
    SP<ClientAPI::MediaSourceInfo> info = MakeSP<ClientAPI::MediaSourceInfo>(ioPath("/media/source.mkv"));
    int index = 0;
    if (width > 0) {
        Core::Property video;
        video.SetChildT(Keys::CODEC_ID, std::string("h264"));
        video.SetChildT(Keys::WIDTH, width);
        video.SetChildT(Keys::HEIGHT, height);
        video.SetChildT(Keys::BITRATE, 4000000LL);
        info->AddStream(MakeSP<ClientAPI::StreamInfoVideo>(info->GetSourcePath(), index++, 0, video));
    }
    Core::Property audio;
    audio.SetChildT(Keys::CODEC_ID, std::string("aac"));
    audio.SetChildT(Keys::BITRATE, 192000LL);
    info->AddStream(MakeSP<ClientAPI::StreamInfoAudio>(info->GetSourcePath(), index, 0, audio));
    return info;
}

QString Describe(const SP<const Conf::IPreset>& preset, const SP<const ClientAPI::MediaSourceInfo>& source, bool video)
{
    return OutputDescription::ForSource(preset->GetDescription(), *source, video).toString();
}

} // namespace

TEST(OutputDescription, FrameSizeByResizeMode)
{
    struct Case {
        int width;
        int height;
        SP<const Conf::IPreset> preset;
        const char* expected;
    };
    const Case cases[] = {
        {1920, 1080, WithFrameSizeMode("mp4", PresetFilterKeys::FRAME_SIZE_ORIGINAL), "1920x1080"},
        {1920, 1080, WithFrameSizeMode("mp4", PresetFilterKeys::FRAME_SIZE_HALF_ORIGINAL), "960x540"},
        {1920, 1080, WithFrameSizeMode("mp4", PresetFilterKeys::FRAME_SIZE_QUARTER_ORIGINAL), "480x270"},
        {1366, 768, WithFrameSizeMode("mp4", PresetFilterKeys::FRAME_SIZE_QUARTER_ORIGINAL), "341x192"},
        {1366, 768, WithFrameSizeMode("mp4", PresetFilterKeys::FRAME_SIZE_CUSTOM, 1280, 720), "1280x720"},
        {640, 480, CataloguePreset("mp4_h264_1080p"), "1920x1080"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Describe(c.preset, Source(c.width, c.height), true), c.expected) << c.width << "x" << c.height;
}

TEST(OutputDescription, UnknownResizeModeIsAContractViolation)
{
    EXPECT_THROW(Describe(WithFrameSizeMode("mp4", "Double"), Source(640, 480), true), std::logic_error);
}

TEST(OutputDescription, SoundOnlyOutputsShowARate)
{
    // The source's rate is kept: the source's first audio stream's bitrate.
    EXPECT_EQ(Describe(CataloguePreset("flac_original"), Source(0, 0), false), Util::FormatBitrate(192000));
    EXPECT_EQ(Describe(CataloguePreset("mp3_128"), Source(0, 0), false), Util::FormatBitrate(44100));
    // A video item whose labels were never built is described as sound; the video preset's first
    // stream has no resample settings.
    EXPECT_FALSE(OutputDescription::ForSource(CataloguePreset("mp4")->GetDescription(), *Source(1920, 1080), false).isValid());
}

TEST(OutputDescription, WithoutAFrameSizeOrOutputStreamNothingIsSaid)
{
    // A source without video keeps the last stream's description, which has no frame size.
    EXPECT_FALSE(OutputDescription::ForSource(CataloguePreset("mp4")->GetDescription(), *Source(0, 0), true).isValid());
    EXPECT_FALSE(OutputDescription::ForSource(Core::Property(), *Source(640, 480), true).isValid());
}

TEST(OutputDescription, JoinedOutputNeedsTwoSources)
{
    const Core::Property description = CataloguePreset("mp4")->GetDescription();
    EXPECT_FALSE(OutputDescription::ForJoinedSources(description, {Source(1920, 1080)}).isValid());
    EXPECT_EQ(OutputDescription::ForJoinedSources(description, {Source(1920, 1080), Source(640, 480)}).toString(),
              "1920x1080");
    EXPECT_EQ(OutputDescription::ForJoinedSources(CataloguePreset("flac_original")->GetDescription(),
                                                  {Source(1920, 1080), Source(640, 480)})
                  .toString(),
              Util::FormatBitrate(192000));
}
