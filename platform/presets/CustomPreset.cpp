/*
 * Turns the editor's settings into a preset whose streams are property trees. MakeCustomPreset
 * adds the video stream first and then the audio stream, each only when its flag is set. CodecNode
 * supplies the codec part of both from the catalogue settings kept in the CodecChoice, and the
 * filter nodes for size, frame rate and resampling are put beside it.
 */
#include "presets/CustomPreset.h"

#include "presets/IFormatCodec.h"
#include "presets/IFormatCodecAudio.h"
#include "presets/IFormatCodecVideo.h"
#include "presets/PresetFilterKeys.h"

namespace Brenic {
namespace Conf {

namespace {

// The encoder's settings as the catalogue uses them, with the chosen rate control.
Core::Property CodecNode(const CodecChoice& choice, const std::string& key, bool byQuality, int quality, long long bitrate)
{
    // Starting from a copy keeps the pixel format and options that the catalogue uses with this
    // encoder, and leaves the caller's choice unchanged.
    Core::Property node = choice.codecNode;
    node.SetName(key);
    node.SetChildT<std::string>(IFormatCodec::TAG_CODEC_ID, choice.codecId);
    node.SetChildT<std::string>(IFormatCodec::TAG_ENCODER, choice.encoder);
    // The catalogue's own rate control goes first, so no old value survives beside the chosen one.
    // If neither branch below applies, the node carries no rate control at all.
    node.RemoveChild(IFormatCodec::TAG_BITRATE);
    node.RemoveChild(IFormatCodec::TAG_QUALITY);
    node.RemoveChild(IFormatCodec::TAG_BITRATE_MODE);
    // Asking for quality from an encoder without a quality mode falls through to the bitrate,
    // provided that one is allowed and above 0. The quality is written as given, so it must
    // already be on the encoder's scale.
    if (byQuality && choice.qualityMode) {
        node.SetChildT<std::string>(IFormatCodec::TAG_BITRATE_MODE, IFormatCodec::TAG_BITRATE_MODE_QUALITY);
        node.SetChildT<long long>(IFormatCodec::TAG_QUALITY, quality);
    } else if (choice.bitrateMode && bitrate > 0) {
        node.SetChildT<std::string>(IFormatCodec::TAG_BITRATE_MODE, IFormatCodec::TAG_BITRATE_MODE_CBR);
        node.SetChildT<long long>(IFormatCodec::TAG_BITRATE, bitrate);
    }
    return node;
}

} // namespace

// Counts without a name here, such as 0 or 3, give "unknown".
std::string LayoutOfChannels(int channels)
{
    switch (channels) {
    case 1: return "mono";
    case 2: return "stereo";
    case 6: return "5.1";
    case 8: return "7.1";
    default: return IFormatCodecAudio::TAG_CH_LAYOUT_UNKNOWN;
    }
}

SP<Preset> MakeCustomPreset(const CustomPresetSettings& s)
{
    SP<Preset> preset = Preset::Create(std::string(), s.name, s.container);
    if (s.hasVideo) {
        Core::Property stream("");
        stream.SetChildT<std::string>(IPreset::KEY_TYPE_ID, IPreset::STREAM_TYPE_VIDEO);
        stream.SetChild(CodecNode(s.video, IPreset::KEY_FILTER_VIDEO_CODEC, s.videoByQuality, s.quality, s.videoBitrate));
        Core::Property resize(PresetFilterKeys::RESIZE_CLASS_ID);
        std::string sizeMode = s.frameSizeMode.empty() ? PresetFilterKeys::FRAME_SIZE_ORIGINAL : s.frameSizeMode;
        // A custom size needs both sides: 1280x0 falls back to the original size.
        const bool custom = sizeMode == PresetFilterKeys::FRAME_SIZE_CUSTOM && s.width > 0 && s.height > 0;
        if (sizeMode == PresetFilterKeys::FRAME_SIZE_CUSTOM && !custom)
            sizeMode = PresetFilterKeys::FRAME_SIZE_ORIGINAL;
        resize.SetChildT<std::string>(PresetFilterKeys::FRAME_SIZE_MODE, sizeMode);
        // In the other modes width, height and resize mode are ignored, even if set.
        if (custom) {
            resize.SetChildT<std::string>(PresetFilterKeys::MODE, s.resizeMode.empty() ? PresetFilterKeys::MODE_STRETCH : s.resizeMode);
            resize.SetChildT<long long>(IFormatCodecVideo::TAG_WIDTH, s.width);
            resize.SetChildT<long long>(IFormatCodecVideo::TAG_HEIGHT, s.height);
        }
        Core::Property resizeFilter(PresetFilterKeys::RESIZE_FILTER_CLASS_ID);
        resizeFilter.SetChild(resize);
        stream.SetChild(resizeFilter);
        // The default 0/1 fails this test, so no rate filter is added; testing the denominator
        // also keeps out a ratio that divides by zero.
        if (s.frameRate.num > 0 && s.frameRate.den > 0) {
            Core::Property rateFilter(PresetFilterKeys::FRAME_RATE_FILTER_CLASS_ID);
            rateFilter.SetChild(Core::Property(IFormatCodecVideo::TAG_FPS, s.frameRate));
            stream.SetChild(rateFilter);
        }
        preset->AddStream(stream);
    }
    if (s.hasAudio) {
        Core::Property stream("");
        stream.SetChildT<std::string>(IPreset::KEY_TYPE_ID, IPreset::STREAM_TYPE_AUDIO);
        // Audio is never sized by quality here; an encoder without bitrate mode gets no rate
        // control.
        stream.SetChild(CodecNode(s.audio, IPreset::KEY_FILTER_AUDIO_CODEC, false, 0, s.audioBitrate));
        Core::Property resample(PresetFilterKeys::RESAMPLE_CLASS_ID);
        // Unlike the frame rate, this node is written even when nothing changes; 0 and negative
        // rates all become -1.
        resample.SetChildT<long long>(IFormatCodecAudio::TAG_SAMPLE_RATE, s.sampleRate > 0 ? s.sampleRate : -1);
        resample.SetChildT<std::string>(IFormatCodecAudio::TAG_LAYOUT, LayoutOfChannels(s.channels));
        Core::Property resampleFilter(PresetFilterKeys::RESAMPLE_FILTER_CLASS_ID);
        resampleFilter.SetChild(resample);
        stream.SetChild(resampleFilter);
        preset->AddStream(stream);
    }
    return preset;
}

} // namespace Conf
} // namespace Brenic
