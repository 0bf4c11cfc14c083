/*
 * Keeps the transport panel's state in plain fields and copies it to the widgets whenever a panel
 * is attached, so the logic also works with none. Playback updates enter through the feeding
 * signals, reach the OnSet handlers on this object's thread, change the fields and then the
 * widgets. User actions go the other way, from a widget signal through a handler to the observer,
 * which may be null. Positions and durations are in microseconds, while the time edits and the
 * timeline's change signal use milliseconds.
 */
#include "Player/ControlPanelLogic.h"

#include "Player/ConverterTimeline.h"
#include "widgets/TimeEdit.h"
#include "widgets/VolumeControl.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QStyle>

#include <algorithm>

namespace Brenic {

namespace {

// The time edit picks its display format when its times change; QDateTimeEdit's setters are not
// virtual.
void SetMaximumTime(QDateTimeEdit* edit, const QTime& time)
{
    if (auto* own = qobject_cast<Gui::TimeEdit*>(edit))
        own->setMaximumTime(time);
    else
        edit->setMaximumTime(time);
}

void SetTime(QDateTimeEdit* edit, const QTime& time)
{
    if (auto* own = qobject_cast<Gui::TimeEdit*>(edit))
        own->setTime(time);
    else
        edit->setTime(time);
}

} // namespace

ControlPanelLogic::ControlPanelLogic(QObject* parent)
    : QObject(parent)
{
    qRegisterMetaType<long long>("Brenic::avTime");
    // A queued connection copies its arguments through the meta-type system, so the source name
    // must be a registered type to cross threads.
    qRegisterMetaType<std::string>("std::string");
    // Emitted on this object's own thread, these signals run their handler at once. From another
    // thread the call is queued, so callers there must not expect the state to have changed on
    // return.
    connect(this, &ControlPanelLogic::MuteAudioSignal, this, &ControlPanelLogic::OnMuteAudio);
    connect(this, &ControlPanelLogic::SetAudioVolumeSignal, this, &ControlPanelLogic::OnSetAudioVolume);
    connect(this, &ControlPanelLogic::SetPositionSignal, this, &ControlPanelLogic::OnSetPosition);
    connect(this, &ControlPanelLogic::SetSourceSignal, this, &ControlPanelLogic::OnSetSource);
    connect(this, &ControlPanelLogic::SetDurationSignal, this, &ControlPanelLogic::OnSetDuration);
}

// For example, 1500000 microseconds plus 1 ms gives 1501 ms, or 00:00:01.501. Negative values
// become midnight.
QTime ControlPanelLogic::ToTime(Player::avTime microseconds, int plusMilliseconds)
{
    const long long dayEnd = 24LL * 3600 * 1000 - 1;
    // QTime wraps past midnight, so without the upper limit of 86399999 ms a 25-hour source would
    // read as one hour.
    const long long ms = std::clamp<long long>(microseconds / 1000 + plusMilliseconds, 0, dayEnd);
    return QTime(0, 0, 0, 0).addMSecs(int(ms));
}

// Brings a new panel to the stored state and then listens to it. Connections add up, so attach
// each panel once.
void ControlPanelLogic::SetWidget(IControlPanel* panel)
{
    m_panel = panel;
    if (!panel)
        return;
    // The state is written before the timeline is connected, so filling it in cannot come back as
    // a position change from the user.
    UpdatePlayPauseLook();
    SetTimeLimits();
    UpdatePositionState();
    panel->GetFullscreenButton()->setChecked(m_fullscreenChecked);
    panel->GetVolumeControl()->setEnabled(m_volumeEnabled);

    connect(panel->GetPlayPauseButton(), &QAbstractButton::clicked, this, &ControlPanelLogic::OnPlayPauseClicked);
    panel->GetPlayPauseButton()->setEnabled(m_playPauseEnabled);
    connect(panel->GetFullscreenButton(), &QAbstractButton::clicked, this, &ControlPanelLogic::OnFullscreenSwitched);
    connect(panel->GetNextFrameButton(), &QAbstractButton::clicked, this, &ControlPanelLogic::OnNextFrameClicked);
    panel->GetNextFrameButton()->setEnabled(m_nextFrameEnabled);
    connect(panel->GetPrevFrameButton(), &QAbstractButton::clicked, this, &ControlPanelLogic::OnPrevFrameClicked);
    panel->GetPrevFrameButton()->setEnabled(m_prevFrameEnabled);
    ConverterTimeline* timeline = panel->GetProgress();
    connect(timeline, &ConverterTimeline::TimelineValueChanged, this, &ControlPanelLogic::OnPositionChanged);
    connect(timeline, &QAbstractSlider::sliderPressed, this, &ControlPanelLogic::OnStartDragProgress);
    connect(timeline, &QAbstractSlider::sliderReleased, this, &ControlPanelLogic::OnStopDragProgress);
    Gui::VolumeControl* volume = panel->GetVolumeControl();
    connect(volume, &Gui::VolumeControl::VolumeChanged, this, &ControlPanelLogic::OnVolumeControlValueChanged);
    connect(volume, &Gui::VolumeControl::Muted, this, &ControlPanelLogic::OnVolumeControlMuted);
    connect(this, &ControlPanelLogic::SetVolumeSignal, volume, &Gui::VolumeControl::SetVolume);
    connect(this, &ControlPanelLogic::SetMutedSignal, volume, &Gui::VolumeControl::Mute);
    // By name: the edit is a QDateTimeEdit here, the signal its own kind's.
    connect(panel->GetProgressEdit(), SIGNAL(EnterPressed()), this, SLOT(OnProgressEditFinished()));
}

// A style sheet does not notice a changed property by itself; unpolishing and polishing the button
// makes it choose the matching rule again.
void ControlPanelLogic::UpdatePlayPauseLook()
{
    if (!m_panel)
        return;
    QAbstractButton* button = m_panel->GetPlayPauseButton();
    button->setProperty("isPlay", m_isPlay);
    button->style()->unpolish(button);
    button->style()->polish(button);
    button->update();
}

// The edits' limit lies 1 ms past the duration: 10000000 microseconds give 00:00:10.001. The
// maximum is set before the total time, since an edit holds its value within its limits.
void ControlPanelLogic::SetTimeLimits()
{
    if (!m_panel)
        return;
    const QTime maximum = ToTime(m_duration, 1);
    SetMaximumTime(m_panel->GetProgressEdit(), maximum);
    SetMaximumTime(m_panel->GetTotalEdit(), maximum);
    SetTime(m_panel->GetTotalEdit(), maximum);
    m_panel->GetProgress()->setRange(0, m_duration);
}

// Does nothing until a source name is set, so positions arriving after a source was closed leave
// the widgets alone.
void ControlPanelLogic::UpdatePositionState()
{
    if (m_fileName.empty() || !m_panel)
        return;
    m_panel->GetProgress()->setValue(m_position);
    QDateTimeEdit* edit = m_panel->GetProgressEdit();
    // While the user is typing a time, playback must not overwrite it.
    if (!edit->hasFocus())
        SetTime(edit, ToTime(m_position));
    if (m_duration != 0) {
        // At position 0 there is no earlier frame to step to, and at the duration no later one.
        m_prevFrameEnabled = m_position > 0;
        m_nextFrameEnabled = m_position < m_duration;
    } else {
        m_prevFrameEnabled = m_nextFrameEnabled = false;
    }
    m_panel->GetPrevFrameButton()->setEnabled(m_prevFrameEnabled);
    m_panel->GetNextFrameButton()->setEnabled(m_nextFrameEnabled);
}

void ControlPanelLogic::OnSetPosition(long long position)
{
    // Playback goes on reporting positions during a drag; taking them would pull the slider away
    // from the mouse.
    if (m_dragging)
        return;
    m_position = position;
    UpdatePositionState();
}

// An empty name means the source was closed: position and duration return to zero and OnEmpty
// disables the controls.
void ControlPanelLogic::OnSetSource(const std::string& fileName, long long duration)
{
    m_fileName = fileName;
    if (!fileName.empty()) {
        OnSetDuration(duration);
        return;
    }
    emit SetPositionSignal(0);
    OnSetDuration(0);
    OnEmpty();
}

void ControlPanelLogic::OnSetDuration(long long duration)
{
    m_duration = duration;
    const bool some = duration != 0;
    m_playPauseEnabled = m_nextFrameEnabled = m_prevFrameEnabled = some;
    if (m_panel) {
        m_panel->GetNextFrameButton()->setEnabled(some);
        m_panel->GetPrevFrameButton()->setEnabled(some);
        m_panel->GetPlayPauseButton()->setEnabled(some);
        // The volume control follows the duration alone here; OnFile narrows that down to sources
        // with sound.
        m_panel->GetVolumeControl()->setEnabled(some);
    }
    SetTimeLimits();
}

void ControlPanelLogic::OnSetAudioVolume(int volume)
{
    // Only passes the value to the volume control. m_volume changes when the control reports it
    // back through OnVolumeControlValueChanged.
    emit SetVolumeSignal(volume);
}

void ControlPanelLogic::OnMuteAudio(bool mute)
{
    emit SetMutedSignal(mute);
}

void ControlPanelLogic::OnPlay()
{
    // The flag describes what the button offers, not what the player does: during playback it
    // offers pause, so it is false.
    m_isPlay = false;
    UpdatePlayPauseLook();
}

void ControlPanelLogic::OnPause()
{
    m_isPlay = true;
    UpdatePlayPauseLook();
}

void ControlPanelLogic::OnStop()
{
    m_isPlay = true;
    UpdatePlayPauseLook();
}

// Reads m_duration for most of the controls, so the source's duration has to be handled before
// this call.
void ControlPanelLogic::OnFile(bool video, bool audio)
{
    UpdatePlayPauseLook();
    m_prevFrameEnabled = false;
    m_nextFrameEnabled = true;
    m_volumeEnabled = audio && m_duration != 0;
    if (!m_panel)
        return;
    m_panel->GetPrevFrameButton()->setEnabled(false);
    m_panel->GetNextFrameButton()->setEnabled(m_duration != 0);
    m_panel->GetProgress()->setEnabled(m_duration != 0);
    m_panel->GetFullscreenButton()->setEnabled(video);
    m_panel->GetVolumeControl()->setEnabled(m_volumeEnabled);
}

void ControlPanelLogic::OnEmpty()
{
    m_fileName.clear();
    OnSetDuration(0);
    m_isPlay = true;
    m_prevFrameEnabled = m_nextFrameEnabled = false;
    UpdatePlayPauseLook();
    if (!m_panel)
        return;
    m_panel->GetPrevFrameButton()->setEnabled(false);
    m_panel->GetNextFrameButton()->setEnabled(false);
    m_panel->GetProgress()->setEnabled(false);
    m_panel->GetFullscreenButton()->setEnabled(false);
    m_panel->GetVolumeControl()->setEnabled(false);
}

// A click is only reported. The button's look changes when OnPlay, OnPause or OnStop is called.
void ControlPanelLogic::OnPlayPauseClicked()
{
    if (observer)
        observer->OnButtonClicked(BtnPlayPause);
}

void ControlPanelLogic::OnNextFrameClicked()
{
    if (observer)
        observer->OnButtonClicked(BtnNextFrame);
}

void ControlPanelLogic::OnPrevFrameClicked()
{
    if (observer)
        observer->OnButtonClicked(BtnPrevFrame);
}

void ControlPanelLogic::OnFullscreenSwitched()
{
    // The stored flag decides, not the button. It is written back to the button below, after the
    // observer has had its chance to change it through SetFullscreenChecked.
    m_fullscreenChecked = !m_fullscreenChecked;
    if (observer)
        observer->OnCheckboxSwitched(BtnFullscreen, m_fullscreenChecked);
    UpdatePlayPauseLook();
    SetTimeLimits();
    UpdatePositionState();
    if (m_panel) {
        m_panel->GetFullscreenButton()->setChecked(m_fullscreenChecked);
        m_panel->GetVolumeControl()->setEnabled(m_volumeEnabled);
    }
    // Volume and mute are sent again from the stored values, so that the volume control shows them
    // after the switch.
    emit SetVolumeSignal(m_volume);
    emit SetMutedSignal(m_muted);
}

void ControlPanelLogic::OnPositionChanged(int milliseconds)
{
    // With a duration of 5000000 microseconds, 4999 ms is taken and 5000 ms is ignored. The LL
    // factor keeps the product from overflowing an int after about 35 minutes.
    if (!observer || milliseconds < 0 || m_fileName.empty() || milliseconds * 1000LL >= m_duration)
        return;
    m_position = milliseconds * 1000LL;
    // Only a drag seeks. Other timeline changes update the stored position without asking the
    // player to move.
    if (m_dragging)
        observer->OnPositionChanged(m_position);
    UpdatePositionState();
}

void ControlPanelLogic::OnStartDragProgress()
{
    if (observer)
        m_dragging = true;
}

void ControlPanelLogic::OnStopDragProgress()
{
    if (observer)
        m_dragging = false;
}

void ControlPanelLogic::OnVolumeControlValueChanged(int volume)
{
    // Stored even without an observer, since OnFullscreenSwitched sends it to the control again.
    m_volume = volume;
    if (observer)
        observer->OnAudioVolumeChanged(volume);
}

void ControlPanelLogic::OnVolumeControlMuted(bool muted)
{
    m_muted = muted;
    if (observer)
        observer->OnAudioMuted(muted);
}

void ControlPanelLogic::OnProgressEditFinished()
{
    if (!observer || !m_panel)
        return;
    // A typed time past the end (or before the start) seeks to the nearest time the source has.
    if (m_fileName.empty() || m_duration <= 0)
        return;
    const long long typed = m_panel->GetProgressEdit()->time().msecsSinceStartOfDay() * 1000LL;
    // With a duration of 10000000 microseconds, a typed 00:00:10.001 seeks to 9999999. The check
    // above keeps the upper bound from falling below the lower one. m_position waits for the
    // player's own report.
    observer->OnPositionChanged(std::clamp<long long>(typed, 0, m_duration - 1));
}

// Does not call the observer, and setChecked emits no click, so the owner can use it without
// starting another switch.
void ControlPanelLogic::SetFullscreenChecked(bool checked)
{
    m_fullscreenChecked = checked;
    if (m_panel)
        m_panel->GetFullscreenButton()->setChecked(checked);
}

} // namespace Brenic
