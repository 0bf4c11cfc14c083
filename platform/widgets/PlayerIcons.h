// The player's transport icons, drawn here as vector shapes (no image files): play, pause, frame
// steps, full screen, snapshot and the loudspeaker with and without sound. Each icon has a normal
// and a disabled look.
#pragma once

#include <QIcon>

namespace Brenic {
namespace Gui {

enum class PlayerIcon { Play, Pause, NextFrame, PrevFrame, Fullscreen, Snapshot, Volume, Muted };

QIcon MakePlayerIcon(PlayerIcon kind, int size = 24);

} // namespace Gui
} // namespace Brenic
