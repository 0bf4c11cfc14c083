// Usage statistics of the application: conversion starts and ends, exports, device detection,
// preset tabs, the player and preference changes, reported to the usage tracker. Every Track
// operation does nothing while the user has switched statistics off (the tracker factory then
// gives no tracker).
#pragma once

#include "Application/Constants.h"
#include "framework/IUpdateManagerObserver.h"
#include "presets/PresetStorage.h"

#include <map>
#include <string>

namespace Brenic {

class TranscoderModel;

class StatisticsHandler : public App::IUpdateManagerObserver {
public:
    explicit StatisticsHandler(TranscoderModel& model);
    ~StatisticsHandler() override;

    void TrackConvertStarted(bool autoConvert);
    // pauses: the pauses of the run (not reported).
    void TrackStatOnAllTranscodingFinished(unsigned long pauses);
    void TrackExport(const std::string& moduleName, bool success, std::map<std::string, std::string> parameters);
    void TrackDeviceDetectClicked();
    void TrackDeviceDetected(bool found);
    void TrackPresetsTabClicked(int tab);
    void TrackShowPlayer(bool editorMode);
    void TrackOpenGLChange(bool software);

    void UpdateShowEvent() override;
    void UpdateClickEvent() override;
    void BeforeShowEvent() override {}
    void AfterShowEvent() override {}

    // Set by the conversion mediator: the store custom presets are looked up in, and the
    // after-conversion mode reported with conversion starts.
    SP<ClientAPI::PresetStorage> m_presetStorage;
    WhenCompleteMode m_whenCompleteMode = WHEN_COMPLETE_DO_NOTHING;

private:
    void Track(const std::string& event, const std::map<std::string, std::string>& parameters = {});

    TranscoderModel& m_model;
};

} // namespace Brenic
