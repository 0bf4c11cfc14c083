/*
 * Turns presets and group tags from the store into list rows for the browser's pages. Each fill
 * empties its list first, and MakeItem gives a row or null per preset, so one preset that fails
 * leaves the others in place. Group pages receive only group rows, while the ids of each group's
 * presets go into the caller's map under the same tag. The featured page joins the stored history,
 * the caller's presets and the defaults, and only the defaults are limited by the history length.
 */
#include "Presets/PresetsFiller.h"

#include "Presets/InGroupItem.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"

#include <QListWidget>

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <algorithm>

namespace Brenic {

PresetsFiller::PresetsFiller(SP<ClientAPI::PresetStorage> storage) : m_storage(std::move(storage)) {}

QListWidgetItem* PresetsFiller::MakeItem(const SP<const Conf::IPreset>& preset, PresetGroupType group)
{
    // Covers both the name lookup and the making of the row, so callers must test for null; the
    // log line copes with a null preset too.
    try {
        return m_itemCreator.CreatePresetItem(preset, m_storage->LocalizedName(preset), group);
    } catch (const std::exception& e) {
        LOG(WARNING) << "Preset " << (preset ? preset->GetId() : std::string()) << " is not listed: "
                     << boost::diagnostic_information(e);
        return nullptr;
    }
}

void PresetsFiller::FillPresets(QListWidget* list, GroupMap& groups, PresetGroupType group,
                                std::function<bool(std::string)> accept)
{
    list->clear();
    std::vector<std::string> tags;
    if (group == PresetGroupType::Users) {
        tags = m_storage->GetGroupTags(ClientAPI::PresetStorage::PresetGroupCustom);
    } else {
        // Dropped before refilling, so that tags which are gone or no longer accepted do not
        // linger in the map.
        groups.clear();
        switch (group) {
        case PresetGroupType::Devices: tags = m_storage->GetGroupTags(ClientAPI::PresetStorage::PresetGroupDevice); break;
        // Video and Audio start from the same format tags; only accept tells the two pages apart.
        case PresetGroupType::Video:
        case PresetGroupType::Audio: tags = m_storage->GetGroupTags(ClientAPI::PresetStorage::PresetGroupFormat); break;
        case PresetGroupType::Images: tags = m_storage->GetGroupTags(ClientAPI::PresetStorage::PresetGroupImages); break;
        default: break;
        }
    }

    std::vector<SP<const Conf::IPreset>> presets;
    for (const std::string& tag : tags) {
        if (accept && !accept(tag))
            continue;
        QListWidgetItem* groupItem = nullptr;
        // Made before the map entry, so a group whose row fails leaves neither a row nor ids
        // behind.
        if (group != PresetGroupType::Users) {
            try {
                groupItem = m_itemCreator.CreatePresetGroupItem(tag, m_storage->LocalizedName(tag));
            } catch (const std::exception& e) {
                LOG(WARNING) << "Group " << tag << " is not listed: " << boost::diagnostic_information(e);
                continue;
            }
        }
        m_storage->GetPresetsByTag(tag, presets);
        std::vector<std::string> ids;
        for (const SP<const Conf::IPreset>& preset : presets)
            ids.push_back(preset->GetId());
        if (group == PresetGroupType::Users) {
            for (const SP<const Conf::IPreset>& preset : presets)
                if (QListWidgetItem* item = MakeItem(preset, PresetGroupType::Users))
                    list->addItem(item);
        } else {
            groups[tag] = std::move(ids);
            list->addItem(groupItem);
        }
    }
}

bool PresetsFiller::HasUserPresets() const
{
    return m_storage->HasGroupPresets(ClientAPI::PresetStorage::PresetGroupCustom);
}

void PresetsFiller::FillFeaturedList(QListWidget* list, std::vector<SP<const Conf::IPreset>> presets)
{
    list->clear();
    m_history.LoadLastUsed();
    const std::deque<std::string> history = m_history.GetLastUsed();
    // The history runs oldest first and each preset goes to the front, so the newest ends on top:
    // history a, b with x passed in gives b, a, x. An id the store does not find takes no place
    // and leaves its room to a default.
    for (const std::string& id : history) {
        if (SP<const Conf::IPreset> preset = m_storage->GetPreset(id))
            presets.insert(presets.begin(), preset);
        else
            LOG(WARNING) << "Can not load one of last used presets by id: " << id;
    }
    AppendDefaultPresets(m_storage, presets);
    for (const SP<const Conf::IPreset>& preset : presets)
        if (QListWidgetItem* item = MakeItem(preset, PresetGroupType::Popular))
            list->addItem(item);
}

void PresetsFiller::AppendDefaultPresets(SP<ClientAPI::PresetStorage> storage, std::vector<SP<const Conf::IPreset>>& presets)
{
    App::Application* app = App::Application::Instance();
    const std::shared_ptr<App::ISettingsManager> settings = app ? app->GetSettingsManager() : nullptr;
    const int length = settings ? settings->GetInt(Settings::featuredPresetsHistoryLength, Settings::featuredPresetsHistoryLengthDefault)
                                : Settings::featuredPresetsHistoryLengthDefault;
    // Signed, so a list already longer than the length gives a negative room and returns instead
    // of wrapping to a huge count.
    const int room = length - int(presets.size());
    if (room <= 0)
        return;
    std::vector<SP<const Conf::IPreset>> defaults = storage->GetPresetsByTag(Conf::IPreset::KEY_DEFAULT_PRESET);
    defaults.erase(std::remove_if(defaults.begin(), defaults.end(),
                                  [&](const SP<const Conf::IPreset>& d) {
                                      return std::any_of(presets.begin(), presets.end(), [&](const SP<const Conf::IPreset>& p) {
                                          return p->GetId() == d->GetId();
                                      });
                                  }),
                   defaults.end());
    // With length 10, seven presets and five defaults of which one is already listed, room is 3,
    // four defaults remain and the first 3 are appended.
    const size_t count = std::min(size_t(room), defaults.size());
    presets.insert(presets.end(), defaults.begin(), defaults.begin() + long(count));
}

void PresetsFiller::FillSearchList(QListWidget* list, std::vector<SP<const Conf::IPreset>> presets)
{
    list->clear();
    for (const SP<const Conf::IPreset>& preset : presets) {
        QListWidgetItem* item = MakeItem(preset, PresetGroupType::None);
        // A row that could not be made is left out before its icon is asked for.
        if (!item)
            continue;
        InGroupItem::AddToList(list, item, m_itemCreator.PresetIcon(preset, std::string()), nullptr);
    }
}

} // namespace Brenic
