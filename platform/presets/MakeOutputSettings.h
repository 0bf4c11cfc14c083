// Turns a preset into the settings the conversion writes with: muxer, extension, encoders and
// their options, picture size and rate, sound rate and channels, bitrates, stream limits.
#pragma once

#include "media/OutputSettings.h"
#include "presets/IPreset.h"

namespace Brenic {
namespace Conf {

// Throws PresetException for a container this build does not know. A stream kind the preset
// lacks is disabled (an audio preset gives video.enabled = false). The last stream of a kind
// counts. A bitrate mode of TAG_BITRATE_MODE_CBR_AUTO, which needs the source, falls back to the
// preset's quality, else to its bitrate.
Media::OutputSettings MakeOutputSettings(const IPreset& preset);

} // namespace Conf
} // namespace Brenic
