// The preset browser's pictures (preset, group and button pictures, acceleration marks) are
// drawn at build time and compiled into this static library: whoever shows them first registers
// them. Registering twice is harmless.
#pragma once

namespace Brenic {

void InitializePresetPictures();

} // namespace Brenic
