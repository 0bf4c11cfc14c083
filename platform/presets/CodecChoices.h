// What a custom preset may choose for one kind of stream in a container: the encoders that this
// FFmpeg has, that the container's muxer takes and that the preset catalogue already uses (so their
// settings are known to work here), each with the rate control, bitrates, sample rates, channel
// counts and frame rates it accepts.
#pragma once

#include "core/Property.h"
#include "presets/IPreset.h"

#include <string>
#include <vector>

namespace Brenic {
namespace Conf {

struct CodecChoice {
    std::string codecId;   // FFmpeg codec name ("h264")
    std::string encoder;   // FFmpeg encoder name ("libx264")
    std::string name;      // display name
    // The codec settings of a catalogue preset that uses the encoder (pixel format, options...).
    Core::Property codecNode;
    // How the output size can be chosen: by a bitrate, by a quality level, or (neither) not at all.
    bool bitrateMode = false;
    bool qualityMode = false;
    // The encoder's quality scale: lower numbers give better pictures.
    int qualityBest = 0;
    int qualityWorst = 0;
    int qualityDefault = 0;
    // Allowed bitrates (bit/s): the standard steps, or the two ends of a range when there are two.
    std::vector<long long> bitrates;
    // Empty when the encoder takes any.
    std::vector<int> sampleRates;
    std::vector<int> channelCounts;
    std::vector<Core::Ratio> frameRates;
};

// The choices for IPreset::STREAM_TYPE_VIDEO or STREAM_TYPE_AUDIO in a container, in the order the
// presets first use them; empty for an unknown container or a stream kind it does not take.
std::vector<CodecChoice> GetCodecChoices(const std::vector<SP<const IPreset>>& presets, const std::string& container,
                                         const std::string& streamType);

} // namespace Conf
} // namespace Brenic
