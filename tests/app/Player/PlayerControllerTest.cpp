// The player controller over the real engine and the real item model on generated clips: its play
// states, play and pause by the engine's status, the pause at the end of the transcoding range,
// the panel's durations, the output view of a preset without video, volume and mute, an in-place
// effect update, and positions reported on a foreign thread reaching the GUI thread.
#include "Player/PlayerController.h"
#include "Player/PlayerSettings.h"
#include "support/ClipSuite.h"
#include "support/TestCatalogue.h"
#include "support/WaitUntil.h"

#include "engine/TranscoderModel.h"
#include "framework/SettingsManager.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

using namespace Brenic;
using Player::IPlayerControl;

namespace {

// Holds the preview engine's thread inside a report, before the controller takes it, as a loaded
// machine may hold it, until the test lets it go on. Reports made on the GUI thread pass.
class EngineHold {
public:
    // Called from a report. `record` runs under the hold's lock, held or not; with `once` the
    // reports after the first held one pass.
    void Hold(const std::function<void()>& record = {}, bool once = false)
    {
        if (QThread::currentThread() == m_gui)
            return;
        std::unique_lock<std::mutex> lock(m_mutex);
        if (record)
            record();
        if (!m_holding)
            return;
        if (once)
            m_holding = false;
        ++m_held;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_letGo; });
        m_letGo = false;
    }
    // Whether `reports` reports have been held. A guard only: the engine reaches them at once
    // unless the code is wrong.
    bool HeldFor(int reports)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_held >= reports; });
    }
    // Lets the held report go on; the next one is held too when `holdNext`.
    void GoOn(bool holdNext)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_holding = holdNext;
        m_letGo = true;
        m_changed.notify_all();
    }
    std::mutex& Mutex() { return m_mutex; }

private:
    QThread* const m_gui = QThread::currentThread();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = true;
    int m_held = 0;
    bool m_letGo = false;
};

class PlayerControllerTest : public Test::ClipSuite<PlayerControllerTest> {
public:
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return dir.MakeClip("clip.mkv", 1.0, "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac") &&
               TestClips::Ffmpeg("-f lavfi -i sine=frequency=440:duration=1 -c:a aac " + dir.Quoted("tone.m4a"));
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        m_settings = std::make_unique<App::SettingsManager>("PlayerControllerTest", "Reelsmith", false);
        m_settings->Remove(Settings::audioVolume);
        m_settings->Remove(Settings::audioIsMuted);
        m_model = std::make_unique<TranscoderModel>(1);
        m_stack = std::make_unique<QStackedWidget>();
        for (int i = 0; i < 3; ++i)
            m_stack->addWidget(new QLabel(QString("page %1").arg(i)));
        m_controller = std::make_unique<PlayerController>(*m_model, m_settings.get(),
                                                          Player::AudioOutputDevice::Create(true), [this](const TranscoderDataItemInfo& item) {
                                                              Player::PlaybackItem p = PlayerController::ReadItem(item);
                                                              p.effects = m_effects;
                                                              return p;
                                                          });
        m_controller->SetPlayerStackedWidget(m_stack.get());
        m_controller->Initialize();
        m_controller->playbackEnabled = true;
    }
    void TearDown() override
    {
        m_controller.reset();
        m_stack.reset();
        m_model.reset();
    }

    std::string Add(const std::string& clip, const std::string& presetId = "mp4")
    {
        SP<const Conf::IPreset> preset = Brenic::Test::Catalogue()->GetPreset(presetId);
        m_model->AddItem(P(clip), ioPath(s_dir->Path().string()), "", preset);
        m_model->WaitForAnalysis();
        return m_model->GetItemUids().back();
    }
    // Loads the item and waits until the engine has settled.
    void Load(const std::string& uid)
    {
        m_controller->SetFileForPlayback(uid);
        m_controller->Engine().WaitIdle();
        QCoreApplication::processEvents();
    }

    Player::VideoEffects m_effects;
    std::unique_ptr<App::SettingsManager> m_settings;
    std::unique_ptr<TranscoderModel> m_model;
    std::unique_ptr<QStackedWidget> m_stack;
    std::unique_ptr<PlayerController> m_controller;
};

} // namespace

TEST_F(PlayerControllerTest, PlayStatesFollowLoadsAndTheTransport)
{
    if (NotSetUp())
        return;
    const std::string uid = Add("clip.mkv");
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Initial);
    Load(uid);
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);  // status 0 settled the load
    EXPECT_EQ(m_stack->currentIndex(), 1);

    // The end of the stream is reported on the engine's thread: counted on this one.
    int stops = 0;
    QObject receiver;
    QObject::connect(m_controller.get(), &PlayerController::StopPlbck, &receiver, [&] { ++stops; },
                     Qt::QueuedConnection);
    m_controller->StartPlayback();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing);
    // A reload while playing plays on once the engine settled it.
    m_controller->UpdateFileForPlayback(uid, true);
    m_controller->Engine().WaitIdle();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing);
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return stops > 0; }));  // the end of the stream
    m_controller->Engine().WaitIdle();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Stopped);

    // A reload while paused stays paused.
    m_controller->PausePlayback();
    m_controller->UpdateFileForPlayback(uid, true);
    m_controller->Engine().WaitIdle();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);
}

TEST_F(PlayerControllerTest, EngineStatusesMoveThePlayStateAsTheTableSays)
{
    if (NotSetUp())
        return;
    // Nothing loaded: the engine has no streams and reports nothing of its own, so each row's
    // state is reached by the transport alone, and the status comes from a foreign thread.
    const PlayState starts[] = {PlayState::Playing, PlayState::Paused, PlayState::Stopped};
    const struct {
        IPlayerControl::Statuses status;
        int to;  // -1: unchanged
    } statuses[] = {
        {IPlayerControl::psPlaybackStopped, int(PlayState::Paused)},
        {IPlayerControl::psPlaybackBeingStopped, -1},
        {IPlayerControl::psPlaybackStarted, int(PlayState::Playing)},
        {IPlayerControl::psPlaybackBeingStarted, -1},
        {IPlayerControl::psStreamVideoHasBeenSet, -1},
        {IPlayerControl::psStreamAudioHasBeenSet, -1},
        {IPlayerControl::psPlaybackStoppedOnEOS, int(PlayState::Stopped)},
    };
    for (PlayState from : starts) {
        for (const auto& row : statuses) {
            if (from == PlayState::Playing)
                m_controller->StartPlayback();
            else if (from == PlayState::Paused)
                m_controller->PausePlayback();
            else
                m_controller->OnButtonClicked(BtnStop);
            m_controller->Engine().WaitIdle();
            ASSERT_EQ(m_controller->GetStatus(), from);
            QSignalSpy stops(m_controller.get(), &PlayerController::StopPlbck);
            std::thread engine([&] { m_controller->HandleStatusChange(row.status); });
            engine.join();
            EXPECT_EQ(int(m_controller->GetStatus()), row.to < 0 ? int(from) : row.to)
                << "from " << int(from) << " on " << row.status;
            EXPECT_EQ(stops.count(), row.status == IPlayerControl::psPlaybackStoppedOnEOS ? 1 : 0);
            // Back to a settled engine status for the next row.
            m_controller->HandleStatusChange(IPlayerControl::psPlaybackStopped);
        }
    }
}

TEST_F(PlayerControllerTest, PlayPauseClickTogglesWhatWasLastAskedWhateverTheEngineLastReported)
{
    if (NotSetUp())
        return;
    // Nothing loaded, so the engine adds no reports of its own. The engine reports a command's
    // effect later than the click that asked for it: whatever it last reported, a click after
    // Stop starts, the next click at once pauses, the next starts again.
    for (int status = 0; status <= 6; ++status) {
        m_controller->OnButtonClicked(BtnStop);
        m_controller->Engine().WaitIdle();
        m_controller->HandleStatusChange(IPlayerControl::Statuses(status));
        m_controller->Engine().WaitIdle();
        m_controller->OnButtonClicked(BtnStop);  // the end-of-stream status seeks; the state is reset
        m_controller->Engine().WaitIdle();
        m_controller->HandleStatusChange(IPlayerControl::Statuses(status));  // reported late
        QSignalSpy plays(m_controller.get(), &PlayerController::PlayPlbck);
        QSignalSpy pauses(m_controller.get(), &PlayerController::PausePlbck);
        if (m_controller->GetStatus() != PlayState::Playing) {
            m_controller->OnButtonClicked(BtnPlayPause);
            EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing) << status;
        }
        m_controller->OnButtonClicked(BtnPlayPause);
        EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused) << status;
        m_controller->OnButtonClicked(BtnPlayPause);
        EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing) << status;
        EXPECT_EQ(pauses.count(), 1) << status;
        EXPECT_GE(plays.count(), 1) << status;
    }
}

TEST_F(PlayerControllerTest, AReportOfAStartDeliveredAfterAPauseLeavesThePanelOfferingToPlay)
{
    if (NotSetUp())
        return;
    // The panel follows the last of PlayPlbck and PausePlbck it receives, on the GUI thread.
    std::vector<char> told;
    QObject receiver;
    QObject::connect(m_controller.get(), &PlayerController::PlayPlbck, &receiver, [&] { told.push_back('>'); });
    QObject::connect(m_controller.get(), &PlayerController::PausePlbck, &receiver, [&] { told.push_back('|'); });
    m_controller->StartPlayback();
    m_controller->Engine().WaitIdle();
    // The engine reports the start on its thread; the user pauses before that report is delivered.
    std::thread engine([&] { m_controller->HandleStatusChange(IPlayerControl::psPlaybackStarted); });
    engine.join();
    m_controller->PausePlayback();
    Brenic::Test::DeliverPosted();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), '|');
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);
    // Then the engine reports the pause itself.
    std::thread paused([&] { m_controller->HandleStatusChange(IPlayerControl::psPlaybackStopped); });
    paused.join();
    Brenic::Test::DeliverPosted();
    EXPECT_EQ(told.back(), '|');
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);
}

TEST_F(PlayerControllerTest, PlayAndPauseDoNothingUntilPlaybackIsEnabledButStopStops)
{
    if (NotSetUp())
        return;
    Load(Add("clip.mkv"));
    m_controller->playbackEnabled = false;
    m_controller->StartPlayback();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);
    m_controller->OnButtonClicked(BtnStop);
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Stopped);
    m_controller->PausePlayback();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Stopped);
}

TEST_F(PlayerControllerTest, AFailedLoadIsNotPlayableAndAMissingItemKeepsTheState)
{
    if (NotSetUp())
        return;
    const std::string uid = Add("clip.mkv");
    Load(uid);
    // An item that is not held leaves the state as it was (not stuck at reloading).
    m_controller->SetFileForPlayback("no such item");
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused);

    QSignalSpy failures(m_controller.get(), &PlayerController::InputFileIOError);
    const std::string copy = s_dir->File("gone.mkv");
    ASSERT_TRUE(TestClips::Ffmpeg("-i " + s_dir->Quoted("clip.mkv") + " -c copy " + s_dir->Quoted("gone.mkv")));
    const std::string gone = Add("gone.mkv");
    std::remove(copy.c_str());
    m_controller->SetFileForPlayback(gone);
    EXPECT_EQ(m_controller->GetStatus(), PlayState::NotPlayable);
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(m_stack->currentIndex(), 2);
    m_controller->StartPlayback();
    EXPECT_EQ(m_controller->GetStatus(), PlayState::NotPlayable);
}

TEST_F(PlayerControllerTest, TheRangeEndPausesTheOutputViewOncePerCrossing)
{
    if (NotSetUp())
        return;
    Load(Add("clip.mkv"));
    m_controller->changeTranscodingRange(0, 500000);
    QSignalSpy pauses(m_controller.get(), &PlayerController::PausePlbck);
    auto playTo = [&](Player::avTime position) {
        // The engine's own report of an earlier pause arrives first, never between the steps.
        m_controller->Engine().WaitIdle();
        if (m_controller->GetStatus() != PlayState::Playing)
            m_controller->HandleStatusChange(IPlayerControl::psPlaybackStarted);
        std::thread engine([&] { m_controller->HandlePosChange(position); });
        engine.join();
    };
    playTo(400000);
    playTo(600000);
    EXPECT_EQ(pauses.count(), 1);
    playTo(700000);
    EXPECT_EQ(pauses.count(), 1);
    playTo(300000);  // a seek back, then across again
    playTo(520000);
    EXPECT_EQ(pauses.count(), 2);

    m_controller->SetPlayerViewMode(PlayerViewMode::Input);
    m_controller->Engine().WaitIdle();
    playTo(100000);
    playTo(900000);
    EXPECT_EQ(pauses.count(), 2);
}

TEST_F(PlayerControllerTest, PositionsFromTheEngineThreadReachTheGuiThread)
{
    if (NotSetUp())
        return;
    Load(Add("clip.mkv"));
    QThread* gui = QThread::currentThread();
    std::vector<qint64> received;
    bool onGui = true;
    QObject receiver;
    QObject::connect(m_controller.get(), &PlayerController::PositionChanged, &receiver, [&](qint64 position) {
        received.push_back(position);
        onGui = onGui && QThread::currentThread() == gui;
    });
    std::thread engine([&] {
        m_controller->HandlePosChange(Player::AV_TIME_NONE);
        m_controller->HandlePosChange(480000);
    });
    engine.join();
    ASSERT_TRUE(Brenic::Test::WaitUntil([&] { return received.size() >= 2; }));
    EXPECT_TRUE(onGui);
    EXPECT_EQ(received, (std::vector<qint64>{0, 480000}));  // no time shows as 0
}

TEST_F(PlayerControllerTest, AReloadGoesWhereTheUserLastSoughtNotWhereALateReportOfAnEarlierSeekSays)
{
    if (NotSetUp())
        return;
    const std::string uid = Add("clip.mkv");
    Load(uid);
    // The engine reports positions on its own thread; here it is held inside a report.
    EngineHold hold;
    std::vector<qint64> reported;
    QObject receiver;
    QObject::connect(
        m_controller.get(), &PlayerController::PositionChanged, &receiver,
        [&](qint64 position) { hold.Hold([&] { reported.push_back(position); }); }, Qt::DirectConnection);

    // The user seeks to 0.2 s and, while the engine reports that seek, on to 0.6 s.
    m_controller->OnPositionChanged(200000);
    ASSERT_TRUE(hold.HeldFor(1));
    m_controller->OnPositionChanged(600000);
    // The late report of 0.2 s lands; the engine runs the seek to 0.6 s and is held reporting it.
    hold.GoOn(true);
    ASSERT_TRUE(hold.HeldFor(2));
    // Meanwhile the item changes (an edit, its analysis): the preview reloads at the user's place.
    m_controller->UpdateFileForPlayback(uid, false);
    hold.GoOn(false);
    m_controller->Engine().WaitIdle();
    Brenic::Test::DeliverPosted();
    std::lock_guard<std::mutex> lock(hold.Mutex());
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], 200000);
    EXPECT_EQ(reported[1], 600000);
    EXPECT_EQ(reported[2], 600000) << "the reload went back to an earlier seek's place";
}

TEST_F(PlayerControllerTest, ALateReportOfAPlaceBeingLeftDoesNotPauseTheOutputViewAtTheRangeEnd)
{
    if (NotSetUp())
        return;
    Load(Add("clip.mkv"));
    m_controller->changeTranscodingRange(0, 500000);
    // The engine is held inside its report of a seek, so that the next seek waits on its queue.
    EngineHold hold;
    QObject receiver;
    QObject::connect(
        m_controller.get(), &PlayerController::PositionChanged, &receiver, [&](qint64) { hold.Hold({}, true); },
        Qt::DirectConnection);
    m_controller->OnPositionChanged(200000);
    ASSERT_TRUE(hold.HeldFor(1));
    // Playing past the range end, the user goes back before it; the seek waits on the engine.
    m_controller->StartPlayback();
    m_controller->OnPositionChanged(100000);
    QSignalSpy pauses(m_controller.get(), &PlayerController::PausePlbck);
    // A report of the playing the seek leaves (0.7 s) comes late, from the engine's side.
    std::thread late([&] { m_controller->HandlePosChange(700000); });
    late.join();
    EXPECT_EQ(pauses.count(), 0) << "the range end was not crossed";
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing);
    hold.GoOn(false);
    m_controller->PausePlayback();
    m_controller->Engine().WaitIdle();
}

TEST_F(PlayerControllerTest, APlayAskedForWhileALoadIsStillOnTheEngineIsNotUndoneByTheLoadsReport)
{
    if (NotSetUp())
        return;
    const std::string uid = Add("clip.mkv");
    Load(uid);
    // The engine is held where it reports the new streams of a load, and then where it reports
    // the position of the load's seek, as a loaded machine may hold it.
    EngineHold hold;
    QObject receiver;
    QObject::connect(m_controller.get(), &PlayerController::VideoStreamSet, &receiver, [&] { hold.Hold(); },
                     Qt::DirectConnection);
    QObject::connect(m_controller.get(), &PlayerController::PositionChanged, &receiver, [&] { hold.Hold(); },
                     Qt::DirectConnection);

    // The window opens the item and plays it while the engine is still loading it.
    m_controller->SetFileForPlayback(uid);
    ASSERT_TRUE(hold.HeldFor(1));
    m_controller->StartPlayback();
    // The load's "stopped" reaches the controller after the Play was asked for, before it ran.
    hold.GoOn(true);
    ASSERT_TRUE(hold.HeldFor(2));
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Playing);
    // A reload now (the window switching its view) plays on.
    m_controller->UpdateFileForPlayback(uid, true);
    hold.GoOn(false);
    m_controller->Engine().WaitIdle();
    // Playing, or played to its end: not left paused.
    const PlayState state = m_controller->GetStatus();
    EXPECT_TRUE(state == PlayState::Playing || state == PlayState::Stopped) << int(state);
}

TEST_F(PlayerControllerTest, PanelDurationsAndAPresetWithoutVideo)
{
    if (NotSetUp())
        return;
    Load(Add("clip.mkv"));
    EXPECT_NEAR(double(m_controller->GetPanelDuration()), 1e6, 50000);

    // Sound alone: the sound's length.
    Load(Add("tone.m4a"));
    EXPECT_NEAR(double(m_controller->GetPanelDuration()), 1e6, 50000);
    EXPECT_EQ(m_stack->currentIndex(), 0);

    // The output view of a sound preset shows no picture: the selector is off, page 0 shows.
    QSignalSpy files(m_controller.get(), &PlayerController::PlayingFileChanged);
    const std::string uid = Add("clip.mkv", "mp3_128");
    Load(uid);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_FALSE(files.last().at(1).toBool());
    EXPECT_EQ(m_stack->currentIndex(), 0);
    // The input view shows it again.
    m_controller->SetPlayerViewMode(PlayerViewMode::Input);
    m_controller->Engine().WaitIdle();
    EXPECT_EQ(m_stack->currentIndex(), 1);
}

TEST_F(PlayerControllerTest, VolumeAndMuteAreStoredAndApplied)
{
    if (NotSetUp())
        return;
    QSignalSpy volumes(m_controller.get(), &PlayerController::AudioVolumeChanged);
    m_controller->AudioVolumeSet(40);  // nothing loaded: nothing happens
    EXPECT_EQ(volumes.count(), 0);
    Load(Add("clip.mkv"));
    m_controller->AudioVolumeSet(40);
    m_controller->AudioVolumeSet(40);
    EXPECT_EQ(volumes.count(), 1);
    EXPECT_EQ(m_settings->GetInt(Settings::audioVolume, -1), 40);
    QSignalSpy mutes(m_controller.get(), &PlayerController::AudioMuteChanged);
    m_controller->AudioMute(true);
    m_controller->AudioMute(true);
    EXPECT_EQ(mutes.count(), 1);
    EXPECT_TRUE(m_settings->GetBool(Settings::audioIsMuted, false));
}

TEST_F(PlayerControllerTest, AVisibleEffectChangeUpdatesInPlaceAndRedrawsTurned)
{
    if (NotSetUp())
        return;
    const std::string uid = Add("clip.mkv");
    Load(uid);
    m_controller->Engine().Seek(200000);
    m_controller->Engine().WaitIdle();
    ASSERT_EQ(m_controller->Surface()->CurrentImage().size(), QSize(320, 240));
    QSignalSpy builds(m_controller.get(), &PlayerController::EffectPanelUpdate);
    m_effects.rotation = 1;
    m_controller->OnVisibleEffectChange("another item");
    m_controller->Engine().WaitIdle();
    EXPECT_EQ(m_controller->Surface()->CurrentImage().size(), QSize(320, 240));
    m_controller->OnVisibleEffectChange(uid);
    m_controller->Engine().WaitIdle();
    EXPECT_EQ(m_controller->Surface()->CurrentImage().size(), QSize(240, 320));
    EXPECT_EQ(builds.count(), 0);  // no new net
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused) << "not left reloading";
    // Refreshed with nothing changed: no new net, and the preview stays paused, not reloading.
    m_controller->UpdateFileForPlayback(uid, false);
    m_controller->Engine().WaitIdle();
    EXPECT_EQ(builds.count(), 0);
    EXPECT_EQ(m_controller->GetStatus(), PlayState::Paused) << "not left reloading";
}
