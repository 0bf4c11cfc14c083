// The player's icons, drawn here as vector shapes (no image files): play, pause, frame steps, full
// screen, snapshot, the loudspeaker with and without sound, and the trim tools' scissors and trash
// can. Each icon has a normal and a disabled look.
#pragma once

#include <QIcon>
#include <QPixmap>

#include <functional>

class QColor;
class QPainter;

namespace Brenic {
namespace Gui {

enum class PlayerIcon { Play, Pause, NextFrame, PrevFrame, Fullscreen, Snapshot, Volume, Muted, Scissors, Trash, Undo, Redo };

QIcon MakePlayerIcon(PlayerIcon kind, int size = 24);

// Draws the shape of one icon in this colour on a 24 x 24 grid (scale the painter for another
// size), for pictures elsewhere that must show the same mark, such as help texts naming a button.
void DrawPlayerIcon(QPainter& painter, PlayerIcon kind, const QColor& color);

// A transparent size x size picture on which `draw` paints, antialiased, on a 24 x 24 grid: how the
// program's vector icons become pixels.
QPixmap RenderOnIconGrid(int size, const std::function<void(QPainter&)>& draw);

} // namespace Gui
} // namespace Brenic
