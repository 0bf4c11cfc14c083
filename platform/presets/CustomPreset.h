// A custom preset from the choices of the preset editor: container, video and audio encoders with
// their rate control, frame size and rate, sample rate and channels.
#pragma once

#include "presets/CodecChoices.h"
#include "presets/Preset.h"

#include <string>

namespace Brenic {
namespace Conf {

struct CustomPresetSettings {
    std::string name;
    std::string container;

    bool hasVideo = false;
    CodecChoice video;
    bool videoByQuality = false;  // else by bitrate, when the encoder is sized at all
    int quality = 0;
    long long videoBitrate = 0;
    // PresetFilterKeys::FRAME_SIZE_* ; a custom size also has a resize mode (MODE_UP_TO, ...).
    std::string frameSizeMode;
    std::string resizeMode;
    int width = 0;
    int height = 0;
    Core::Ratio frameRate{0, 1};  // 0/1 keeps the source's

    bool hasAudio = false;
    CodecChoice audio;
    long long audioBitrate = 0;
    int sampleRate = -1;  // -1 keeps the source's
    int channels = 0;     // 0 keeps the source's
};

// The preset, without id and tags (the store gives a user preset both).
SP<Preset> MakeCustomPreset(const CustomPresetSettings& settings);

// The layout name of a channel count (1 "mono", 2 "stereo", 6 "5.1", 8 "7.1"); "unknown" keeps the
// source's layout.
std::string LayoutOfChannels(int channels);

} // namespace Conf
} // namespace Brenic
