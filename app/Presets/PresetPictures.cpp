/*
 * Registers four compiled-in Qt resource sets once per process, whichever thread asks first.
 */
#include "Presets/PresetPictures.h"

#include <QtGlobal>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void RegisterPresetPictures()
{
    // Without these references the linker may drop the static library's resource objects.
    Q_INIT_RESOURCE(preset_pictures);
    Q_INIT_RESOURCE(preset_pictures_fitted);
    Q_INIT_RESOURCE(preset_pictures_fitted_start);
    Q_INIT_RESOURCE(preset_pictures_decoded);
}

namespace Brenic {

void InitializePresetPictures()
{
    static std::once_flag once;
    // Concurrent callers block here until the first registration has finished.
    std::call_once(once, RegisterPresetPictures);
}

} // namespace Brenic
