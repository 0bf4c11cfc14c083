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

// How long the full-screen control panel takes to slide in or out, in milliseconds.
inline const std::string CONTROL_PANEL_SHOWHIDE_DURATION = "controlPanelShowHideDuration";
inline constexpr int CONTROL_PANEL_SHOWHIDE_DURATION_DEFAULT = 300;
// How long the mouse rests in full-screen mode before the control panel hides, in milliseconds.
inline const std::string FULLSCREEN_INACTIVITY_TIMEOUT = "fullscreenInactivityTimeout";
inline constexpr int FULLSCREEN_INACTIVITY_TIMEOUT_DEFAULT = 3000;

// The preview's last view mode (PlayerViewMode's values; anything else counts as the output view).
inline const std::string playerViewMode = "playerViewMode";
inline constexpr int playerViewModeInput = 0;
inline constexpr int playerViewModeOutput = 1;
// The image format (file suffix) and the folder of the last saved snapshot.
inline const std::string snapshotFormat = "snapshotFormat";
inline const std::string snapshotFormatDefault = "png";
inline const std::string snapshotDestinationPath = "snapshotDestinationPath";

} // namespace Settings
} // namespace Brenic
