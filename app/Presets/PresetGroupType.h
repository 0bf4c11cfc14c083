// The kind of a preset list, which is also the page of the preset browser that shows it. The
// values are stored (the last used preset's type) and carried as int in item data and signals.
#pragma once

namespace Brenic {

enum class PresetGroupType : int {
    Popular = 0,
    Devices = 1,
    Video = 2,
    Audio = 3,
    Images = 4,
    Users = 5,
    // An entry made outside the pages: a search row, a detected device's preset.
    None = 6,
};

} // namespace Brenic
