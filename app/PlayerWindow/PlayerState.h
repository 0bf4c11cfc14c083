// Which layout the player window shows: the preview alone, or the preview with the effect editor.
#pragma once

#include <QMetaType>

namespace Brenic {

enum class PlayerState { Player = 1, Editor = 2 };

} // namespace Brenic

Q_DECLARE_METATYPE(Brenic::PlayerState)
