// Which hardware accelerators FFmpeg can open on this machine, and which of them a preset's video
// encoder could use. Probing opens and closes each device once; it may take a moment.
#pragma once

#include "engine/ITranscoderDataItemInfo.h"
#include "presets/IPreset.h"

#include <string>
#include <vector>

namespace Brenic {

struct FeaturesAccelerator {
    ITranscoderDataItemInfo::TranscodingFeatures feature = ITranscoderDataItemInfo::FEATURE_NONE;
    std::string encoderSuffix;  // FFmpeg names its encoders for the device "<codec>_<suffix>"
};

// The accelerators whose device opens (VAAPI and QSV count as Intel hardware, CUDA as NVENC),
// in that order of preference. Empty on machines without them.
std::vector<FeaturesAccelerator> ProbeHardwareAccelerators();

// The first accelerator that has an encoder for the codec of the preset's video encoder;
// FEATURE_NONE for presets without video, for unknown encoders and when none fits.
ITranscoderDataItemInfo::TranscodingFeatures GetPresetAcceleration(const Conf::IPreset& preset,
                                                                   const std::vector<FeaturesAccelerator>& found);

} // namespace Brenic
