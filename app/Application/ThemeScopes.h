// The dialogs and panels that carry their share of the theme as their own style sheet: the rules
// that only concern them are neither parsed nor matched at the main window's start.
#pragma once

#include "framework/ILookAndFeelManager.h"

#include <vector>

namespace Brenic {
namespace ThemeScopes {

extern const char Preferences[];
extern const char CloseQuestion[];
extern const char WatchFolderSettings[];
extern const char WatchFolderLog[];
extern const char EffectsPanel[];
extern const char EffectsToolBar[];
extern const char ApplyEffects[];

// Each scope with the type names of the rules it takes: its own class's and those of the panels
// that are only ever inside it.
const std::vector<App::ThemeScope>& All();

} // namespace ThemeScopes
} // namespace Brenic
