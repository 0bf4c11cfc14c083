/*
 * Estimates a stream's bitrate from the preset's property tree and, where given, the source's
 * stream info. CalculateBitrateRangeStream finds the codec node for the stream type, returns a
 * fixed bitrate as it stands, and otherwise asks AutoVideoBitrate or AutoAudioBitrate. In these
 * helpers 0 means that no estimate is possible, and it ends as (0, 0). A positive estimate is
 * limited by the range AllowedRange gathers from the codec's constraints.
 */
#include "presets/BitrateRange.h"

#include "media/StreamInfoAudio.h"
#include "media/StreamInfoVideo.h"
#include "presets/DataHelper.h"
#include "presets/FakeConstraintConsumer.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/IPreset.h"
#include "presets/PresetFilterKeys.h"

#include <algorithm>
#include <map>

namespace Brenic {
namespace ClientAPI {

namespace {

using Conf::IFormatCodec;
using Conf::PresetFilterKeys;

// Accepts a null node, so callers can pass on the result of FilterSettings unchecked; a missing
// child and one of another type both give the fallback.
long long ReadInt(const Core::Property* node, const std::string& key, long long fallback)
{
    const Core::Property* child = node ? node->FindChild(key) : nullptr;
    return child && child->IsInt64() ? child->GetInt64() : fallback;
}

std::string ReadText(const Core::Property* node, const std::string& key)
{
    const Core::Property* child = node ? node->FindChild(key) : nullptr;
    return child && child->IsString() ? child->GetString() : std::string();
}

// The settings node inside a filter node (RESIZE_FILTER -> RESIZE), or null.
const Core::Property* FilterSettings(const Core::Property& stream, const std::string& filter, const std::string& settings)
{
    const Core::Property* node = stream.FindChild(filter);
    return node ? node->FindChild(settings) : nullptr;
}

double BitsPerPixel(const std::string& codecId)
{
    static const std::map<std::string, double> table = {
        {"h264", 0.1}, {"hevc", 0.07}, {"vp9", 0.07}, {"av1", 0.06}, {"vp8", 0.12}, {"mpeg4", 0.15},
        {"msmpeg4v3", 0.15}, {"wmv2", 0.15}, {"flv1", 0.18}, {"h263", 0.18}, {"theora", 0.14},
        {"mpeg1video", 0.25}, {"mpeg2video", 0.2}, {"mjpeg", 1.0}, {"gif", 1.0}};
    auto it = table.find(codecId);
    // An unlisted codec still gets an estimate, unlike in AudioRatePerChannel, where it gives 0
    // and so ends the estimate.
    return it == table.end() ? 0.15 : it->second;
}

long long AudioRatePerChannel(const std::string& codecId)
{
    static const std::map<std::string, long long> table = {
        {"aac", 64000}, {"mp3", 96000}, {"mp2", 96000}, {"ac3", 96000}, {"opus", 48000},
        {"vorbis", 64000}, {"wmav2", 64000}, {"amr_nb", 6100}};
    auto it = table.find(codecId);
    return it == table.end() ? 0 : it->second;
}

// The codec's allowed bitrates as (min, max); (0, 0) without a constraint.
std::pair<long long, long long> AllowedRange(const std::string& codecKey, const std::string& codecId)
{
    SP<const Conf::IDataHelper> helper = Conf::CreateDataHelper(codecKey, codecId);
    auto constraints = helper->GetConstraints();
    auto it = constraints.find(IFormatCodec::TAG_BITRATE);
    if (it == constraints.end())
        return {0, 0};
    SP<Conf::FakeConstraintConsumer> consumer = Conf::FakeConstraintConsumer::Create();
    // The constraint is not read directly: the consumer visits it and collects its values, which
    // the loop reduces to a smallest and a largest one.
    it->second->Accept(*consumer);
    long long lo = 0, hi = 0;
    for (const Core::Property& v : consumer->GetValues().GetChildren()) {
        if (!v.IsInt64())
            continue;
        const long long value = v.GetInt64();
        // Zero marks that no value has been taken yet; without this test the minimum would stay 0.
        // The values 64000, 32000 and 320000 give (32000, 320000).
        lo = lo == 0 ? value : std::min(lo, value);
        hi = std::max(hi, value);
    }
    return {lo, hi};
}

long long Clip(long long value, const std::pair<long long, long long>& range)
{
    // The (0, 0) of a codec without a constraint fails this test, so the value passes unchanged
    // instead of being clamped to 0.
    if (range.second > range.first)
        return std::clamp(value, range.first, range.second);
    return value;
}

long long AutoVideoBitrate(const SP<const StreamInfoBase>& source, const Core::Property& stream, const std::string& codecId)
{
    // Null for a missing source and also for one that is not video; the size then stays 0 unless
    // the preset sets a custom one.
    const auto* video = dynamic_cast<const StreamInfoVideo*>(source.get());
    long long srcW = video ? video->GetWidth() : 0;
    long long srcH = video ? video->GetHeight() : 0;
    const Core::Property* resize = FilterSettings(stream, PresetFilterKeys::RESIZE_FILTER_CLASS_ID, PresetFilterKeys::RESIZE_CLASS_ID);
    const std::string mode = ReadText(resize, PresetFilterKeys::FRAME_SIZE_MODE);
    // The source size stands for any mode not handled below, including a preset without a resize
    // node.
    long long w = srcW, h = srcH;
    if (mode == PresetFilterKeys::FRAME_SIZE_HALF_ORIGINAL) {
        w = srcW / 2;
        h = srcH / 2;
    } else if (mode == PresetFilterKeys::FRAME_SIZE_QUARTER_ORIGINAL) {
        w = srcW / 4;
        h = srcH / 4;
    } else if (mode == PresetFilterKeys::FRAME_SIZE_CUSTOM) {
        const long long cw = ReadInt(resize, Conf::IFormatCodecVideo::TAG_WIDTH, 0);
        const long long ch = ReadInt(resize, Conf::IFormatCodecVideo::TAG_HEIGHT, 0);
        const std::string fit = ReadText(resize, PresetFilterKeys::MODE);
        // Each side is capped on its own: a 1920x1080 limit on a 1280x720 source counts as
        // 1280x720. With the source size unknown, the limit itself is used.
        if (fit == PresetFilterKeys::MODE_UP_TO && srcW > 0 && srcH > 0) {
            w = std::min(cw, srcW);
            h = std::min(ch, srcH);
        } else {
            w = cw;
            h = ch;
        }
    }
    // Reached with an unknown source size, a custom size lacking a side, or a source so small that
    // the division gives 0.
    if (w <= 0 || h <= 0)
        return 0;

    double fps = 0;
    if (const Core::Property* rate = FilterSettings(stream, PresetFilterKeys::FRAME_RATE_FILTER_CLASS_ID, Conf::IFormatCodecVideo::TAG_FPS))
        if (rate->IsRatio() || rate->IsDouble() || rate->IsInt64())
            fps = rate->GetDouble();
    // The preset's rate wins over the source's; if neither is positive, or the chosen one exceeds
    // 240, the estimate uses 25.
    if (fps <= 0 && video)
        fps = video->GetFrameRate().ToDouble();
    if (fps <= 0 || fps > 240)
        fps = 25;
    // For h264 at 1920x1080 and 25 fps: 2073600 * 25 * 0.1 = 5184000 bit/s.
    return (long long)(double(w) * double(h) * fps * BitsPerPixel(codecId));
}

long long AutoAudioBitrate(const SP<const StreamInfoBase>& source, const Core::Property& stream, const std::string& codecId)
{
    const auto* audio = dynamic_cast<const StreamInfoAudio*>(source.get());
    const Core::Property* resample = FilterSettings(stream, PresetFilterKeys::RESAMPLE_FILTER_CLASS_ID, PresetFilterKeys::RESAMPLE_CLASS_ID);
    int channels = Conf::IFormatCodecAudio::ChannelsOfLayout(ReadText(resample, Conf::IFormatCodecAudio::TAG_LAYOUT));
    // The preset's layout comes first, then the source's channel count, then stereo; the sample
    // rate below falls back the same way, ending at 48000.
    if (channels <= 0)
        channels = audio && audio->GetChannels() > 0 ? audio->GetChannels() : 2;
    long long rate = ReadInt(resample, Conf::IFormatCodecAudio::TAG_SAMPLE_RATE, -1);
    if (rate <= 0)
        rate = audio && audio->GetSampleRate() > 0 ? audio->GetSampleRate() : 48000;

    // A prefix test, so every PCM variant is counted at 16 bits a sample: 48000 * 2 * 16 = 1536000
    // bit/s.
    if (codecId.rfind("pcm_", 0) == 0)
        return rate * channels * 16;
    // Counted as 60 % of 16-bit PCM, 921600 bit/s for 48000 Hz stereo; multiplying before dividing
    // keeps the integer arithmetic from losing the fraction.
    if (codecId == "flac")
        return rate * channels * 16 * 6 / 10;
    // The sample rate plays no part here: aac with 6 channels gives 64000 * 6 = 384000 whatever
    // the rate.
    return AudioRatePerChannel(codecId) * channels;
}

} // namespace

std::pair<long long, long long> CalculateBitrateRangeStream(const SP<const StreamInfoBase>& source,
                                                            const Core::Property&,
                                                            const Core::Property& streamDescription)
{
    const std::string type = ReadText(&streamDescription, Conf::IPreset::KEY_TYPE_ID);
    const bool isVideo = type == Conf::IPreset::STREAM_TYPE_VIDEO;
    if (!isVideo && type != Conf::IPreset::STREAM_TYPE_AUDIO)
        return {0, 0};
    const std::string codecKey = isVideo ? Conf::IPreset::KEY_FILTER_VIDEO_CODEC : Conf::IPreset::KEY_FILTER_AUDIO_CODEC;
    const Core::Property* codec = streamDescription.FindChild(codecKey);
    if (!codec)
        return {0, 0};
    const std::string codecId = ReadText(codec, IFormatCodec::TAG_CODEC_ID);
    const std::string mode = ReadText(codec, IFormatCodec::TAG_BITRATE_MODE);
    const long long bitrate = ReadInt(codec, IFormatCodec::TAG_BITRATE, 0);

    // Any other mode, a missing one included, counts as fixed when a bitrate is present, and that
    // bitrate is not clipped to the codec's range.
    if (bitrate > 0 && mode != IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO && mode != IFormatCodec::TAG_BITRATE_MODE_QUALITY)
        return {bitrate, bitrate};

    long long automatic = isVideo ? AutoVideoBitrate(source, streamDescription, codecId)
                                  : AutoAudioBitrate(source, streamDescription, codecId);
    // Must come before the clipping, which would otherwise raise a 0 to the codec's lowest bitrate
    // and pass it off as an estimate.
    if (automatic <= 0)
        return {0, 0};
    // With an allowed range of (32000, 320000), an automatic 384000 becomes 320000; both ends of
    // the result then carry that one value.
    automatic = Clip(automatic, AllowedRange(codecKey, codecId));
    return {automatic, automatic};
}

} // namespace ClientAPI
} // namespace Brenic
