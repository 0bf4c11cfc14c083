#include "Statistics/StatisticsHandler.h"

#include "engine/TranscoderModel.h"
#include "tracking/ApplicationTrackerFactory.h"

namespace Brenic {

StatisticsHandler::StatisticsHandler(TranscoderModel& model) : m_model(model)
{
}

StatisticsHandler::~StatisticsHandler() = default;

void StatisticsHandler::Track(const std::string& event, const std::map<std::string, std::string>& parameters)
{
    // The factory gives a tracker only while the user allows statistics.
    if (auto tracker = Tracking::ApplicationTrackerFactory::GetApplicationTracker())
        tracker->TrackEvent(event, parameters);
}

void StatisticsHandler::TrackConvertStarted(bool autoConvert)
{
    Track("CONVERT_STARTED", {{"FILES", std::to_string(m_model.GetSelectedItemCount())},
                              {"WATCH_FOLDER", autoConvert ? "YES" : "NO"},
                              {"WHEN_COMPLETE", std::to_string(int(m_whenCompleteMode))}});
}

void StatisticsHandler::TrackStatOnAllTranscodingFinished(unsigned long)
{
    Track("CONVERT_FINISHED");
}

void StatisticsHandler::TrackExport(const std::string& moduleName, bool success,
                                    std::map<std::string, std::string> parameters)
{
    parameters["MODULE"] = moduleName;
    parameters["SUCCESS"] = success ? "YES" : "NO";
    Track("EXPORT", parameters);
}

void StatisticsHandler::TrackDeviceDetectClicked()
{
    Track("DEVICE_DETECT_CLICKED");
}

void StatisticsHandler::TrackDeviceDetected(bool found)
{
    Track("DEVICE_DETECTED", {{"FOUND", found ? "YES" : "NO"}});
}

void StatisticsHandler::TrackPresetsTabClicked(int tab)
{
    Track("PRESETS_TAB_CLICKED", {{"TAB", std::to_string(tab)}});
}

void StatisticsHandler::TrackShowPlayer(bool editorMode)
{
    Track(editorMode ? "EDITOR_LAUNCH" : "PLAYER_LAUNCH");
}

void StatisticsHandler::TrackOpenGLChange(bool software)
{
    Track("PREF_CHANGE", {{"USE_SOFTWARE_OPENGL", software ? "YES" : "NO"}});
}

void StatisticsHandler::UpdateShowEvent()
{
    Track("UPDATE_SHOWN");
}

void StatisticsHandler::UpdateClickEvent()
{
    Track("UPDATE_CLICKED");
}

} // namespace Brenic
