/*
 * Keeps the queue of recently used preset ids in memory and mirrors it as one serialized array in
 * a settings string; the last used preset's id is a separate setting. Adding or deleting an id
 * writes the whole queue over the stored text, so LoadLastUsed has to come first if the stored
 * entries are to survive. Without a settings store, loading and saving do nothing but log a
 * warning, and the queue lives on in memory only.
 */
#include "Presets/PresetsHistoryManager.h"

#include "core/DataStream.h"
#include "core/Property.h"
#include "core/PropertySerializer.h"
#include "engine/EngineSettings.h"
#include "framework/Application.h"
#include "framework/ISettingsManager.h"
#include "widgets/PresetDialogSettings.h"

#include <boost/exception/diagnostic_information.hpp>
#include <glog/logging.h>

#include <algorithm>
#include <memory>

namespace Brenic {

namespace {

// Fetched for each operation: the store belongs to the application object.
std::shared_ptr<App::ISettingsManager> Store()
{
    App::Application* app = App::Application::Instance();
    std::shared_ptr<App::ISettingsManager> store = app ? app->GetSettingsManager() : nullptr;
    if (!store)
        LOG(WARNING) << "The recently used presets are not kept: there is no settings store";
    return store;
}

size_t HistoryLength(const App::ISettingsManager& store)
{
    // A negative setting counts as 0; cast directly to size_t it would become a huge length and
    // nothing would ever be trimmed.
    return size_t(std::max(0, store.GetInt(Settings::featuredPresetsHistoryLength, Settings::featuredPresetsHistoryLengthDefault)));
}

} // namespace

void PresetsHistoryManager::LoadLastUsed()
{
    const std::shared_ptr<App::ISettingsManager> store = Store();
    if (!store)
        return;
    const std::string text = store->GetString(Gui::Settings::lastUsedPresetsHistory, std::string());
    if (text.empty())
        return;
    // Cleared before parsing, so text that cannot be read does not leave older entries behind.
    // Array members that are not strings are skipped.
    m_lastUsed.clear();
    try {
        Core::Property root("");
        Core::PropertySerializer::Deserialize(root, Core::DataInputString::Create(text), true);
        if (!root.IsArray()) {
            LOG(WARNING) << "Can not parse last used presets history";
            return;
        }
        for (size_t i = 0; i < root.Count(); ++i) {
            const Core::Property child = root.GetChild(i);
            if (child.IsString())
                m_lastUsed.push_back(child.GetString());
        }
    } catch (const std::exception& e) {
        LOG(ERROR) << "Exception caught while reading last used presets history. Details: "
                   << boost::diagnostic_information(e);
    }
}

void PresetsHistoryManager::SaveLastUsed()
{
    const std::shared_ptr<App::ISettingsManager> store = Store();
    if (!store)
        return;
    Core::Property root(Gui::Settings::lastUsedPresetsHistory);
    // Set even when there are no ids to add, because LoadLastUsed accepts nothing but an array.
    root.SetArrayType();
    for (const std::string& id : m_lastUsed)
        root.Add(Core::Property("", id));
    const SP<Core::DataOutputString> text = Core::DataOutputString::Create();
    Core::PropertySerializer::Serialize(root, text, true);
    store->SetString(Gui::Settings::lastUsedPresetsHistory, text->GetString());
}

void PresetsHistoryManager::AddPresetToLastUsedHistory(std::string presetId)
{
    // Removing the id first makes a repeated choice move to the end instead of appearing twice.
    // With length 3 and a, b, c queued, adding a gives b, c, a; adding d then drops b and leaves
    // c, a, d. A length of 0 empties the queue.
    m_lastUsed.erase(std::remove(m_lastUsed.begin(), m_lastUsed.end(), presetId), m_lastUsed.end());
    m_lastUsed.push_back(std::move(presetId));
    if (const std::shared_ptr<App::ISettingsManager> store = Store()) {
        const size_t length = HistoryLength(*store);
        while (m_lastUsed.size() > length)
            m_lastUsed.pop_front();
    }
    SaveLastUsed();
}

void PresetsHistoryManager::DeleteFromLastUsed(const std::string& presetId)
{
    const auto it = std::find(m_lastUsed.begin(), m_lastUsed.end(), presetId);
    // An unknown id changes nothing, so the settings are not written.
    if (it == m_lastUsed.end())
        return;
    m_lastUsed.erase(it);
    SaveLastUsed();
}

std::string PresetsHistoryManager::GetLastUsedPreset()
{
    const std::shared_ptr<App::ISettingsManager> store = Store();
    return store ? store->GetString(Gui::Settings::lastUsedPresetId, std::string()) : std::string();
}

void PresetsHistoryManager::SaveLastUsedPreset(const std::string& presetId)
{
    if (const std::shared_ptr<App::ISettingsManager> store = Store())
        store->SetString(Gui::Settings::lastUsedPresetId, presetId);
}

} // namespace Brenic
