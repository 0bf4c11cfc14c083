/*
 * Checks which bitrates a codec allows and which bitrate range is worked out for one output
 * stream. The first test looks up a codec's constraints and lets the bitrate one hand its values
 * to a collecting consumer. The second builds small property trees that stand for output streams,
 * pairs each with a source stream made from a few set properties, and compares the top of the
 * calculated range with a figure worked out by hand. The size, frame rate and channel count behind
 * those figures are the ones set here.
 */
#include "media/MediaInfoKeys.h"
#include "media/StreamInfoAudio.h"
#include "media/StreamInfoVideo.h"
#include "presets/BitrateRange.h"
#include "presets/DataHelper.h"
#include "presets/FakeConstraintConsumer.h"
#include "presets/IFormatCodec.h"
#include "presets/IPreset.h"
#include "presets/PresetFilterKeys.h"

#include <gtest/gtest.h>

using namespace Brenic;
using Conf::IFormatCodec;
using Conf::IPreset;

namespace {

// An empty list means that the codec has no bitrate constraint or that the key is unknown; the two
// look alike to the caller. It relies on getting a helper even for an unknown key, which the first
// test checks as well.
std::vector<long long> AllowedBitrates(const std::string& key, const std::string& codec)
{
    auto constraints = Conf::CreateDataHelper(key, codec)->GetConstraints();
    std::vector<long long> values;
    auto it = constraints.find(IFormatCodec::TAG_BITRATE);
    if (it == constraints.end())
        return values;
    SP<Conf::FakeConstraintConsumer> consumer = Conf::FakeConstraintConsumer::Create();
    it->second->Accept(*consumer);
    EXPECT_TRUE(consumer->GetValues().IsArray());
    for (const Core::Property& v : consumer->GetValues().GetChildren())
        values.push_back(v.GetInt64());
    return values;
}

// Any type other than video gets an audio codec node. An empty mode or a bitrate of 0 leaves that
// child out altogether, so the calculation meets a missing setting and not an empty one.
Core::Property Stream(const std::string& type, const std::string& codecId, const std::string& mode, long long bitrate)
{
    Core::Property stream;
    stream.SetChildT(IPreset::KEY_TYPE_ID, type);
    Core::Property codec(type == IPreset::STREAM_TYPE_VIDEO ? IPreset::KEY_FILTER_VIDEO_CODEC : IPreset::KEY_FILTER_AUDIO_CODEC);
    codec.SetChildT(IFormatCodec::TAG_CODEC_ID, codecId);
    if (!mode.empty())
        codec.SetChildT(IFormatCodec::TAG_BITRATE_MODE, mode);
    if (bitrate > 0)
        codec.SetChildT(IFormatCodec::TAG_BITRATE, bitrate);
    stream.SetChild(codec);
    return stream;
}

SP<const ClientAPI::StreamInfoBase> VideoSource(long long w, long long h, Core::Ratio fps)
{
    Core::Property info;
    info.SetChildT(ClientAPI::Keys::WIDTH, w);
    info.SetChildT(ClientAPI::Keys::HEIGHT, h);
    info.SetChildT(ClientAPI::Keys::FPS, fps);
    return MakeSP<ClientAPI::StreamInfoVideo>(ioPath("/in.mp4"), 0, 10000000, info);
}

// The sample rate is fixed at 44100, which the expected PCM figure depends on; only the channel
// count varies.
SP<const ClientAPI::StreamInfoBase> AudioSource(long long channels)
{
    Core::Property info;
    info.SetChildT(ClientAPI::Keys::CHANNELS, channels);
    info.SetChildT(ClientAPI::Keys::SAMPLE_RATE, 44100LL);
    return MakeSP<ClientAPI::StreamInfoAudio>(ioPath("/in.mp4"), 1, 10000000, info);
}

} // namespace

TEST(CodecConstraints, AllowedBitratesPerCodec)
{
    const auto mp3 = AllowedBitrates(IPreset::KEY_FILTER_AUDIO_CODEC, "mp3");
    // Stops the test here on a wrong count, before front() and back() read the list.
    ASSERT_EQ(mp3.size(), 14u);
    EXPECT_EQ(mp3.front(), 32000);
    EXPECT_EQ(mp3.back(), 320000);
    EXPECT_EQ(AllowedBitrates(IPreset::KEY_FILTER_AUDIO_CODEC, "ac3").back(), 640000);
    EXPECT_EQ(AllowedBitrates(IPreset::KEY_FILTER_VIDEO_CODEC, "h264"), (std::vector<long long>{100000, 65000000}));
    // Lossless and unknown codecs have no bitrate constraint: the built-in bounds apply.
    EXPECT_TRUE(AllowedBitrates(IPreset::KEY_FILTER_AUDIO_CODEC, "flac").empty());
    EXPECT_TRUE(AllowedBitrates("no such key", "mp3").empty());
    EXPECT_TRUE(Conf::CreateDataHelper("no such key", "x"));
}

TEST(CodecConstraints, BitrateRangeOfAStream)
{
    using ClientAPI::CalculateBitrateRangeStream;
    const Core::Property none;
    const auto v720 = VideoSource(1280, 720, Core::Ratio{25, 1});
    const auto stereo = AudioSource(2);
    struct Case {
        const char* what;
        Core::Property stream;
        SP<const ClientAPI::StreamInfoBase> source;
        long long expected;
    };
    // Worked figures: 1280 x 720 x 25 is 23040000, so auto h264 at a tenth of a bit per pixel
    // gives 2304000 and hevc at 0.07 about 1612800. The auto h264 stream also carries 3000000,
    // which must not count in that mode. Stereo aac gives 64000 per channel; six channels at that
    // rate would be 384000, above the last mp3 step of 320000. PCM is 44100 x 2 x 16 = 1411200.
    const std::vector<Case> cases = {
        {"cbr gives its bitrate", Stream("video", "h264", IFormatCodec::TAG_BITRATE_MODE_CBR, 3000000), v720, 3000000},
        {"no mode with a bitrate", Stream("audio", "aac", "", 192000), stereo, 192000},
        {"auto video: pixels x fps x bits per pixel", Stream("video", "h264", IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO, 3000000),
         v720, 1280LL * 720 * 25 / 10},
        {"quality mode is estimated", Stream("video", "hevc", IFormatCodec::TAG_BITRATE_MODE_QUALITY, 0), v720,
         (long long)(1280.0 * 720 * 25 * 0.07)},
        {"auto audio per channel", Stream("audio", "aac", IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO, 0), stereo, 128000},
        {"auto audio clipped to the codec's steps", Stream("audio", "mp3", IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO, 0),
         AudioSource(6), 320000},
        {"pcm is exact", Stream("audio", "pcm_s16le", "", 0), stereo, 44100LL * 2 * 16},
        {"video without a known size", Stream("video", "h264", IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO, 0), nullptr, 0},
        {"no codec node", [] { Core::Property s; s.SetChildT(IPreset::KEY_TYPE_ID, std::string("video")); return s; }(),
         v720, 0},
    };
    for (const Case& c : cases) {
        const auto range = CalculateBitrateRangeStream(c.source, none, c.stream);
        // Only the upper end is compared exactly; the lower end just may not exceed it, also where
        // the expected value is 0.
        EXPECT_EQ(range.second, c.expected) << c.what;
        EXPECT_LE(range.first, range.second) << c.what;
    }

    // A custom size in the preset counts instead of the source's.
    Core::Property sized = Stream("video", "h264", IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO, 0);
    Core::Property resize(Conf::PresetFilterKeys::RESIZE_CLASS_ID);
    resize.SetChildT(Conf::PresetFilterKeys::FRAME_SIZE_MODE, Conf::PresetFilterKeys::FRAME_SIZE_CUSTOM);
    // 640x360 has the same shape as the 1280x720 source and is smaller, so an upper limit on the
    // size gives exactly 640x360.
    resize.SetChildT(Conf::PresetFilterKeys::MODE, Conf::PresetFilterKeys::MODE_UP_TO);
    resize.SetChildT("width", 640LL);
    resize.SetChildT("height", 360LL);
    Core::Property filter(Conf::PresetFilterKeys::RESIZE_FILTER_CLASS_ID);
    filter.Add(resize);
    sized.SetChild(filter);
    // The frame rate still comes from the source: 640 x 360 x 25 / 10 = 576000, a quarter of the
    // 2304000 that the source's own size gives.
    EXPECT_EQ(CalculateBitrateRangeStream(v720, none, sized).second, 640LL * 360 * 25 / 10);
}
