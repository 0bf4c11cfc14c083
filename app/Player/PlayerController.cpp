#include "Player/PlayerController.h"

#include "Player/PlayerControlPanel.h"
#include "Player/PlayerSettings.h"
#include "core/Exception.h"
#include "engine/TranscoderJobBuilder.h"
#include "framework/ISettingsManager.h"
#include "framework/OpenglSupport.h"
#include "player/VideoPlaybackWindow.h"
#include "presets/MakeOutputSettings.h"

#include <glog/logging.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLayout>
#include <QMouseEvent>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QWindow>

namespace Brenic {

namespace {

const Player::avTime kUnbounded = 2592000000000LL;  // 30 days: no duration

} // namespace

Player::PlaybackItem PlayerController::ReadItem(const TranscoderDataItemInfo& item)
{
    Player::PlaybackItem out;
    SP<const Conf::IPreset> preset = item.GetPreset();
    if (preset)
        out.settings = Conf::MakeOutputSettings(*preset);
    // The source's streams whatever the preset takes: the input view shows them all.
    Media::OutputSettings everything = out.settings;
    everything.video.enabled = everything.audio.enabled = true;
    const Media::ConversionInput input = MakeConversionInput(item, everything);
    out.path = input.parts.empty() ? input.path : ioPath(input.parts.front());
    out.videoStream = input.videoStream >= 0 ? input.videoStream : input.coverStream;
    out.audioStream = input.audioStreams.empty() ? -1 : input.audioStreams.front();
    out.keptIntervals = input.keptIntervals;
    out.effects = input.videoEffects;
    out.audioEffects = input.audioEffects;
    return out;
}

PlayerController::PlayerController(const ITranscoderItemInfoSource& source, App::ISettingsManager* settings,
                                   std::shared_ptr<Player::AudioOutputDevice> audio, ItemReader reader)
    : m_source(source), m_settings(settings), m_reader(std::move(reader)), m_audio(std::move(audio)),
      m_surface(std::make_shared<Player::VideoSurface>()), m_switcher(new ControlPanelSwitcher(this))
{
    m_inactivityTimer.setSingleShot(true);
    m_switcher->SetShowHideDuration(
        m_settings ? m_settings->GetInt(Settings::CONTROL_PANEL_SHOWHIDE_DURATION, Settings::CONTROL_PANEL_SHOWHIDE_DURATION_DEFAULT)
                   : Settings::CONTROL_PANEL_SHOWHIDE_DURATION_DEFAULT);
    connect(&m_inactivityTimer, &QTimer::timeout, this, &PlayerController::OnFullscreenInactivityTimerElapsed);
    if (!m_audio)
        m_audio = Player::AudioOutputDevice::Create();
    m_muted = m_settings && m_settings->GetBool(Settings::audioIsMuted, Settings::audioIsMutedDefault);
    m_surface->SetBackgroundColor(QColor(28, 32, 42));
    m_system = Player::PlayerSystem::Create();
    m_system->RegisterObserver(this);
    m_system->SetAudioRenderer(m_audio);
    m_system->SetVideoRenderer(m_surface);
}

PlayerController::~PlayerController()
{
    if (m_cursorHidden)
        QGuiApplication::restoreOverrideCursor();
    // The engine's thread calls into this object, and asks the engine about its queue: it stops
    // first, while m_system still points at it.
    m_system->Shutdown();
    m_system.reset();
}

void PlayerController::SetPlayerStackedWidget(QStackedWidget* stack)
{
    m_stack = stack;
    m_clickTarget = stack && stack->count() > 0 ? stack->widget(0) : nullptr;
    if (m_clickTarget)
        m_clickTarget->installEventFilter(this);
}

void PlayerController::SetPlaybackControlPanel(IControlPanel* panel)
{
    m_switcher->InitializeWithWidget(panel);
    emit m_switcher->SetSourceSignal(std::string(), 0);
}

void PlayerController::Initialize()
{
    if (!m_videoView && m_stack && m_stack->count() > 1) {
        QWidget* page = m_stack->widget(1);
        if (!page->layout()) {
            auto* layout = new QVBoxLayout(page);
            layout->setSpacing(0);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        // The view tries an OpenGL context: not while the driver is being loaded on another thread.
        App::WaitForOpenglWarmUp();
        m_videoView = Player::CreateVideoView(m_surface, page);
        page->layout()->addWidget(m_videoView);
        // Clicks and mouse moves over the picture arrive at the OpenGL window, not its container.
        m_videoInput = Player::VideoViewInputTarget(m_videoView);
        m_videoInput->installEventFilter(this);
        // A widget hears of moves without a pressed button only with tracking on (a window always).
        if (auto* widget = qobject_cast<QWidget*>(m_videoInput))
            widget->setMouseTracking(true);
        emit VideoViewCreated();
    }
    m_muted = m_settings && m_settings->GetBool(Settings::audioIsMuted, Settings::audioIsMutedDefault);
    m_audio->SetVolume(m_muted ? 0 : StoredVolume());
    InitializeControlPanel();
}

void PlayerController::InitializeControlPanel()
{
    m_switcher->observer = this;
    if (!m_panelConnected) {
        connect(this, &PlayerController::PlayPlbck, m_switcher, &ControlPanelSwitcher::OnPlay);
        connect(this, &PlayerController::PausePlbck, m_switcher, &ControlPanelSwitcher::OnPause);
        connect(this, &PlayerController::StopPlbck, m_switcher, &ControlPanelSwitcher::OnStop);
        m_panelConnected = true;
    }
    emit m_switcher->SetAudioVolumeSignal(StoredVolume());
    emit m_switcher->MuteAudioSignal(m_muted);
}

int PlayerController::StoredVolume() const
{
    return m_settings ? m_settings->GetInt(Settings::audioVolume, Settings::audioVolumeDefault)
                      : Settings::audioVolumeDefault;
}

PlayState PlayerController::GetStatus() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_playState;
}

void PlayerController::SetState(PlayState state)
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_playState = state;
}

void PlayerController::SetFileForPlayback(const std::string& uid)
{
    PrepareFile(uid, true, true);
}

void PlayerController::UpdateFileForPlayback(const std::string& uid, bool rebuild)
{
    PrepareFile(uid, false, rebuild);
}

bool PlayerController::VideoShown() const
{
    return m_hasVideo && (m_viewMode == PlayerViewMode::Input || m_videoInPreset);
}

bool PlayerController::AudioShown() const
{
    return m_hasAudio && (m_viewMode == PlayerViewMode::Input || m_audioInPreset);
}

void PlayerController::ShowPage(int page)
{
    if (!m_stack || page >= m_stack->count())
        return;
    m_stack->setCurrentIndex(page);
    m_stack->setVisible(true);
}

bool PlayerController::NeedToRebuildPlaybackNet(const Player::PlaybackItem& item) const
{
    // Only the effects and the volume are updated in place; anything else builds a new net.
    const Media::OutputSettings& a = item.settings;
    const Media::OutputSettings& b = m_item.settings;
    return !m_net.source || item.path != m_item.path || item.videoStream != m_item.videoStream ||
           item.audioStream != m_item.audioStream || !(item.keptIntervals == m_item.keptIntervals) ||
           a.video.encoder != b.video.encoder || a.video.width != b.video.width ||
           a.video.height != b.video.height || a.video.sizeMode != b.video.sizeMode ||
           a.audio.encoder != b.audio.encoder || a.video.enabled != b.video.enabled ||
           a.audio.enabled != b.audio.enabled;
}

void PlayerController::InitializePlaybackNet(const Player::PlaybackItem& item)
{
    // The old streams go first, so that nothing reads them while the new net is built.
    m_system->SetStreams(nullptr, nullptr);
    m_net = Player::PlaybackNet();
    m_effects.reset();
    m_volume.reset();
    Player::PlaybackIntermediatePinRegistrar registrar;
    Player::PlaybackNet net = Player::PlaybackNet::Build(item, registrar);
    m_net = std::move(net);
    m_item = item;
    m_effects = registrar.ApplyEffectsVideo();
    m_volume = registrar.AudioVolume();
    m_hasVideo = m_net.video != nullptr;
    m_hasAudio = m_net.audio != nullptr;
    m_videoInPreset = m_net.videoInPreset;
    m_audioInPreset = m_net.audioInPreset;
    emit m_switcher->SetSourceSignal(item.path.utf8string(), ComputePanelDuration());
    SetPlayerViewModeInternal(m_viewMode, false);
    m_system->SetStreams(m_net.video, m_net.audio);
    emit EffectPanelUpdate();
}

void PlayerController::PrepareFile(const std::string& uid, bool fromStart, bool forceRebuild)
{
    PlayState old;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        old = m_playState;
        const bool wasPlaying = old == PlayState::ReloadingPlaying || old == PlayState::Playing;
        m_playState = wasPlaying ? PlayState::ReloadingPlaying : PlayState::ReloadingPaused;
    }
    const bool wasPlaying = old == PlayState::ReloadingPlaying || old == PlayState::Playing;
    const TranscoderDataItemInfo snapshot = m_source.GetItem(uid);
    if (snapshot.GetUid().empty() || !snapshot.GetSourceMetadata()) {
        // Nothing to load: the state goes back to what it was, not stuck at reloading.
        SetState(old);
        return;
    }
    if (!snapshot.GetPreset()) {
        SetState(old);
        LOG(ERROR) << "The item " << uid << " has no preset to preview";
        return;
    }
    m_currentUid = uid;
    Player::PlaybackItem item;
    bool rebuilt = false;
    try {
        item = m_reader(snapshot);
        if (forceRebuild || NeedToRebuildPlaybackNet(item)) {
            InitializePlaybackNet(item);
            rebuilt = true;
        } else if (m_effectsChanged) {
            // In place: the kept filters take the new settings; a paused picture is redrawn.
            if (m_volume)
                m_volume->Initialize(item.audioEffects);
            if (m_effects) {
                m_effects->Initialize(item.effects);
                if (old != PlayState::Playing)
                    m_system->Redraw();
            }
            m_item.effects = item.effects;
            m_item.audioEffects = item.audioEffects;
            m_effectsChanged = false;
            // As below: no new net, so this settles a paused preview's reloading state.
            if (wasPlaying)
                m_system->Play();
            else
                SetState(old == PlayState::ReloadingPaused ? PlayState::Paused : old);
            ShowPage(VideoShown() ? 1 : 0);
            emit PlayingFileChanged(QString::fromStdString(snapshot.GetTitle()), VideoShown());
            return;
        }
    } catch (const Core::IOException& e) {
        LOG(ERROR) << "Cannot preview " << uid << ": " << e.what();
        SetState(PlayState::NotPlayable);
        emit InputFileIOError();
        Clear();
        if (m_stack && m_stack->count() > 2)
            ShowPage(2);
        return;
    } catch (const std::exception& e) {
        LOG(ERROR) << "Cannot preview " << uid << ": " << e.what();
        SetState(PlayState::NotPlayable);
        emit PlaybackError();
        Clear();
        if (m_stack && m_stack->count() > 2)
            ShowPage(2);
        return;
    }
    const Player::avTime position = fromStart ? 0 : m_position.load();
    SeekEngine(position);
    HandlePosChange(position);
    // Without a new net no engine report settles the reloading state: a playing preview is settled
    // by the report of the Play, a paused one goes back to where it was.
    if (wasPlaying)
        m_system->Play();
    else if (!rebuilt)
        SetState(old == PlayState::ReloadingPaused ? PlayState::Paused : old);
    ShowPage(VideoShown() ? 1 : 0);
    emit PlayingFileChanged(QString::fromStdString(snapshot.GetTitle()), VideoShown());
}

void PlayerController::Clear()
{
    m_switcher->OnFile(true, true);
    emit m_switcher->SetSourceSignal(std::string(), 0);
    m_system->SetStreams(nullptr, nullptr);
    m_system->Reset();
    m_net = Player::PlaybackNet();
    m_effects.reset();
    m_volume.reset();
    m_hasVideo = m_hasAudio = false;
    m_currentUid.clear();
    m_item = Player::PlaybackItem();
    m_position = 0;
    ShowPage(0);
    OnUserActivity();
    emit PlayingFileChanged(QString(), false);
}

void PlayerController::SetPlayerViewMode(PlayerViewMode mode)
{
    if (mode == m_viewMode)
        return;
    SetPlayerViewModeInternal(mode, true);
    m_effectsChanged = true;
    if (!m_currentUid.empty())
        PrepareFile(m_currentUid, false, true);
    m_outputViewPause = mode == PlayerViewMode::Output;
    emit EffectViewModeChanged(mode == PlayerViewMode::Output);
}

void PlayerController::OnEffectPageActivated(const std::string& effectId)
{
    emit EffectPageActivated(effectId);
    if (m_clickTarget)
        m_clickTarget->removeEventFilter(this);
    m_clickTarget = nullptr;
}

void PlayerController::OnEffectPanelDeactivated()
{
    emit EffectPanelDeactivated();
    if (!m_clickTarget && m_stack && m_stack->count() > 0) {
        m_clickTarget = m_stack->widget(0);
        m_clickTarget->installEventFilter(this);
    }
}

void PlayerController::SetPlayerViewModeInternal(PlayerViewMode mode, bool reseek)
{
    m_viewMode = mode;
    UpdatePanelDuration();
    if (!m_currentUid.empty()) {
        const unsigned index = unsigned(mode);
        const PlayState state = GetStatus();
        const bool playing = state == PlayState::ReloadingPlaying || state == PlayState::Playing;
        if (m_net.video) {
            if (VideoShown()) {
                m_surface->SetResizeMode(mode == PlayerViewMode::Output ? Player::ResizeKeepOutputAspect
                                                                       : Player::ResizeKeepSourceAspect);
                const bool wasDisabled = m_net.video->IsDisabled();
                m_net.video->SelectStream(index);
                if (wasDisabled && reseek)
                    SeekEngine(m_position);
                if (!playing)
                    m_system->Redraw();
            } else {
                m_net.video->SetDisabled(true);
            }
        }
        if (m_net.audio) {
            if (AudioShown()) {
                m_net.audio->SelectStream(index);
                if (reseek)
                    SeekEngine(m_position);
            } else {
                m_net.audio->SetDisabled(true);
            }
        }
        ShowPage(VideoShown() ? 1 : 0);
        m_switcher->OnFile(VideoShown(), AudioShown());
    }
    emit PlayingModeChanged(int(mode));
}

void PlayerController::UpdatePanelDuration()
{
    m_panelDuration = ComputePanelDuration();
    if (m_position >= m_panelDuration)
        emit StopPlbck();
    emit DurationChanged(m_panelDuration);
    emit m_switcher->SetDurationSignal(m_panelDuration);
}

Player::avTime PlayerController::ComputePanelDuration() const
{
    Player::avTime video = kUnbounded;
    if (m_net.video && VideoShown()) {
        const Player::avTime duration = m_net.video->GetStream(unsigned(m_viewMode))->GetDuration();
        // A single still picture (one frame long, or a cover) has no length on the panel.
        const AVStream* st = m_net.source->Context()->streams[m_item.videoStream];
        const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        const Player::avTime frame = rate.num > 0 ? Player::avTime(rate.den) * 1000000 / rate.num : 0;
        const bool still = duration == frame || (st->disposition & AV_DISPOSITION_ATTACHED_PIC);
        video = still ? 0 : duration;
    }
    Player::avTime audio = kUnbounded;
    if (m_net.audio && AudioShown())
        audio = m_net.audio->GetStream(unsigned(m_viewMode))->GetDuration();
    return video == kUnbounded && audio == kUnbounded ? 0 : std::min(video, audio);
}

void PlayerController::HandleStatusChange(Player::IPlayerControl::Statuses status)
{
    LOG(INFO) << "The player status is now [" << Player::IPlayerControl::StatusName(status) << "].";
    switch (status) {
    case Player::IPlayerControl::psPlaybackStopped: {
        bool stoppedPlaying = false;
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            // A play, pause or load asked for since, still on the engine's queue, decides the
            // state: this report of an earlier command would undo it (a Play asked for while a
            // load was on the queue would be left paused).
            if (m_system->PlayingChangeQueued())
                break;
            stoppedPlaying = m_playState == PlayState::Playing;
            m_playState = m_playState == PlayState::ReloadingPlaying ? PlayState::Playing : PlayState::Paused;
        }
        // The engine stopped what the panel shows as playing (a late report of an earlier Play
        // crossed a pause): the panel offers to play again.
        if (stoppedPlaying)
            emit PausePlbck();
        break;
    }
    case Player::IPlayerControl::psPlaybackStarted: {
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            // As above: a pause or load asked for since is not undone by this report.
            if (m_system->PlayingChangeQueued())
                break;
            m_playState = PlayState::Playing;
        }
        // The panel is told on the GUI thread, and only if no pause came in between: a pause asked
        // for after this report but before its delivery would otherwise be overtaken by it, leaving
        // the panel's pause look on a paused preview (the engine's report of that pause finds the
        // state already paused and tells the panel nothing).
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (GetStatus() == PlayState::Playing)
                    emit PlayPlbck();
            },
            Qt::QueuedConnection);
        break;
    }
    case Player::IPlayerControl::psPlaybackStoppedOnEOS:
        emit StopPlbck();
        SetState(PlayState::Stopped);
        m_system->Seek(0);
        break;
    case Player::IPlayerControl::psStreamVideoHasBeenSet:
        // Only flags are set on this thread; the frame's work goes to the GUI thread.
        emit VideoStreamSet();
        break;
    default:
        break;
    }
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_engineStatus = status;
}

void PlayerController::HandlePosChange(Player::avTime position)
{
    if (position == Player::AV_TIME_NONE)
        position = 0;
    emit PositionChanged(position);
    emit m_switcher->SetPositionSignal(position);
    Player::avTime previous;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        // A report of where the engine was before a seek that still waits on its queue is of a
        // place being left: taken, it would put the preview back there (a reload meanwhile, for an
        // edit or the item's update, seeks to m_position), or cross the range end spuriously.
        if (m_system->RepositionQueued())
            return;
        previous = m_position;
        m_position = position;
    }
    // The end of the transcoding range pauses the output view once per crossing.
    const Player::avTime point = m_pausePoint;
    if (previous < point && position >= point && m_outputViewPause && playbackEnabled &&
        GetStatus() != PlayState::Paused) {
        // The state first: the engine's report of the pause may come before the next line runs,
        // and would then be taken for the engine stopping a playing preview on its own.
        {
            std::lock_guard<std::mutex> lock(m_stateMutex);
            m_playState = PlayState::Paused;
            m_system->Pause();
        }
        emit PausePlbck();
    }
}

void PlayerController::SeekEngine(Player::avTime position)
{
    // One step against the engine's reports: none can come between and put back an older place.
    std::lock_guard<std::mutex> lock(m_stateMutex);
    m_position = position;
    m_system->Seek(position);
}

void PlayerController::StartPlayback()
{
    if (!playbackEnabled)
        return;
    {
        // The Play is on the engine's queue before a report can look (see HandleStatusChange).
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (m_playState == PlayState::NotPlayable || m_playState == PlayState::Playing)
            return;
        m_system->Play();
        m_playState = PlayState::Playing;
    }
    emit PlayPlbck();
}

void PlayerController::PausePlayback()
{
    // The engine is told even when the state already reads paused: a late report of an earlier
    // Play or reload may have set that state while a Play still waits on the engine's queue, and
    // only a Pause behind it stops what would otherwise go on playing unseen.
    if (!playbackEnabled)
        return;
    {
        // The state first, before the engine can report the pause (see above), and the Pause on
        // the engine's queue before a report of an earlier command can look (see HandleStatusChange).
        std::lock_guard<std::mutex> lock(m_stateMutex);
        m_playState = PlayState::Paused;
        m_system->Pause();
    }
    emit PausePlbck();
}

void PlayerController::HandlePlayPauseClick()
{
    // Toggles what was last asked for, not what the engine last reported: the engine reports a
    // command's effect later than the click that asked for it, so a second click before that
    // report (or after a pause at the range end) would otherwise repeat the first.
    const PlayState state = GetStatus();
    if (state != PlayState::Playing && state != PlayState::ReloadingPlaying)
        StartPlayback();
    else
        PausePlayback();
}

void PlayerController::HandleStopClick()
{
    m_system->Pause();
    SeekEngine(0);
    emit StopPlbck();
    SetState(PlayState::Stopped);
}

void PlayerController::HandleFrameStep(bool forward)
{
    Player::IPlayerControl::Statuses status;
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        status = m_engineStatus;
    }
    // A pause asked for just before (a frame step pauses first) runs before the step on the
    // engine's queue, though the engine has not reported it yet.
    const bool pausing = GetStatus() == PlayState::Paused && (status == Player::IPlayerControl::psPlaybackStarted ||
                                                              status == Player::IPlayerControl::psPlaybackBeingStarted ||
                                                              status == Player::IPlayerControl::psPlaybackBeingStopped);
    if (!pausing && status != Player::IPlayerControl::psPlaybackStopped &&
        status != Player::IPlayerControl::psStreamVideoHasBeenSet &&
        status != Player::IPlayerControl::psStreamAudioHasBeenSet)
        return;
    forward ? m_system->NextFrame() : m_system->PrevFrame();
}

void PlayerController::OnButtonClicked(BtnCode code)
{
    LOG(INFO) << "Handling the click for button " << code << ".";
    switch (code) {
    case BtnPlayPause: HandlePlayPauseClick(); break;
    case BtnStop: HandleStopClick(); break;
    case BtnNextFrame: HandleFrameStep(true); break;
    case BtnPrevFrame: HandleFrameStep(false); break;
    default: break;
    }
}

void PlayerController::OnPositionChanged(Player::avTime position)
{
    LOG(INFO) << "Setting the playback position to " << position << " us";
    SeekEngine(position);
}

void PlayerController::OnVisibleEffectChange(const std::string& itemUid)
{
    if (m_currentUid.empty() || m_currentUid != itemUid)
        return;
    m_effectsChanged = true;
    PrepareFile(itemUid, false, false);
}

void PlayerController::OnNeedRebuildNet()
{
    m_effectsChanged = true;
    if (!m_currentUid.empty())
        PrepareFile(m_currentUid, false, true);
}

void PlayerController::OnPresetChangedForItem(const std::string& itemUid)
{
    if (m_currentUid.empty() || m_currentUid != itemUid)
        return;
    const TranscoderDataItemInfo snapshot = m_source.GetItem(itemUid);
    if (!snapshot.GetPreset())
        return;
    ShowPage(Player::PlaybackNet::VideoAvailableInPreset(Conf::MakeOutputSettings(*snapshot.GetPreset())) ? 1 : 0);
    PrepareFile(itemUid, false, true);
}

void PlayerController::changeTranscodingRange(Player::avTime, Player::avTime right)
{
    m_pausePoint = right;
}

void PlayerController::AudioVolumeSet(int volume)
{
    if (m_currentUid.empty() || volume == StoredVolume())
        return;
    if (m_settings)
        m_settings->SetInt(Settings::audioVolume, volume);
    m_audio->SetVolume(volume);
    emit AudioVolumeChanged(volume);
    emit m_switcher->SetAudioVolumeSignal(volume);
}

void PlayerController::AudioMute(bool muted)
{
    if (m_currentUid.empty() || muted == m_muted)
        return;
    m_muted = muted;
    if (m_settings)
        m_settings->SetBool(Settings::audioIsMuted, muted);
    m_audio->SetVolume(muted ? 0 : StoredVolume());
    emit AudioMuteChanged(muted);
    emit m_switcher->MuteAudioSignal(muted);
}

void PlayerController::OnCheckboxSwitched(BtnCode code, bool checked)
{
    if (code != BtnFullscreen) {
        LOG(INFO) << "Ignoring the switch of check box " << code << ".";
        return;
    }
    emit FullscreenStateChanged(checked);
}

void PlayerController::OnMouseEnteredPanel()
{
    if (m_fullscreen)
        m_inactivityTimer.stop();
}

void PlayerController::ToggleFullScreen(bool fullscreen)
{
    if (fullscreen) {
        QWidget* where = m_stack ? m_stack->window() : nullptr;
        const QList<QScreen*> screens = QGuiApplication::screens();
        const int screen = where && where->windowHandle() ? screens.indexOf(where->windowHandle()->screen()) : 0;
        m_switcher->GoFullscreen(std::max(0, screen));
        m_fullscreen = true;
        OnUserActivity();
    } else {
        if (m_fullscreen)
            OnUserActivity();
        m_fullscreen = false;
        m_inactivityTimer.stop();
        m_switcher->GoWindowed();
    }
    if (auto* panel = qobject_cast<PlayerControlPanel*>(m_switcher->GetPlaybackControlPanel()))
        panel->SetPlayerViewMode(m_viewMode);
}

void PlayerController::OnUserActivity()
{
    if (!m_fullscreen)
        return;
    // Only the blank cursor this controller set goes; another's override stays.
    if (m_cursorHidden) {
        QGuiApplication::restoreOverrideCursor();
        m_cursorHidden = false;
    }
    m_switcher->Show();
    QTimer::singleShot(500, this, [this] {
        if (QWidget* panel = m_switcher->GetPlaybackControlPanel())
            panel->show();
    });
    m_inactivityTimer.start(m_settings ? m_settings->GetInt(Settings::FULLSCREEN_INACTIVITY_TIMEOUT,
                                                            Settings::FULLSCREEN_INACTIVITY_TIMEOUT_DEFAULT)
                                       : Settings::FULLSCREEN_INACTIVITY_TIMEOUT_DEFAULT);
}

void PlayerController::OnFullscreenInactivityTimerElapsed()
{
    if (!m_fullscreen)
        return;
    // No global menu bar on this desktop: only the page and the cursor decide.
    const bool videoShown = m_stack && m_stack->isVisible() && m_stack->currentIndex() == 1;
    if (videoShown && !m_switcher->IsCursorOverPanel()) {
        m_switcher->Hide();
        if (QWidget* panel = m_switcher->GetPlaybackControlPanel())
            panel->hide();
        if (!m_cursorHidden) {
            QGuiApplication::setOverrideCursor(Qt::BlankCursor);
            m_cursorHidden = true;
        }
    } else {
        OnUserActivity();
    }
}

void PlayerController::ClickPlayPause()
{
    if (auto* panel = qobject_cast<PlayerControlPanel*>(m_switcher->GetPlaybackControlPanel()))
        panel->ClickPlayPause();
}

bool PlayerController::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_clickTarget && m_clickTarget && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ClickPlayPause();
        return true;
    }
    if (watched == m_videoInput && m_videoInput) {
        switch (event->type()) {
        case QEvent::MouseMove:
            if (m_fullscreen) {
                OnUserActivity();
                return true;
            }
            break;
        case QEvent::MouseButtonDblClick:
            // The first release toggled already.
            return static_cast<QMouseEvent*>(event)->buttons() == Qt::LeftButton;
        case QEvent::MouseButtonPress:
            m_pressedButtons = static_cast<QMouseEvent*>(event)->buttons();
            break;
        case QEvent::MouseButtonRelease:
            if (m_pressedButtons & Qt::LeftButton) {
                m_pressedButtons = Qt::NoButton;
                ClickPlayPause();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Brenic
