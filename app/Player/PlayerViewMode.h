// Which picture the preview shows; the values are the stream selectors' input indexes.
#pragma once

#include <QMetaType>

namespace Brenic {

enum class PlayerViewMode { Input = 0, Output = 1 };

} // namespace Brenic

Q_DECLARE_METATYPE(Brenic::PlayerViewMode)
