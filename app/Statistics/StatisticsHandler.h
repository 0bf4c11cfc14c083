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

    // Event names.
    static const std::string NAME_CONVERTING_SUCCESS;
    static const std::string NAME_CONVERTING_FAILED;
    static const std::string NAME_FILE_ADDED;
    static const std::string NAME_FILE_NOT_OPEN;
    static const std::string NAME_FILE_AUDIO_CHANGE;
    static const std::string NAME_ENCODER_CREATED;
    static const std::string NAME_CONVERT_STARTED;
    static const std::string NAME_PRESET_CHANGE;
    static const std::string NAME_EXPORT;
    static const std::string NAME_PREF_CHANGE;
    static const std::string NAME_PRESETS_TAB_CLICKED;
    static const std::string NAME_PLAYER_LAUNCH;
    static const std::string NAME_EDITOR_LAUNCH;
    static const std::string NAME_DEVICE_DETECT_CLICKED;
    static const std::string NAME_DEVICE_DETECTED;
    static const std::string NAME_DEVICE_NOT_DETECTED;
    static const std::string NAME_UPDATE_ALL_SHOW;
    static const std::string NAME_UPDATE_FIRST_SHOW;
    static const std::string NAME_UPDATE_CLICK;
    // Parameter keys.
    static const std::string KEY_DVD_INPUT;
    static const std::string KEY_FILE_EXTENSION;
    static const std::string KEY_COPY_PROTECTED_FILE;
    static const std::string KEY_REASON;
    static const std::string KEY_SUBTITLE_ENCODING;
    static const std::string KEY_TRANSCODING_ERROR;
    static const std::string KEY_ENCODER_ID;
    static const std::string KEY_ITEM_COUNT;
    static const std::string KEY_JOIN_MODE;
    static const std::string KEY_AUTOCONVERT_MODE;
    static const std::string KEY_AUTO_UPDATE_CHECKING;
    static const std::string KEY_APP_LANGUAGE;
    static const std::string KEY_OVERWRITE_OUTPUT_FILES;
    static const std::string KEY_OPEN_OUTPUT_FOLDER;
    static const std::string KEY_PLAY_SOUND_AFTER_CONVERSION;
    static const std::string KEY_RAPIDCOPY_ENABLED;
    static const std::string KEY_USE_SOFTWARE_OPENGL;
    static const std::string KEY_OLD_VERSION;
    static const std::string KEY_NEW_VERSION;
    static const std::string KEY_COMPLETE_INFO;
    // Parameter values.
    static const std::string VAR_YES;
    static const std::string VAR_NO;
    static const std::string VAR_SUCCESS;
    static const std::string VAR_ERROR;
    static const std::string VAR_BAD_FILE;
    static const std::string VAR_DRM_FILE;
    static const std::string VAR_DVD_TITLE;
    // The prefix of the settings keys the handler keeps for itself.
    static const std::string STORAGE_PREFIX;

    // Statistics name of each processing error code.
    static const std::map<Proc::TranscodingErrors, std::string> s_errorDescriptions;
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
