// Fills the preset browser's lists from the preset store: the group pages (one group entry per
// accepted tag, with the group's preset ids in a map), the Users page, the Popular page (the
// recently used presets, newest first, then default presets up to the history length) and the
// search list (one row per preset).
#pragma once

#include "Presets/PresetGroupType.h"
#include "Presets/PresetItemCreator.h"
#include "Presets/PresetsHistoryManager.h"
#include "presets/IPreset.h"
#include "presets/PresetStorage.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QListWidget;

namespace Brenic {

class PresetsFiller {
public:
    using GroupMap = std::map<std::string, std::vector<std::string>>;

    explicit PresetsFiller(SP<ClientAPI::PresetStorage> storage);

    // One page: Devices, Video, Audio, Images (their group map is rebuilt) or Users (the map is
    // left alone). accept decides per group tag whether it belongs on the page.
    void FillPresets(QListWidget* list, GroupMap& groups, PresetGroupType group,
                     std::function<bool(std::string)> accept = [](std::string) { return true; });
    // The Popular page: the history, newest first, then presets, then default presets.
    void FillFeaturedList(QListWidget* list, std::vector<SP<const Conf::IPreset>> presets);
    // Appends default presets not already in presets while it is shorter than the history length.
    void AppendDefaultPresets(SP<ClientAPI::PresetStorage> storage, std::vector<SP<const Conf::IPreset>>& presets);
    // Whether the Users page has presets to show.
    bool HasUserPresets() const;
    // One row per preset, in the given order.
    void FillSearchList(QListWidget* list, std::vector<SP<const Conf::IPreset>> presets);

    PresetsHistoryManager& GetHistoryManager() { return m_history; }

private:
    // The entry, or none (with a warning) when the preset cannot be shown.
    QListWidgetItem* MakeItem(const SP<const Conf::IPreset>& preset, PresetGroupType group);

    SP<ClientAPI::PresetStorage> m_storage;
    PresetItemCreator m_itemCreator;
    PresetsHistoryManager m_history;
};

} // namespace Brenic
