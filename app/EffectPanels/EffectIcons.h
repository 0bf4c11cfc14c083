// The pictures of the effects tool bar and the settings pages, drawn as vector shapes in code (no
// image files): one per effect, the rotate and flip buttons, the hint and warning marks and the trim
// page's four help marks. Each icon has a normal, a checked and a disabled look.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace Brenic {
namespace EffectIcons {

enum class Kind {
    Stabilize, AdjustAudio, AdjustVideo, Subtitles, Watermark, Crop, Rotate, Trim,
    RotateClockwise, RotateCounterClockwise, FlipHorizontally, FlipVertically,
    Hint, Warning, Applied, Scissors, Trash, Marker, SkipFrame
};

QIcon Make(Kind kind, int size = 24);
// One look of the icon (for labels).
QPixmap MakePixmap(Kind kind, int size = 24);

} // namespace EffectIcons
} // namespace Brenic
