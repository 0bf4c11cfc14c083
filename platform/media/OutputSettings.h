// What one conversion writes: the muxer and the encoder settings of each kind of output stream.
// Made from a preset (platform/presets) and an item's choices; read by the composition that
// builds decoders, filter graphs, encoders and the muxer.
#pragma once

#include "core/Property.h"

#include <cstdint>
#include <map>
#include <string>

namespace Brenic {
namespace Media {

enum class FrameSizeMode {
    Original,  // keep the source size
    Fit,       // scale to fit inside width x height, keeping the aspect ratio (padding where needed)
    UpTo,      // like Fit but never enlarge
    Custom,    // exactly width x height
    Half,      // half of the source size
    Quarter,   // a quarter of the source size
};

struct VideoOutputSettings {
    bool enabled = true;
    std::string encoder;             // FFmpeg encoder name ("libx264", "libvpx-vp9", "mjpeg", "png", "gif")
    FrameSizeMode sizeMode = FrameSizeMode::Original;
    int width = 0;                   // for Fit, UpTo and Custom
    int height = 0;
    bool evenSize = true;            // round the output size to even numbers (most video encoders need it)
    Core::Ratio frameRate{0, 1};     // 0/1 keeps the source rate
    std::string pixelFormat;         // "" picks the encoder's first supported format
    int64_t bitrate = 0;             // bit/s; 0 uses quality instead
    int quality = -1;                // CRF / qscale / encoder quality; -1 is the encoder's default
    std::string encoderPreset;       // "medium" for x264/x265, "8" for SVT-AV1; "" for none
    std::map<std::string, std::string> options;  // further encoder options, set by name
};

struct AudioOutputSettings {
    bool enabled = true;
    std::string encoder;             // "aac", "libmp3lame", "flac", "pcm_s16le", "libopus", "libvorbis", "ac3"
    int sampleRate = 0;              // 0 keeps the source rate (or the encoder's nearest supported one)
    int channels = 0;                // 0 keeps the source layout (clamped to what the encoder supports)
    int64_t bitrate = 0;             // bit/s; 0 is the encoder's default
    int maxTracks = 1;               // how many audio tracks the output may hold
    std::map<std::string, std::string> options;
};

struct OutputSettings {
    std::string container;           // FFmpeg muxer name ("mp4", "matroska", "webm", "mov", "avi", "mp3", "image2")
    std::string extension;           // output file extension without the dot ("mp4", "mkv", "jpg")
    VideoOutputSettings video;
    AudioOutputSettings audio;
    bool subtitles = false;          // the container can hold subtitles
    std::string subtitleEncoder;     // "mov_text", "srt", "ass", "webvtt"; "" = none
    bool singleImage = false;        // write one picture (image formats)
};

// The job file form (Core::PropertySerializer) of the settings, and back. Unknown keys are ignored;
// a missing key keeps its default.
Core::Property OutputSettingsToProperty(const OutputSettings& settings);
OutputSettings OutputSettingsFromProperty(const Core::Property& property);

} // namespace Media
} // namespace Brenic
