// Standard-library types that travel in QVariants and queued signals.
#pragma once

#include <QMetaType>
#include <string>

Q_DECLARE_METATYPE(std::string)
