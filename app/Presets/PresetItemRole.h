// The data roles of preset list entries: everything the browser, the list filler, the presets
// controller, the main window and the watch-folder dialog know of an entry is stored under these.
#pragma once

#include <Qt>

namespace Brenic {

enum PresetItemRole {
    PresetItemIdRole = Qt::UserRole + 1,        // 257 QString: marks an entry as a preset
    PresetItemGroupTagRole = Qt::UserRole + 2,  // 258 QString: group entries only
    PresetItemNameRole = Qt::UserRole + 3,      // 259 QString: display name
    PresetItemIconRole = Qt::UserRole + 4,      // 260 QIcon: the preset's picture
    PresetItemGroupTypeRole = Qt::UserRole + 5, // 261 int: PresetGroupType of the list it was made for
    PresetItemFormatRole = Qt::UserRole + 6,    // 262 QString: format name in upper case
    PresetItemResolutionRole = Qt::UserRole + 7,// 263 QString: frame size text, empty without video
    PresetItemVideoRole = Qt::UserRole + 8,     // 264 QString: video codec, or "No video"
    PresetItemAudioRole = Qt::UserRole + 9,     // 265 QString: audio codec, empty without audio
    PresetItemNoIconRole = Qt::UserRole + 10,   // 266 never set: the role of no mark
    PresetItemLosslessIconRole = Qt::UserRole + 11,  // 267 QIcon
    PresetItemIntelIconRole = Qt::UserRole + 12,     // 268 QIcon
    PresetItemCudaIconRole = Qt::UserRole + 13,      // 269 QIcon
    PresetItemNvencIconRole = Qt::UserRole + 14,     // 270 QIcon
    PresetItemAdditionalIconRole = Qt::UserRole + 15,// 271 int: the role (266-270) of the item's mark
};

} // namespace Brenic
