// Keys of the preview player in the application's main settings store.
#pragma once

#include <string>

namespace Brenic {
namespace Settings {

// The preview's sound volume, 0..100.
inline const std::string audioVolume = "audioVolume";
inline constexpr int audioVolumeDefault = 100;
// Whether the preview's sound is muted.
inline const std::string audioIsMuted = "audioIsMuted";
inline constexpr bool audioIsMutedDefault = false;

} // namespace Settings
} // namespace Brenic
