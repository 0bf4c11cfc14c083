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

} // namespace Conf
} // namespace Brenic
