// Drives the preview of one conversion item on the player engine: loads the item the mediator
// names (rebuilding the playback net, or updating its kept filters in place), runs the transport
// (play, pause, stop, frame steps, seeks), pauses once at the end of the transcoding range in the
// output view, switches between the source and the converted result, and keeps the panel's
// duration, volume and mute. The engine reports on its own threads; the play state is guarded by
// a lock, and everything that reaches widgets goes through queued signals.
#pragma once

#include "Player/ControlPanelSwitcher.h"
#include "Player/PlayerViewMode.h"
#include "engine/ITranscoderItemInfoSource.h"
#include "player/AudioOutputDevice.h"
#include "player/PlaybackNet.h"
#include "player/PlayerSystem.h"
#include "player/VideoSurface.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QStackedWidget;

namespace Brenic {

namespace App {
class ISettingsManager;
}

enum class PlayState {
    Initial = 1,
    ReloadingPaused = 2,
    ReloadingPlaying = 3,
    Playing = 4,
    Paused = 5,
    Stopped = 6,
    NotPlayable = 7,
};

class PlayerController : public QObject, public IControlPanelEventObserver, public Player::IPlayerEventObserver {
    Q_OBJECT
public:
    // What the preview plays of an item record: its file, chosen streams, preset, cuts, effects.
    using ItemReader = std::function<Player::PlaybackItem(const TranscoderDataItemInfo&)>;
    static Player::PlaybackItem ReadItem(const TranscoderDataItemInfo& item);

    // settings may be null (nothing stored); audio null makes the device (on this thread).
    PlayerController(const ITranscoderItemInfoSource& source, App::ISettingsManager* settings,
                     std::shared_ptr<Player::AudioOutputDevice> audio = nullptr, ItemReader reader = ReadItem);
    ~PlayerController() override;

    // Page 0 shows without a picture, page 1 receives the video view, page 2 an unplayable item.
    void SetPlayerStackedWidget(QStackedWidget* stack);
    // Hands the control panel to the panel switcher (before Initialize).
    void SetPlaybackControlPanel(IControlPanel* panel);
    // Creates the video view on page 1, applies the stored volume and binds the panel's logic.
    void Initialize();
    ControlPanelSwitcher* Switcher() const { return m_switcher; }
    // Where the preview's pictures show (null before Initialize).
    QWidget* VideoView() const { return m_videoView; }

    void SetFileForPlayback(const std::string& uid);
    void UpdateFileForPlayback(const std::string& uid, bool rebuild);
    // Empties the preview.
    void Clear();
    PlayState GetStatus() const;
    void SetPlayerViewMode(PlayerViewMode mode);
    PlayerViewMode GetPlayerViewMode() const { return m_viewMode; }
    // Places the control panel for full screen (at the bottom of the stack's screen, hiding after
    // a rest of the mouse) or back in its window.
    void ToggleFullScreen(bool fullscreen);
    bool IsFullScreen() const { return m_fullscreen; }
    // The panel's duration as last set.
    int64_t GetPanelDuration() const { return m_panelDuration; }

    // Set by the mediator when the player or editor shows; until then play and pause do nothing.
    std::atomic<bool> playbackEnabled{false};

    // Player::IPlayerEventObserver, on the engine's thread.
    void HandlePosChange(Player::avTime position) override;
    void HandleStatusChange(Player::IPlayerControl::Statuses status) override;

    // IControlPanelEventObserver, on the GUI thread.
    void OnMouseEnteredPanel() override;
    void OnMouseLeftPanel() override {}
    void OnStartPositionChange() override {}
    void OnStopPositionChange() override {}
    void OnPositionChanged(Player::avTime position) override;
    void OnButtonClicked(BtnCode code) override;
    void OnCheckboxSwitched(BtnCode code, bool checked) override;
    void OnAudioVolumeChanged(int volume) override { AudioVolumeSet(volume); }
    void OnAudioMuted(bool muted) override { AudioMute(muted); }

    Player::PlayerSystem& Engine() { return *m_system; }
    const std::shared_ptr<Player::VideoSurface>& Surface() const { return m_surface; }

public slots:
    void StartPlayback();
    void PausePlayback();
    void OnVisibleEffectChange(const std::string& itemUid);
    void OnNeedRebuildNet();
    void OnPresetChangedForItem(const std::string& itemUid);
    // The right end is where the output view pauses; the left is not used.
    void changeTranscodingRange(Player::avTime left, Player::avTime right);
    void AudioVolumeSet(int volume);
    void AudioMute(bool muted);
    // An effect's settings page opened: its frame goes over the picture, and clicks on the page
    // without a picture no longer toggle playback.
    void OnEffectPageActivated(const std::string& effectId);
    // The effect panel closed.
    void OnEffectPanelDeactivated();

signals:
    void EffectPanelUpdate();
    void PlayPlbck();
    void PausePlbck();
    void StopPlbck();
    void PlayingFileChanged(const QString& title, bool hasVideo);
    void PlayingModeChanged(int mode);
    void InputFileIOError();
    void PlaybackError();
    // The panel's feed: from any thread, received on the GUI thread through queued connections.
    void PositionChanged(qint64 position);
    void DurationChanged(qint64 duration);
    void AudioVolumeChanged(int volume);
    void AudioMuteChanged(bool muted);
    // The full-screen check box was switched (its state), or full screen was left.
    void FullscreenStateChanged(bool fullscreen);
    // For the frames over the picture. VideoStreamSet comes on the engine's thread.
    void VideoViewCreated();
    void VideoStreamSet();
    void EffectPageActivated(const std::string& effectId);
    void EffectPanelDeactivated();
    void EffectViewModeChanged(bool outputView);
    // The frame over the picture needs the active effect's settings again.
    void RequestEffectSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PrepareFile(const std::string& uid, bool fromStart, bool forceRebuild);
    bool NeedToRebuildPlaybackNet(const Player::PlaybackItem& item) const;
    void InitializePlaybackNet(const Player::PlaybackItem& item);
    void SetPlayerViewModeInternal(PlayerViewMode mode, bool reseek);
    void UpdatePanelDuration();
    Player::avTime ComputePanelDuration() const;
    void InitializeControlPanel();
    void OnUserActivity();
    void OnFullscreenInactivityTimerElapsed();
    void ClickPlayPause();
    bool VideoShown() const;
    bool AudioShown() const;
    void ShowPage(int page);
    void SetState(PlayState state);
    // Asks the engine to go there and takes it as the preview's position at once (see m_position).
    void SeekEngine(Player::avTime position);
    void HandleStopClick();
    void HandlePlayPauseClick();
    void HandleFrameStep(bool forward);
    int StoredVolume() const;

    const ITranscoderItemInfoSource& m_source;
    App::ISettingsManager* m_settings;
    ItemReader m_reader;

    mutable std::mutex m_stateMutex;  // the engine status and the play state; writes of the position
    Player::IPlayerControl::Statuses m_engineStatus = Player::IPlayerControl::psPlaybackStopped;
    PlayState m_playState = PlayState::Initial;
    // Where the preview is, or the place last asked for while the engine has not gone there yet:
    // written by a seek on the GUI thread and by the engine's reports on its thread, each under
    // m_stateMutex; a report is not taken while a seek waits on the engine's queue.
    std::atomic<Player::avTime> m_position{0};
    std::atomic<Player::avTime> m_pausePoint{-1};
    std::atomic<bool> m_outputViewPause{true};

    bool m_muted = false;
    std::string m_currentUid;
    Player::PlaybackItem m_item;  // what the current net was built from
    std::shared_ptr<Player::AudioOutputDevice> m_audio;
    std::shared_ptr<Player::VideoSurface> m_surface;
    QStackedWidget* m_stack = nullptr;
    PlayerViewMode m_viewMode = PlayerViewMode::Output;
    Player::PlaybackNet m_net;
    std::shared_ptr<Player::VideoEffectsFilter> m_effects;
    std::shared_ptr<Player::AudioVolumeFilter> m_volume;
    bool m_hasVideo = false, m_videoInPreset = false, m_hasAudio = false, m_audioInPreset = false;
    bool m_effectsChanged = false;
    int64_t m_panelDuration = 0;
    ControlPanelSwitcher* m_switcher;  // a Qt child
    QTimer m_inactivityTimer;
    QWidget* m_clickTarget = nullptr;
    QWidget* m_videoView = nullptr;
    QObject* m_videoInput = nullptr;
    bool m_fullscreen = false;
    bool m_cursorHidden = false;  // the blank cursor of a full screen at rest is set
    Qt::MouseButtons m_pressedButtons = Qt::NoButton;
    bool m_panelConnected = false;
    // Last: stopped (its thread joined) before anything above goes.
    std::shared_ptr<Player::PlayerSystem> m_system;
};

} // namespace Brenic
