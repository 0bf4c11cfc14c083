/*
 * Turns model events, setting changes and user interface calls into named statistics events with
 * text parameters, sent through one tracker. The tracker is made only when the factory and the
 * product settings both permit it at construction; otherwise m_tracker stays null and nothing is
 * sent. Parameters reach an event by two ways: the map passed to Send, and the fillers registered
 * for that event beforehand. An event whose fillers depend on the current item or mode is cleared,
 * given fresh fillers and then sent, in that order. Withdrawn consent drops the tracker in
 * mid-session, so code here must be ready for a null one.
 */
#include "Statistics/StatisticsHandler.h"

#include "Statistics/StatisticsFillers.h"
#include "engine/EngineSettings.h"
#include "engine/TranscoderModel.h"
#include "framework/Application.h"
#include "framework/ICustomizationManager.h"
#include "framework/ILookAndFeelManager.h"
#include "presets/IFormatCodecSubtitle.h"
#include "tracking/ApplicationTrackerFactory.h"
#include "tracking/GeneralBrenicTracker.h"
#include "tracking/TrackerFillers.h"

#include <boost/lexical_cast.hpp>

namespace Brenic {

using Tracking::GeneralBrenicTracker;
namespace Fillers = Tracking::Fillers;

namespace {
// Lets the table below be keyed by plain numbers; constexpr so that the cast does not stop the
// table from being constant data.
constexpr Proc::TranscodingErrors Code(int n) { return static_cast<Proc::TranscodingErrors>(n); }
}

// Constant data: the names are in the table itself, so that it needs neither making nor relocating.
const std::array<StatisticsHandler::ErrorDescription, 36> StatisticsHandler::s_errorDescriptions = {{
    {Code(1), "NO_ELIGIBLE_STREAMS"},
    {Code(2), "UNSUPPORTED_MEDIA_TYPE"},
    {Code(3), "DATAHELPER_UNAVAILABLE"},
    {Code(4), "UNSUPPORTED_STREAM_TYPE_BY_FORMAT"},
    {Code(5), "TOO_MANY_STREAMS_FOR_FORMAT"},
    {Code(6), "UNSUPPORTED_CODEC_BY_FORMAT"},
    {Code(7), "NO_INPUT_AUDIO_STREAM_FOR_AUDIO_PRESET"},
    {Code(8), "ENCODER_NOT_EXISTS"},
    {Code(9), "DECODER_NOT_EXISTS"},
    {Code(10), "ALL_ENCODERS_DISABLED"},
    {Code(11), "ALL_DECODERS_DISABLED"},
    {Code(13), "MUXER_NOT_EXISTS"},
    {Code(14), "ALL_MUXERS_DISABLED"},
    {Code(15), "UNSUPPORTED_RESOLUTION"},
    {Code(21), "TRANSCODING_EXCEPTION"},
    {Code(22), "OUT_OF_MEMORY"},
    {Code(23), "IPC_ERROR"},
    {Code(24), "INTERNAL_ERROR"},
    {Code(25), "OPERATION_ABORTED"},
    {Code(26), "COPY_PROTECTED_MEDIA"},
    {Code(27), "INCONSISTENT_VIDEO_STREAMS_FOR_JOIN"},
    {Code(28), "INCONSISTENT_AUDIO_STREAMS_FOR_JOIN"},
    {Code(30), "NO_VIDEO_STREAMS_FOR_VIDEO_JOIN"},
    {Code(31), "NO_AUDIO_STREAMS_FOR_AUDIO_JOIN"},
    {Code(32), "NOT_ENOUGH_FILES_FOR_JOIN"},
    {Code(33), "CAN_NOT_CREATE_OUTPUT_FILE"},
    {Code(34), "MEMORY_ENCODER_NOT_ENOUGH"},
    {Code(35), "MEMORY_FILTER_NOT_ENOUGH"},
    {Code(36), "SOURCE_FILE_IO_ERROR"},
    {Code(37), "CANT_OPEN_FILE"},
    {Code(38), "FORMAT_DISABLED"},
    {Code(39), "UNKNOWN_FORMAT"},
    {Code(40), "STREAM_INFO_NOT_FOUND"},
    {Code(41), "DURATION_NOT_FOUND"},
    {Code(42), "EXTRACTOR_PIPE_CRASHED"},
    {Code(43), "INCORRECT_FILE_PATH"},
}};

// Maps a settings key to its default value and the parameter name it is reported under. It starts
// empty and the constructor fills it, because a fill during static initialization could read
// strings of other classes before they are constructed.
std::map<std::string, std::pair<QVariant, std::string>> StatisticsHandler::s_watchingPreferences;

// Searches the table from the start. A code without an entry, such as 12 or 29, gives an empty
// string: TrackFileNotOpen replaces that with a general reason, while OnTranscodingTaskComplete
// writes it as it is.
std::string StatisticsHandler::ErrorName(Proc::TranscodingErrors code)
{
    for (const ErrorDescription& description : s_errorDescriptions) {
        if (description.code == code)
            return description.name;
    }
    return std::string();
}

std::map<std::string, std::pair<QVariant, std::string>> StatisticsHandler::CreateWatchingPreferencesMap()
{
    // Only the keys listed here are reported by HandleSettingChanged; to watch another setting,
    // add a row. Each default must have the type the setting is written with, since the two are
    // compared as QVariants, which is why the locale default is converted to a QString.
    return {
        {App::ISettingsManager::KEY_AUTOUPDATE, {QVariant(App::ISettingsManager::DEFAULT_AUTOUPDATE), KEY_AUTO_UPDATE_CHECKING}},
        {App::ILookAndFeelManager::locale,
         {QVariant(QString::fromUtf8(App::ILookAndFeelManager::localeDefault.c_str())), KEY_APP_LANGUAGE}},
        {Settings::overWriteExistingFiles, {QVariant(Settings::overWriteExistingFilesDefault), KEY_OVERWRITE_OUTPUT_FILES}},
        {Settings::openFoldersAfterConversion, {QVariant(Settings::openFoldersAfterConversionDefault), KEY_OPEN_OUTPUT_FOLDER}},
        {Settings::playSoundAfterConversion,
         {QVariant(Settings::playSoundAfterConversionDefault), KEY_PLAY_SOUND_AFTER_CONVERSION}},
        {Settings::losslessConversion, {QVariant(Settings::losslessConversionDefault), KEY_RAPIDCOPY_ENABLED}},
    };
}

namespace {

std::string YesNo(bool b) { return b ? StatisticsHandler::VAR_YES : StatisticsHandler::VAR_NO; }

// Gives only the extension, so the file's name and folder do not enter the event. A DVD title is
// recognised first and gets a fixed word in place of an extension.
std::string Extension(const TranscoderDataItemInfo& item)
{
    if (item.IsDVD())
        return StatisticsHandler::VAR_DVD_TITLE;
    return item.GetSourcePath().extension().utf8string();
}

std::string VersionText(const Core::Version& v)
{
    return Core::Util::VersionToString(v);
}

// Null when there is no application object, so callers test the result before use. This manager
// also keeps the marker of the last update shown.
std::shared_ptr<App::ISettingsManager> MainSettings()
{
    App::Application* app = App::Application::Instance();
    return app ? app->GetSettingsManager() : nullptr;
}

// The statistics consent is read from this manager, not from the main one. It is null without an
// application object, which InitializeTracker treats as no consent.
std::shared_ptr<App::ISettingsManager> ProductSettings()
{
    App::Application* app = App::Application::Instance();
    return app ? app->GetProductSettingsManager() : nullptr;
}

} // namespace

// The tracker is made first, so that the start events go out before any callback can add its own.
// The preference map is static and is filled by the first handler only. The observers are
// registered even without a tracker, and their callbacks then send nothing.
StatisticsHandler::StatisticsHandler(TranscoderModel& model) : m_model(model), m_adapter(*this)
{
    InitializeTracker();
    if (s_watchingPreferences.empty())
        s_watchingPreferences = CreateWatchingPreferencesMap();
    m_model.RegisterEventHandler(&m_adapter);
    if (auto main = MainSettings())
        main->RegisterObserver(this);
    if (auto product = ProductSettings())
        product->RegisterObserver(this);
}

// The model is used here, so it must outlive the handler.
StatisticsHandler::~StatisticsHandler()
{
    if (m_tracker) {
        // The exit event has to precede FinishTracking, which ends the recording. After withdrawn
        // consent m_tracker is already null and this whole block is skipped.
        m_tracker->SendEvent(GeneralBrenicTracker::APP_EXIT, {});
        m_tracker->FinishTracking();
    }
    // The model and both settings managers were given plain pointers to this object or its
    // adapter, so they must be told to drop them before it is gone. The managers are looked up
    // again because the application may no longer be there; then there is nothing to unregister
    // from.
    m_model.UnregisterEventHandler(&m_adapter);
    if (auto main = MainSettings())
        main->UnregisterObserver(this);
    if (auto product = ProductSettings())
        product->UnregisterObserver(this);
    m_tracker.reset();
}

// Runs once, from the constructor. Each early return leaves m_tracker null for the life of the
// handler, as no other method makes one: consent given later takes effect when a new handler is
// constructed.
void StatisticsHandler::InitializeTracker()
{
    // The factory gives a recorder only when the user allowed statistics at this start.
    if (!Tracking::ApplicationTrackerFactory::GetApplicationTracker())
        return;
    const auto product = ProductSettings();
    if (!product || !product->GetBool(App::ISettingsManager::KEY_STATISTICS, App::ISettingsManager::DEFAULT_STATISTICS))
        return;
    // The same tracker is also handed to the factory, so resetting m_tracker need not destroy it.
    // That is why the places that give it up call FinishTracking first.
    m_tracker = std::make_shared<GeneralBrenicTracker>();
    Tracking::ApplicationTrackerFactory::AddWrapper(m_tracker);

    // The lambda looks up the locale each time it is called instead of fixing the value here. It
    // captures nothing, so it does not depend on this handler's lifetime, and it gives an empty
    // string when the application or its look and feel is missing.
    auto language = std::make_shared<Fillers::AppLanguageFiller>([]() -> std::string {
        App::Application* app = App::Application::Instance();
        auto lookAndFeel = app ? app->GetLookAndFeel() : nullptr;
        return lookAndFeel ? lookAndFeel->GetCurrentLocale() : std::string();
    });
    auto accelerators = std::make_shared<Tracking::Fillers::AcceleratorsPropertiesFiller>();
    auto country = std::make_shared<Fillers::CountryNameFiller>();
    auto workstation = std::make_shared<Tracking::Fillers::WorkStationFeaturesFiller>();
    // One filler object serves several events. The first start carries all four, later starts
    // leave out country and workstation, and the exit carries the language alone. They are
    // registered before the tracking calls at the end of this method, because those send the first
    // events.
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_FIRST_START, language);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_FIRST_START, country);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_FIRST_START, workstation);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_FIRST_START, accelerators);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_EVERY_START, language);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_EVERY_START, accelerators);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_EXIT, language);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_FAILED, language);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_FAILED, accelerators);
    m_tracker->RegisterFiller(GeneralBrenicTracker::APP_FAILED, workstation);

    App::Application* app = App::Application::Instance();
    // The session id is set before tracking starts, so that the events sent below already have it
    // among their common parameters.
    m_tracker->SetCommonParameters({{GeneralBrenicTracker::SID, app ? app->SessionId() : std::string()}});
    const auto customization = app ? app->GetCustomizationManager() : nullptr;
    m_tracker->StartTracking(customization ? customization->GetProductName() : std::string(),
                             customization ? customization->GetVersion() : std::string(),
                             customization ? customization->GetProductTitle() : std::string());
    // Crashes are reported before the start of this session. Both calls need the fillers and the
    // common parameters set above.
    TrackCrashedSessions();
    TrackApplicationStarted();
}

void StatisticsHandler::TrackCrashedSessions()
{
    if (!m_tracker)
        return;
    App::Application* app = App::Application::Instance();
    if (!app)
        return;
    // Sends one event for each crashed session, with that session's id under the same SID key that
    // the common parameters use for the running one. The exception keys are present but empty, as
    // only the ids are at hand here.
    for (const std::string& id : app->GetCrashedSessions())
        Send(GeneralBrenicTracker::APP_FAILED, {{GeneralBrenicTracker::SID, id},
                                                {"EXCEPTION_TYPE", ""},
                                                {"EXCEPTION_MESSAGE", ""},
                                                {"EXCEPTION_STACKTRACE", ""}});
}

void StatisticsHandler::TrackApplicationStarted()
{
    if (!m_tracker)
        return;
    App::Application* app = App::Application::Instance();
    // Without an application object the launch counts as an ordinary start, not a first one.
    const bool first = app && app->GetLaunchType() == App::Application::LAUNCH_FIRST;
    Send(first ? GeneralBrenicTracker::APP_FIRST_START : GeneralBrenicTracker::APP_EVERY_START, {});
}

// The null test here lets the simple methods call Send directly. Methods that read the model or
// register fillers test m_tracker themselves, since they use it before they get here or would do
// the work for nothing.
void StatisticsHandler::Send(const std::string& event, const Params& params)
{
    if (m_tracker)
        m_tracker->SendEvent(event, params);
}

// Reports an item's state the first time the item reaches it. The joined item is left out, because
// it is not a file the user added.
void StatisticsHandler::OnItemChanged(const std::string& uid)
{
    if (uid == m_model.GetJoinedItemUid())
        return;
    if (!m_tracker)
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(uid);
    // An empty uid in the answer means the model has no such item. The test comes before the
    // status set is touched, so unknown uids leave no entry in it.
    if (item.GetUid().empty())
        return;
    const int status = item.GetStatus();
    // insert gives false for a status already seen for this uid, which keeps repeated change
    // notices from repeating events. If an item goes from ready to another status and back to
    // ready, the second ready stops here and the file is reported as added once.
    if (!m_seenStatuses[uid].insert(status).second)
        return;
    // Compares the counts only: three audio streams with two enabled send the event, three with
    // three do not. Being after the status test, it is reached once for each new status of the
    // item.
    if (item.GetAudioStreamList().size() != item.GetEnabledAudioStreams().size())
        TrackFileAudioChange();
    switch (status) {
    case ITranscoderDataItemInfo::STATUS_READY: TrackFileAdded(uid, false); break;
    case ITranscoderDataItemInfo::STATUS_COPY_PROTECTED: TrackFileAdded(uid, true); break;
    case ITranscoderDataItemInfo::STATUS_CANNOT_OPEN: TrackFileNotOpen(uid, false); break;
    case ITranscoderDataItemInfo::STATUS_DAMAGED: TrackFileNotOpen(uid, true); break;
    default: break;
    }
}

void StatisticsHandler::TrackFileAudioChange()
{
    Send(NAME_FILE_AUDIO_CHANGE, {});
}

// Sends on each call; the rule of one report per status is kept by OnItemChanged. The filler
// receives its own copy of the item, so later changes in the model do not alter what is reported.
void StatisticsHandler::TrackFileAdded(const std::string& uid, bool copyProtected)
{
    if (!m_tracker)
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(uid);
    if (item.GetUid().empty())
        return;
    // The event carries the input of the item being reported, never an earlier one's.
    m_tracker->ClearEvent(NAME_FILE_ADDED);
    m_tracker->RegisterFiller(NAME_FILE_ADDED, std::make_shared<Fillers::InputInfoFiller>(item, m_model.IsJoinModeEnabled(), true));
    Send(NAME_FILE_ADDED, {{KEY_DVD_INPUT, YesNo(item.IsDVD())},
                           {KEY_FILE_EXTENSION, Extension(item)},
                           {KEY_COPY_PROTECTED_FILE, YesNo(copyProtected)}});
}

void StatisticsHandler::TrackFileNotOpen(const std::string& uid, bool drm)
{
    if (!m_tracker)
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(uid);
    if (item.GetUid().empty())
        return;
    m_tracker->ClearEvent(NAME_FILE_NOT_OPEN);
    // The reason is chosen in three steps: the fixed word if drm is set, else the name of the
    // item's error code, else VAR_BAD_FILE. Code 37 gives CANT_OPEN_FILE, while code 12 has no
    // name and ends as VAR_BAD_FILE.
    std::string reason = drm ? VAR_DRM_FILE : ErrorName(item.GetErrorCode());
    if (reason.empty())
        reason = VAR_BAD_FILE;
    Send(NAME_FILE_NOT_OPEN, {{KEY_REASON, reason}, {KEY_DVD_INPUT, YesNo(item.IsDVD())}, {KEY_FILE_EXTENSION, Extension(item)}});
}

void StatisticsHandler::OnTranscodingTaskComplete(const std::string& uid)
{
    if (!m_tracker)
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(uid);
    if (item.GetUid().empty())
        return;
    const int status = item.GetStatus();
    // Finishing with warnings counts as success. Any other status, not just STATUS_FAILED, is sent
    // as the failed event.
    const bool success =
        status == ITranscoderDataItemInfo::STATUS_FINISHED || status == ITranscoderDataItemInfo::STATUS_FINISHED_WITH_WARNINGS;
    const std::string& event = success ? NAME_CONVERTING_SUCCESS : NAME_CONVERTING_FAILED;
    // Success and failure are separate events with separate fillers, so only the one about to be
    // sent is cleared. Without this, the fillers of the previous item would still be registered
    // beside the new ones.
    m_tracker->ClearEvent(event);
    m_tracker->RegisterFiller(event, std::make_shared<Fillers::EffectsFiller>(item));
    m_tracker->RegisterFiller(event, std::make_shared<Fillers::PresetParamsFiller>(item.GetPreset()));
    m_tracker->RegisterFiller(event, std::make_shared<Fillers::UsedAccelerationFiller>(item.GetLastUsedTranscodingFeatures()));
    m_tracker->RegisterFiller(event, std::make_shared<Fillers::InputInfoFiller>(item, m_model.IsJoinModeEnabled(), false));
    Params params{{KEY_DVD_INPUT, YesNo(item.IsDVD())},
                  {KEY_SUBTITLE_ENCODING, YesNo(item.GetSubtitleEncoding() != Conf::IFormatCodecSubtitle::SUBTITLE_ENCODING_DEFAULT)}};
    // Only a true failure has an error to name. A failed event for another status goes out without
    // this key, which tells the two apart.
    if (status == ITranscoderDataItemInfo::STATUS_FAILED)
        params[KEY_TRANSCODING_ERROR] = ErrorName(item.GetErrorCode());
    Send(event, params);
}

void StatisticsHandler::OnTranscodingTaskCompositionCreated(const std::string&, const std::vector<std::string>& encoders)
{
    if (!m_tracker)
        return;
    for (const std::string& encoder : encoders) {
        // Keeps the part before the marker: "abc_CODEC_ID_5" is reported as "abc", and a name
        // without the marker is reported whole. One event is sent per list entry, so an encoder
        // listed twice is counted twice.
        const size_t marker = encoder.find("_CODEC_ID_");
        Send(NAME_ENCODER_CREATED, {{KEY_ENCODER_ID, marker == std::string::npos ? encoder : encoder.substr(0, marker)}});
    }
}

void StatisticsHandler::TrackConvertStarted(bool watchFolder)
{
    if (!m_tracker)
        return;
    m_tracker->ClearEvent(NAME_CONVERT_STARTED);
    // The filler takes the mode's value at this moment; a later change of m_whenCompleteMode does
    // not reach this event, but the next start registers a new filler.
    m_tracker->RegisterFiller(NAME_CONVERT_STARTED, std::make_shared<Fillers::AfterConversionModeFiller>(m_whenCompleteMode));
    Send(NAME_CONVERT_STARTED, {{KEY_ITEM_COUNT, boost::lexical_cast<std::string>(m_model.GetItemCount())},
                                {KEY_JOIN_MODE, YesNo(m_model.IsJoinModeEnabled())},
                                {KEY_AUTOCONVERT_MODE, YesNo(watchFolder)}});
}

void StatisticsHandler::TrackStatOnAllTranscodingFinished(unsigned long)
{
    if (!m_tracker)
        return;
    std::string first;
    // One item stands for the whole run: the first with a non-empty uid. If its preset is not a
    // user preset the method ends without looking at the others, so at most one event is sent per
    // run.
    for (const std::string& uid : m_model.GetItemUids()) {
        if (!uid.empty()) {
            first = uid;
            break;
        }
    }
    if (first.empty())
        return;
    const TranscoderDataItemInfo item = m_model.GetItem(first);
    if (item.GetUid().empty())
        return;
    const SP<const Conf::IPreset> preset = item.GetPreset();
    if (!preset || !preset->HasTag(Conf::IPreset::KEY_USER_PRESET))
        return;
    // The preset it was made from; the storage gives nothing for an id it does not hold.
    const std::string baseId = Conf::BasePresetId(*preset);
    // The base may be null, when there is no storage, no base id or no such preset. The event is
    // still sent then, as the filler accepts a missing base.
    const SP<const Conf::IPreset> base = m_presetStorage && !baseId.empty() ? m_presetStorage->GetPreset(baseId) : nullptr;
    m_tracker->ClearEvent(NAME_PRESET_CHANGE);
    m_tracker->RegisterFiller(NAME_PRESET_CHANGE, std::make_shared<Fillers::CustomPresetSettingsFiller>(preset, base));
    Send(NAME_PRESET_CHANGE, {});
}

void StatisticsHandler::TrackExport(const std::string& moduleName, bool success,
                                    const std::map<std::string, std::string>& parameters)
{
    if (!m_tracker)
        return;
    // The result goes in first because insert leaves an existing key alone. A parameter named like
    // the module would otherwise take its place.
    Params params{{moduleName, success ? VAR_SUCCESS : VAR_ERROR}};
    for (const auto& p : parameters)
        params.insert(p);  // the module's result under its name is kept
    Send(NAME_EXPORT, params);
}

// Turns the new value into text by its type and passes it on. The consent key is handled first and
// is itself not reported. When it is removed, newValue is invalid and the default decides whether
// recording goes on.
void StatisticsHandler::OnSettingChanged(const std::string& key, const QVariant& oldValue, const QVariant& newValue)
{
    if (key == App::ISettingsManager::KEY_STATISTICS) {
        // Withdrawn consent stops the recording at once: not even the exit is recorded.
        if (m_tracker && !(newValue.isValid() ? newValue.toBool() : App::ISettingsManager::DEFAULT_STATISTICS)) {
            m_tracker->FinishTracking();
            m_tracker.reset();
        }
        return;
    }
    // An invalid old value means the key had not been stored before; HandleSettingChanged needs
    // this to tell a first write from a change.
    const bool noPrevious = !oldValue.isValid();
    // type() returns QVariant's own enumeration while the cases are QMetaType values, hence the
    // cast to int.
    switch (static_cast<int>(newValue.type())) {
    case QMetaType::Bool:
        HandleSettingChanged(key, newValue, YesNo(newValue.toBool()), noPrevious);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
        HandleSettingChanged(key, newValue, boost::lexical_cast<std::string>(newValue.toInt()), noPrevious);
        break;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        HandleSettingChanged(key, newValue, boost::lexical_cast<std::string>(newValue.toLongLong()), noPrevious);
        break;
    case QMetaType::Double:
        HandleSettingChanged(key, newValue, boost::lexical_cast<std::string>(newValue.toDouble()), noPrevious);
        break;
    case QMetaType::QString:
        HandleSettingChanged(key, newValue, newValue.toString().toUtf8().toStdString(), noPrevious);
        break;
    default:  // byte arrays and removed values
        break;
    }
}

void StatisticsHandler::HandleSettingChanged(const std::string& key, const QVariant& value, const std::string& text,
                                             bool noPrevious)
{
    // For a setting whose default is true, a first write of true sends nothing and a first write
    // of false sends the event. Setting it back to true later is reported too, because a previous
    // value then exists.
    const auto entry = s_watchingPreferences.find(key);
    if (entry == s_watchingPreferences.end())
        return;
    // A first write of the default is not a change.
    if (noPrevious && value == entry->second.first)
        return;
    if (!m_tracker)
        return;
    Send(NAME_PREF_CHANGE, {{entry->second.second, text}});
}

// Uses the preference event but goes round the watched map, so there is no comparison with a
// default and each call is sent.
void StatisticsHandler::TrackOpenGLChange(bool software)
{
    Send(NAME_PREF_CHANGE, {{KEY_USE_SOFTWARE_OPENGL, YesNo(software)}});
}

void StatisticsHandler::TrackShowPlayer(bool editorMode)
{
    Send(editorMode ? NAME_EDITOR_LAUNCH : NAME_PLAYER_LAUNCH, {});
}

void StatisticsHandler::TrackDeviceDetectClicked()
{
    Send(NAME_DEVICE_DETECT_CLICKED, {});
}

void StatisticsHandler::TrackDeviceDetected(bool found)
{
    Send(found ? NAME_DEVICE_DETECTED : NAME_DEVICE_NOT_DETECTED, {});
}

void StatisticsHandler::TrackPresetsTabClicked(int tab)
{
    // The order must match the tab indexes: 0 is POPULAR and 5 is CUSTOM. The range test keeps
    // other indexes, including negative ones, from reaching the array; its bound of 6 must follow
    // the array's length.
    static const char* const keys[] = {"POPULAR", "DEVICES", "VIDEO", "AUDIO", "IMAGES", "CUSTOM"};
    const std::string key = tab >= 0 && tab < 6 ? keys[tab] : "";
    Send(NAME_PRESETS_TAB_CLICKED, {{key, VAR_YES}});
}

// Sends one event for each showing and a second one when this version is offered for the first
// time. Without a tracker it returns before the marker is written, so such a showing does not use
// up the first one.
void StatisticsHandler::UpdateShowEvent(const Core::Version& installed, const Core::Version& offered)
{
    if (!m_tracker)
        return;
    const std::string oldText = VersionText(installed);
    const std::string newText = VersionText(offered);
    const std::string markerKey = std::string(STORAGE_PREFIX) + NAME_UPDATE_FIRST_SHOW;
    const auto settings = MainSettings();
    // The marker is read before it is overwritten. With 1.0 installed, 1.1 offered and nothing
    // stored, it reads 1.0, differs from 1.1 and both events go out; at the next showing it reads
    // 1.1 and only the general event is sent. Without settings it is the installed version each
    // time, so each offer of another version counts as a first.
    const std::string marker = settings ? settings->GetString(markerKey, oldText) : oldText;
    if (settings)
        settings->SetString(markerKey, newText);
    const Params params{{KEY_OLD_VERSION, oldText}, {KEY_NEW_VERSION, newText}, {KEY_COMPLETE_INFO, oldText + ";" + newText}};
    Send(NAME_UPDATE_ALL_SHOW, params);
    if (marker != newText)
        Send(NAME_UPDATE_FIRST_SHOW, params);
}

// Carries the same three parameters as the showing, so the two can be matched, but neither reads
// nor writes the marker: each click is sent.
void StatisticsHandler::UpdateClickEvent(const Core::Version& installed, const Core::Version& offered)
{
    if (!m_tracker)
        return;
    const std::string oldText = VersionText(installed);
    const std::string newText = VersionText(offered);
    Send(NAME_UPDATE_CLICK, {{KEY_OLD_VERSION, oldText}, {KEY_NEW_VERSION, newText}, {KEY_COMPLETE_INFO, oldText + ";" + newText}});
}

} // namespace Brenic
