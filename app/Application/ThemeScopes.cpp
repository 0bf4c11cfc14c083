#include "Application/ThemeScopes.h"

namespace Brenic {
namespace ThemeScopes {

const char Preferences[] = "Preferences";
const char CloseQuestion[] = "CloseQuestion";
const char WatchFolderSettings[] = "WatchFolderSettings";
const char WatchFolderLog[] = "WatchFolderLog";
const char EffectsPanel[] = "EffectsPanel";
const char EffectsToolBar[] = "EffectsToolBar";
const char ApplyEffects[] = "ApplyEffects";

// The device detection dialog's rules stay on the application: given to the dialog as its own sheet,
// its preset box loses the padding above its contents.
const std::vector<App::ThemeScope>& All()
{
    static const std::vector<App::ThemeScope> scopes = {
        {Preferences, {"Brenic--SettingsDialog"}},
        {CloseQuestion, {"Brenic--CloseConformationDialog"}},
        {WatchFolderSettings, {"Brenic--WatchFolderSettingsDialog"}},
        {WatchFolderLog, {"Brenic--WatchFolderLogViewer", "WatchFolderLogString", "WatchFolderLogSeparator"}},
        {EffectsPanel,
         {"Brenic--EffectsWidget", "Brenic--WatermarkWidget", "Brenic--CaptionsSettingsWidget",
          "Brenic--SubtitlesSettingsWidget", "Brenic--StabilizerSettingsWidget", "Brenic--WatermarkSettingsWidget"}},
        {EffectsToolBar, {"Brenic--EffectsToolBar"}},
        {ApplyEffects, {"ApplyEffectsDialog"}},
    };
    return scopes;
}

} // namespace ThemeScopes
} // namespace Brenic
