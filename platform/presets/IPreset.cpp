/*
 * Defines the tag and key strings that presets are described with, and reads a customised preset's
 * origin back out of its tags.
 */
#include "presets/IPreset.h"

namespace Brenic {
namespace Conf {

const std::string IPreset::FORMAT_TAG_PREFIX = "format_";
const std::string IPreset::DEVICE_TAG_PREFIX = "device_";
const std::string IPreset::KEY_DEFAULT_PRESET = "default_preset";
const std::string IPreset::KEY_USER_PRESET = "user_preset";
const std::string IPreset::IS_TEMPORARY = "is_temporary";
const std::string IPreset::KEY_STREAMS = "streams";
const std::string IPreset::KEY_FORMAT = "format";
// This begins with FORMAT_TAG_PREFIX, so a prefix test for format tags also accepts image tags.
const std::string IPreset::IMAGE_TAG_PREFIX = "format_image_";
const std::string IPreset::CUSTOM_TAG_PREFIX = "custom_";
const std::string IPreset::KEY_TYPE_ID = "type";
const std::string IPreset::STREAM_TYPE_VIDEO = "video";
const std::string IPreset::STREAM_TYPE_AUDIO = "audio";
const std::string IPreset::KEY_FILTER_VIDEO_CODEC = "videoCodec";
const std::string IPreset::KEY_FILTER_AUDIO_CODEC = "audioCodec";

const std::string BASE_PRESET_TAG_PREFIX = "base_";

std::string BasePresetId(const IPreset& preset)
{
    for (const std::string& tag : preset.GetTags()) {
        // The first matching tag decides: "base_mp4" gives "mp4". A tag of just the prefix gives
        // an empty id, the same as no base preset.
        if (tag.compare(0, BASE_PRESET_TAG_PREFIX.size(), BASE_PRESET_TAG_PREFIX) == 0)
            return tag.substr(BASE_PRESET_TAG_PREFIX.size());
    }
    return std::string();
}

} // namespace Conf
} // namespace Brenic
