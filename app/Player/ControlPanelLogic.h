// The non-visual half of the player's transport panel: keeps the panel's state (source, duration,
// position, the play/pause look, volume, mute, the full-screen check box, which controls are
// enabled), turns the panel's clicks and drags into observer calls, and takes playback updates
// that may come from the player engine's threads onto the GUI thread (the feeding signals are
// connected to the handlers with automatic connections) before they touch a widget.
#pragma once

#include "Application/StdMetaTypes.h"
#include "Player/IControlPanel.h"

#include <QObject>
#include <QTime>

#include <string>

namespace Brenic {

class ControlPanelLogic : public QObject {
    Q_OBJECT
public:
    explicit ControlPanelLogic(QObject* parent = nullptr);

    // Not owned; set once by the player controller.
    IControlPanelEventObserver* observer = nullptr;

    void SetWidget(IControlPanel* panel);
    // A source was loaded, with or without shown video and sound.
    void OnFile(bool video, bool audio);
    void OnPlay();
    void OnPause();
    void OnStop();
    void SetFullscreenChecked(bool checked);

    // The state, for the owner and tests.
    bool IsPlay() const { return m_isPlay; }
    Player::avTime Position() const { return m_position; }
    Player::avTime Duration() const { return m_duration; }
    int Volume() const { return m_volume; }
    bool IsMuted() const { return m_muted; }
    bool IsDragging() const { return m_dragging; }
    bool IsFullscreenChecked() const { return m_fullscreenChecked; }
    const std::string& FileName() const { return m_fileName; }

    // A position (or a duration plus 1 ms, the edits' maximum) as a time of day; times from 24
    // hours on are shown as the last millisecond of the day (a QTime holds no more).
    static QTime ToTime(Player::avTime microseconds, int plusMilliseconds = 0);

signals:
    // Feeding signals: any thread.
    void SetPositionSignal(long long position);
    void SetSourceSignal(std::string fileName, long long duration);
    void SetDurationSignal(long long duration);
    void SetAudioVolumeSignal(int volume);
    void MuteAudioSignal(bool mute);
    // Towards the volume control.
    void SetVolumeSignal(int volume);
    void SetMutedSignal(bool muted);

public slots:
    void OnProgressEditFinished();

protected:
    IControlPanel* Panel() const { return m_panel; }

private:
    void OnSetPosition(long long position);
    void OnSetSource(const std::string& fileName, long long duration);
    void OnSetDuration(long long duration);
    void OnSetAudioVolume(int volume);
    void OnMuteAudio(bool mute);
    void OnEmpty();

    void OnPlayPauseClicked();
    void OnFullscreenSwitched();
    void OnNextFrameClicked();
    void OnPrevFrameClicked();
    void OnPositionChanged(int milliseconds);
    void OnStartDragProgress();
    void OnStopDragProgress();
    void OnVolumeControlValueChanged(int volume);
    void OnVolumeControlMuted(bool muted);

    void UpdatePlayPauseLook();
    void SetTimeLimits();
    void UpdatePositionState();

    bool m_fullscreenChecked = false;
    bool m_isPlay = true;
    Player::avTime m_position = 0;
    int m_volume = 0;
    bool m_muted = false;
    bool m_dragging = false;
    IControlPanel* m_panel = nullptr;
    Player::avTime m_duration = 0;
    std::string m_fileName;
    bool m_playPauseEnabled = false;
    bool m_nextFrameEnabled = false;
    bool m_prevFrameEnabled = false;
    bool m_volumeEnabled = false;
};

} // namespace Brenic
