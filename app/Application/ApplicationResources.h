// The application's compiled-in resources (pictures, sounds, tables) live in a static library:
// whoever shows them first registers them. Registering twice is harmless.
#pragma once

namespace Brenic {

void InitializeApplicationResources();

} // namespace Brenic
