/*
 * Flattens a preset's property tree into the plain settings used for writing. MakeOutputSettings
 * looks up the container first, then passes each stream to FillVideo or FillAudio by its type
 * text. Both read through small helpers that accept a null node, so a missing subtree turns into
 * default values instead of an error. RateControl is shared by both and settles whether bitrate or
 * quality counts.
 */
#include "presets/MakeOutputSettings.h"

#include "presets/ContainerInfo.h"
#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/PresetException.h"
#include "presets/PresetFilterKeys.h"

namespace Brenic {
namespace Conf {

namespace {

std::string Text(const Core::Property* node, const std::string& key)
{
    // A null node, a missing child and a child of another type all read as empty text, so callers
    // can chain lookups without checks.
    const Core::Property* child = node ? node->FindChild(key) : nullptr;
    return child && child->IsString() ? child->GetString() : std::string();
}

long long Int(const Core::Property* node, const std::string& key, long long fallback)
{
    const Core::Property* child = node ? node->FindChild(key) : nullptr;
    // Only a 64-bit integer child counts; a number stored as text gives the fallback.
    return child && child->IsInt64() ? child->GetInt64() : fallback;
}

const Core::Property* Settings(const Core::Property& stream, const std::string& filter, const std::string& settings)
{
    // Filter settings sit two levels deep: the filter's node, then its settings node. Either may
    // be absent, which gives null.
    const Core::Property* node = stream.FindChild(filter);
    return node ? node->FindChild(settings) : nullptr;
}

std::map<std::string, std::string> Options(const Core::Property* codec)
{
    std::map<std::string, std::string> options;
    const Core::Property* node = codec ? codec->FindChild(IFormatCodec::TAG_OPTIONS) : nullptr;
    if (!node)
        return options;
    // The options become text whatever their type: an integer 23 turns into "23", true into "1".
    // Children of other types are left out.
    for (const Core::Property& option : node->GetChildren()) {
        if (option.IsString())
            options[option.GetName()] = option.GetString();
        else if (option.IsInt64())
            options[option.GetName()] = std::to_string(option.GetInt64());
        else if (option.IsBool())
            options[option.GetName()] = option.GetBool() ? "1" : "0";
    }
    return options;
}

// Bitrate and quality of a codec node by its mode: CBR uses the bitrate alone, the quality mode
// the quality alone; without a mode whatever the node gives.
void RateControl(const Core::Property* codec, int64_t& bitrate, int& quality)
{
    // Zero stands for no bitrate and -1 for no quality. With bitrate 800000 and quality 23, CBR
    // gives 800000 and -1, the quality mode gives 0 and 23, and a node without a mode gives 800000
    // and 23.
    const std::string mode = Text(codec, IFormatCodec::TAG_BITRATE_MODE);
    const long long b = Int(codec, IFormatCodec::TAG_BITRATE, 0);
    const long long q = Int(codec, IFormatCodec::TAG_QUALITY, -1);
    if (mode == IFormatCodec::TAG_BITRATE_MODE_CBR) {
        bitrate = b;
        quality = -1;
    } else if (mode == IFormatCodec::TAG_BITRATE_MODE_QUALITY || (mode == IFormatCodec::TAG_BITRATE_MODE_CBR_AUTO && q >= 0)) {
        bitrate = 0;
        quality = int(q);
    } else {
        // The automatic mode also lands here when it has no quality, so it passes on its bitrate
        // with quality -1.
        bitrate = b;
        quality = int(q);
    }
}

void FillVideo(const Core::Property& stream, Media::VideoOutputSettings& video)
{
    // May be null when the stream has no codec node; the encoder, preset and pixel format are then
    // empty, the options too, and the rate control gives 0 and -1.
    const Core::Property* codec = stream.FindChild(IPreset::KEY_FILTER_VIDEO_CODEC);
    video.enabled = true;
    video.encoder = Text(codec, IFormatCodec::TAG_ENCODER);
    video.encoderPreset = Text(codec, IFormatCodec::TAG_ENCODER_PRESET);
    video.pixelFormat = Text(codec, IFormatCodecVideo::TAG_PIXEL_FORMAT);
    video.options = Options(codec);
    RateControl(codec, video.bitrate, video.quality);
    // A constant bitrate (a size the user chose) outranks the options of the preset's quality
    // mode, such as libvpx's "b" 0 for constant quality, which would otherwise undo it.
    if (video.bitrate > 0) {
        video.options.erase("b");
        video.options.erase("crf");
    }

    const Core::Property* resize = Settings(stream, PresetFilterKeys::RESIZE_FILTER_CLASS_ID, PresetFilterKeys::RESIZE_CLASS_ID);
    const std::string sizeMode = Text(resize, PresetFilterKeys::FRAME_SIZE_MODE);
    // Stays in force when the resize node is missing or its size mode is none of those tested
    // below.
    video.sizeMode = Media::FrameSizeMode::Original;
    if (sizeMode == PresetFilterKeys::FRAME_SIZE_HALF_ORIGINAL) {
        video.sizeMode = Media::FrameSizeMode::Half;
    } else if (sizeMode == PresetFilterKeys::FRAME_SIZE_QUARTER_ORIGINAL) {
        video.sizeMode = Media::FrameSizeMode::Quarter;
    } else if (sizeMode == PresetFilterKeys::FRAME_SIZE_CUSTOM) {
        const std::string mode = Text(resize, PresetFilterKeys::MODE);
        // A mode text that is neither smart fit nor up-to, an empty one included, means the exact
        // custom size.
        video.sizeMode = mode == PresetFilterKeys::MODE_SMART_FIT ? Media::FrameSizeMode::Fit
                       : mode == PresetFilterKeys::MODE_UP_TO     ? Media::FrameSizeMode::UpTo
                                                                  : Media::FrameSizeMode::Custom;
        video.width = int(Int(resize, IFormatCodecVideo::TAG_WIDTH, 0));
        video.height = int(Int(resize, IFormatCodecVideo::TAG_HEIGHT, 0));
        // A custom size needs both sides. Width 1280 with no height reads as 1280 by 0 and so
        // falls back to the original size.
        if (video.width <= 0 || video.height <= 0)
            video.sizeMode = Media::FrameSizeMode::Original;
    }

    // Set before the lookup so that a missing or unusable rate keeps the source's. A ratio needs
    // both parts above zero; a plain integer such as 25 becomes 25/1.
    video.frameRate = Core::Ratio{0, 1};
    const Core::Property* rate = Settings(stream, PresetFilterKeys::FRAME_RATE_FILTER_CLASS_ID, IFormatCodecVideo::TAG_FPS);
    if (rate && rate->IsRatio() && rate->GetRatio().num > 0 && rate->GetRatio().den > 0)
        video.frameRate = rate->GetRatio();
    else if (rate && rate->IsInt64() && rate->GetInt64() > 0)
        video.frameRate = Core::Ratio{rate->GetInt64(), 1};
}

void FillAudio(const Core::Property& stream, Media::AudioOutputSettings& audio)
{
    const Core::Property* codec = stream.FindChild(IPreset::KEY_FILTER_AUDIO_CODEC);
    audio.enabled = true;
    audio.encoder = Text(codec, IFormatCodec::TAG_ENCODER);
    audio.options = Options(codec);
    int quality = -1;  // audio encoders here are driven by bitrate only
    // The quality result is dropped, so an audio codec in quality mode ends with bitrate 0.
    RateControl(codec, audio.bitrate, quality);

    const Core::Property* resample = Settings(stream, PresetFilterKeys::RESAMPLE_FILTER_CLASS_ID, PresetFilterKeys::RESAMPLE_CLASS_ID);
    const long long rate = Int(resample, IFormatCodecAudio::TAG_SAMPLE_RATE, -1);
    // Zero stands for no rate given, which covers a missing, zero or negative value.
    audio.sampleRate = rate > 0 ? int(rate) : 0;
    audio.channels = Conf::IFormatCodecAudio::ChannelsOfLayout(Text(resample, IFormatCodecAudio::TAG_LAYOUT));
}

} // namespace

Media::OutputSettings MakeOutputSettings(const IPreset& preset)
{
    // Checked before anything else because the muxer, extension, subtitle encoder and track limit
    // all come from this entry.
    const ContainerInfo* container = FindContainer(preset.GetFormat());
    if (!container)
        throw PresetException("preset \"" + preset.GetId() + "\" names the unknown container \"" + preset.GetFormat() + "\"");
    Media::OutputSettings settings;
    settings.container = container->muxer;
    settings.extension = container->extension;
    settings.singleImage = container->kind == ContainerInfo::Image;
    settings.subtitleEncoder = container->subtitleEncoder;
    // Subtitles depend on the container alone: they are on exactly when it names a subtitle
    // encoder.
    settings.subtitles = !container->subtitleEncoder.empty();

    // The fill functions only ever switch a kind on, so both must start as off.
    settings.video.enabled = false;
    settings.audio.enabled = false;
    for (size_t i = 0; i < preset.GetStreamCount(); ++i) {
        // Kept in a local because the type pointer below points into this copy. A stream without a
        // text type is skipped.
        const Core::Property stream = preset.GetStream(i);
        const Core::Property* type = stream.FindChild(IPreset::KEY_TYPE_ID);
        if (!type || !type->IsString())
            continue;
        if (type->GetString() == IPreset::STREAM_TYPE_VIDEO)
            FillVideo(stream, settings.video);
        else if (type->GetString() == IPreset::STREAM_TYPE_AUDIO)
            FillAudio(stream, settings.audio);
    }
    // A preset with an audio stream gets at least one track even if the container's limit is 0; a
    // limit of 8 stays 8. Without audio the count is 0.
    settings.audio.maxTracks = settings.audio.enabled ? std::max(1, container->maxAudio) : 0;
    return settings;
}

} // namespace Conf
} // namespace Brenic
