// The application's usage statistics: application, item, conversion, preference, interface and
// update events with their parameters, handed to the usage tracker. Only with the user's consent
// ("sendStatistics" in the product settings, off until the user ticks it): without it the handler
// has no tracker and every operation returns at once. Withdrawing consent while the program runs
// drops the tracker at once; giving it counts from the next start. Everything runs on the GUI
// thread (the model's events come through the GUI adapter).
#pragma once

#include "Application/Constants.h"
#include "EngineBridge/TranscoderModelEventGUIAdapter.h"
#include "engine/ITranscoderModelEvent.h"
#include "framework/ISettingsManager.h"
#include "framework/IUpdateManagerObserver.h"
#include "presets/PresetStorage.h"
#include "proc/TranscodingErrors.h"

#include <QVariant>
#include <array>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

namespace Brenic {

namespace Tracking {
class GeneralBrenicTracker;
}
class TranscoderModel;

class StatisticsHandler : public App::IUpdateManagerObserver,
                          public virtual ITranscoderModelEvent,
                          private App::ISettingsObserver {
public:
    using Params = std::map<std::string, std::string>;

    // The names, keys and values below are constant data: nothing of them is made when the program
    // starts.

    // Event names.
    static constexpr char NAME_CONVERTING_SUCCESS[] = "CONVERTING_SUCCESS";
    static constexpr char NAME_CONVERTING_FAILED[] = "CONVERTING_FAILED";
    static constexpr char NAME_FILE_ADDED[] = "FILE_ADDED";
    static constexpr char NAME_FILE_NOT_OPEN[] = "FILE_NOT_OPEN";
    static constexpr char NAME_FILE_AUDIO_CHANGE[] = "MAIN_WINDOW_FILE_AUDIO_CHANGE";
    static constexpr char NAME_ENCODER_CREATED[] = "ENCODER_CREATED";
    static constexpr char NAME_CONVERT_STARTED[] = "CONVERT_STARTED";
    static constexpr char NAME_PRESET_CHANGE[] = "PRESET_CHANGE";
    static constexpr char NAME_EXPORT[] = "EXPORT";
    static constexpr char NAME_PREF_CHANGE[] = "PREF_CHANGE";
    static constexpr char NAME_PRESETS_TAB_CLICKED[] = "PRESETS_TAB_CLICKED";
    static constexpr char NAME_PLAYER_LAUNCH[] = "PLAYER_LAUNCH";
    static constexpr char NAME_EDITOR_LAUNCH[] = "EDITOR_LAUNCH";
    static constexpr char NAME_DEVICE_DETECT_CLICKED[] = "DEVICE_DETECT_CLICKED";
    static constexpr char NAME_DEVICE_DETECTED[] = "DEVICE_DETECTED";
    static constexpr char NAME_DEVICE_NOT_DETECTED[] = "DEVICE_NOT_DETECTED";
    static constexpr char NAME_UPDATE_ALL_SHOW[] = "UPDATE_ALL_SHOW";
    static constexpr char NAME_UPDATE_FIRST_SHOW[] = "UPDATE_FIRST_SHOW";
    static constexpr char NAME_UPDATE_CLICK[] = "UPDATE_CLICK";
    // Parameter keys.
    static constexpr char KEY_DVD_INPUT[] = "DVD_INPUT";
    static constexpr char KEY_FILE_EXTENSION[] = "FILE_EXTENSION";
    static constexpr char KEY_COPY_PROTECTED_FILE[] = "COPY_PROTECTED_FILE";
    static constexpr char KEY_REASON[] = "REASON";
    static constexpr char KEY_SUBTITLE_ENCODING[] = "SUBTITLE_ENCODING";
    static constexpr char KEY_TRANSCODING_ERROR[] = "TRANSCODING_ERROR";
    static constexpr char KEY_ENCODER_ID[] = "ENCODER_ID";
    static constexpr char KEY_ITEM_COUNT[] = "ITEM_COUNT";
    static constexpr char KEY_JOIN_MODE[] = "JOIN_MODE";
    static constexpr char KEY_AUTOCONVERT_MODE[] = "AUTOCONVERT_MODE";
    static constexpr char KEY_AUTO_UPDATE_CHECKING[] = "AUTO_UPDATE_CHECKING";
    static constexpr char KEY_APP_LANGUAGE[] = "APP_LANGUAGE";
    static constexpr char KEY_OVERWRITE_OUTPUT_FILES[] = "OVERWRITE_OUTPUT_FILES";
    static constexpr char KEY_OPEN_OUTPUT_FOLDER[] = "OPEN_OUTPUT_FOLDER";
    static constexpr char KEY_PLAY_SOUND_AFTER_CONVERSION[] = "PLAY_SOUND_AFTER_CONVERSION";
    static constexpr char KEY_RAPIDCOPY_ENABLED[] = "RAPIDCOPY_ENABLED";
    static constexpr char KEY_USE_SOFTWARE_OPENGL[] = "USE_SOFTWARE_OPENGL";
    static constexpr char KEY_OLD_VERSION[] = "OLD_VERSION";
    static constexpr char KEY_NEW_VERSION[] = "NEW_VERSION";
    static constexpr char KEY_COMPLETE_INFO[] = "COMPLETE_INFO";
    // Parameter values.
    static constexpr char VAR_YES[] = "YES";
    static constexpr char VAR_NO[] = "NO";
    static constexpr char VAR_SUCCESS[] = "SUCCESS";
    static constexpr char VAR_ERROR[] = "ERROR";
    static constexpr char VAR_BAD_FILE[] = "BAD_FILE";
    static constexpr char VAR_DRM_FILE[] = "DRM_FILE";
    static constexpr char VAR_DVD_TITLE[] = "dvd title";
    // The prefix of the settings keys the handler keeps for itself.
    static constexpr char STORAGE_PREFIX[] = "Usage/";

    // Statistics name of each processing error code, in the order of the codes.
    struct ErrorDescription {
        Proc::TranscodingErrors code;
        char name[40];
    };
    static const std::array<ErrorDescription, 36> s_errorDescriptions;
    // Watched settings key -> (its default, statistics key); filled by the first handler.
    static std::map<std::string, std::pair<QVariant, std::string>> s_watchingPreferences;

    // The name of an error code; empty for 0 and for a code without a name.
    static std::string ErrorName(Proc::TranscodingErrors code);
    static std::map<std::string, std::pair<QVariant, std::string>> CreateWatchingPreferencesMap();

    // Sets up the tracker (with consent) and reports the start, then listens to the model and the
    // settings stores.
    explicit StatisticsHandler(TranscoderModel& model);
    ~StatisticsHandler() override;
    StatisticsHandler(const StatisticsHandler&) = delete;
    StatisticsHandler& operator=(const StatisticsHandler&) = delete;

    // Whether events are recorded (consent given at start and not withdrawn since).
    bool HasTracker() const { return static_cast<bool>(m_tracker); }

    void SetPresetStorage(SP<ClientAPI::PresetStorage> storage) { m_presetStorage = std::move(storage); }
    void SetAfterConversionMode(WhenCompleteMode mode) { m_whenCompleteMode = mode; }

    // Item and conversion events.
    void OnItemChanged(const std::string& uid) override;
    void OnTranscodingTaskComplete(const std::string& uid) override;
    void OnTranscodingTaskCompositionCreated(const std::string& uid, const std::vector<std::string>& encoders) override;
    void TrackFileAdded(const std::string& uid, bool copyProtected);
    void TrackFileNotOpen(const std::string& uid, bool drm);
    void TrackFileAudioChange();
    // watchFolder: whether the watch folder is enabled.
    void TrackConvertStarted(bool watchFolder);
    // pauses: the pauses of the run (not reported).
    void TrackStatOnAllTranscodingFinished(unsigned long pauses);
    void TrackExport(const std::string& moduleName, bool success, const std::map<std::string, std::string>& parameters);

    // Preference and interface events.
    void HandleSettingChanged(const std::string& key, const QVariant& value, const std::string& text, bool noPrevious);
    void TrackOpenGLChange(bool software);
    void TrackShowPlayer(bool editorMode);
    void TrackDeviceDetectClicked();
    void TrackDeviceDetected(bool found);
    void TrackPresetsTabClicked(int tab);

    // Update events.
    void UpdateShowEvent(const Core::Version& installed, const Core::Version& offered) override;
    void UpdateClickEvent(const Core::Version& installed, const Core::Version& offered) override;
    void BeforeShowEvent() override {}
    void AfterShowEvent() override {}

private:
    void InitializeTracker();
    void TrackCrashedSessions();
    void TrackApplicationStarted();
    void Send(const std::string& event, const Params& params);
    void OnSettingChanged(const std::string& key, const QVariant& oldValue, const QVariant& newValue) override;

    TranscoderModel& m_model;
    std::map<std::string, std::set<int>> m_seenStatuses;
    SP<ClientAPI::PresetStorage> m_presetStorage;
    WhenCompleteMode m_whenCompleteMode = WHEN_COMPLETE_DO_NOTHING;
    TranscoderModelEventGUIAdapter m_adapter;
    std::shared_ptr<Tracking::GeneralBrenicTracker> m_tracker;
};

} // namespace Brenic
