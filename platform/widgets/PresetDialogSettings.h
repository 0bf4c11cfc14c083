// Keys of the preset dialog library in the application's main settings store: the last used
// preset (its id and the kind of list it was chosen from) and the recently used presets.
#pragma once

#include <string>

namespace Brenic {
namespace Gui {
namespace Settings {

// The id of the last used preset (text).
inline const std::string lastUsedPresetId = "lastUsedPresetId";
// The kind of list the last used preset was chosen from (int).
inline const std::string lastUsedPresetType = "lastUsedPresetType";
// The recently used presets: a serialised array named with this key's text, oldest first.
inline const std::string lastUsedPresetsHistory = "lastUsedPresetsHistory";

} // namespace Settings
} // namespace Gui
} // namespace Brenic
