// Font set-up for the text filters of the processing core.
#pragma once

#include "core/ioPath.h"

namespace Brenic {
namespace ClientAPI {

// Checks the given font configuration file. The filters use the system's fontconfig set-up, which
// needs no preparation here; the process environment is never changed. Safe on any thread.
void FontsSetup(const ioPath& fontConfigFile);

} // namespace ClientAPI
} // namespace Brenic
