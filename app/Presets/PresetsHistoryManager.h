// The recently used presets behind the browser's Popular page, oldest first, and the last used
// preset's id, kept in the application's main settings store.
#pragma once

#include <deque>
#include <string>

namespace Brenic {

class PresetsHistoryManager {
public:
    // Replaces the queue with the stored history (nothing stored keeps the queue; a stored text
    // that does not parse as a list of ids leaves it empty, with a warning).
    void LoadLastUsed();
    void SaveLastUsed();
    // Makes the id the newest entry (once), drops the oldest beyond the history length, stores.
    void AddPresetToLastUsedHistory(std::string presetId);
    // Removes the id and stores the queue, when it was there.
    void DeleteFromLastUsed(const std::string& presetId);

    std::string GetLastUsedPreset();
    void SaveLastUsedPreset(const std::string& presetId);

    // Oldest first.
    const std::deque<std::string>& GetLastUsed() const { return m_lastUsed; }

private:
    std::deque<std::string> m_lastUsed;
};

} // namespace Brenic
