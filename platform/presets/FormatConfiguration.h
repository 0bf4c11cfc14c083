// The format configuration: which input extensions each group accepts, and what kind of
// output a container id gives.
#pragma once

#include <string>
#include <vector>

namespace Brenic {
namespace Conf {

// Extensions without the dot for IFormatFile::GROUP_ALL_VIDEO, GROUP_ALL_AUDIO, GROUP_ALL_IMAGES
// or GROUP_DVD: lower-case forms first, then the upper-case forms (cameras write "CLIP.MOV").
// An unknown group gives an empty list.
std::vector<std::string> GetSupportedFormatExtensions(const std::string& group);
// A short tip shown beside the group's dialog filter; empty for every group here.
std::string GetFormatExtentionTip(const std::string& group);

// Whether a container id (or a probed format id such as "png_pipe") is a still-image format.
bool IsImageContainer(const std::string& id);
// Whether an output container id holds sound only.
bool IsAudioContainer(const std::string& id);

// Group tags of presets: "format_..." and "device_..." (IPreset's prefixes).
bool IsFormatGroupTag(const std::string& tag);
bool IsDeviceGroupTag(const std::string& tag);

} // namespace Conf
} // namespace Brenic
