// Keys of device detection in the application's main settings store.
#pragma once

#include <string>

namespace Brenic {
namespace Settings {

// The devices the user asked not to be offered again: a serialised array named with this key's
// text, oldest first, each entry an array with "vendorID" and "productID".
inline const std::string disabledDevices = "disabledDevices";
// How many disabled devices are kept (the newest); 0 keeps none, a negative value keeps all.
inline const std::string disabledDevicesMaxCount = "disabledDevicesMaxCount";
inline constexpr int disabledDevicesMaxCountDefault = 20;
// Whether the tip about automatic detection was shown once (it is shown once per installation).
inline const std::string autoDetectTooltipWasShown = "autoDetectTooltipWasShown";

} // namespace Settings
} // namespace Brenic
