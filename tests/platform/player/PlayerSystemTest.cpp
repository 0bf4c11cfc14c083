// The player engine on generated clips: the statuses of a load, play, pause and the end of the
// stream; a seek and the position it reports; frame steps; the output view's picture turned by an
// in-place effect update and a redraw, without rebuilding the net; seeks ahead that read on show
// what fresh seeks show.
#include "PlayerTestSupport.h"
#include "support/ClipSuite.h"

#include "player/PlaybackNet.h"
#include "player/PlayerSystem.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Brenic;
using namespace PlayerTest;
using Player::IPlayerControl;

namespace {

class PlayerSystemTest : public Test::ClipSuite<PlayerSystemTest> {
public:
    // 1 s of 320x240 at 25 fps with a tone; every picture a key frame apart from none (-g 25), so
    // seeks decode forward from the second's start.
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return dir.MakeClip("clip.mkv", 1.0, "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac");
    }

protected:
    void SetUp() override
    {
        ClipSuite::SetUp();
        if (NotSetUp())
            return;
        m_player = Player::PlayerSystem::Create();
        m_player->RegisterObserver(&m_observer);
        m_renderer = std::make_shared<KeepingRenderer>();
        m_player->SetVideoRenderer(m_renderer);
        m_player->SetAudioRenderer(Player::AudioOutputDevice::Create(true));
    }
    void TearDown() override { m_player.reset(); }

    // Builds the net of the clip and hands its streams to the player, in the given view.
    void Load(unsigned view, Player::VideoEffects effects = {})
    {
        Player::PlaybackItem item;
        item.path = P("clip.mkv");
        item.videoStream = 0;
        item.audioStream = 1;
        item.settings = Mp4Settings();
        item.effects = effects;
        m_net = Player::PlaybackNet::Build(item, m_registrar);
        m_net.video->SelectStream(view);
        m_net.audio->SelectStream(view);
        m_player->SetStreams(m_net.video, m_net.audio);
        m_player->WaitIdle();
    }
    Player::avTime LastPosition() const
    {
        const auto positions = m_observer.Positions();
        return positions.empty() ? Player::AV_TIME_NONE : positions.back();
    }

    RecordingObserver m_observer;
    std::shared_ptr<KeepingRenderer> m_renderer;
    std::shared_ptr<Player::PlayerSystem> m_player;
    Player::PlaybackIntermediatePinRegistrar m_registrar;
    Player::PlaybackNet m_net;
};

} // namespace

TEST_F(PlayerSystemTest, LoadReportsTheStreamsThenStoppedAndShowsTheFirstPicture)
{
    if (NotSetUp())
        return;
    Load(0);
    EXPECT_EQ(m_observer.Statuses(), (std::vector<int>{IPlayerControl::psStreamVideoHasBeenSet,
                                                      IPlayerControl::psStreamAudioHasBeenSet,
                                                      IPlayerControl::psPlaybackStopped}));
    ASSERT_EQ(m_renderer->Count(), 1);
    EXPECT_EQ(m_renderer->Last().size(), QSize(320, 240));
}

TEST_F(PlayerSystemTest, PlaysToTheEndOfTheStreamWithRisingPositions)
{
    if (NotSetUp())
        return;
    Load(1);
    m_observer.Clear();
    m_player->Play();
    ASSERT_TRUE(m_observer.WaitForStatus(IPlayerControl::psPlaybackStoppedOnEOS));
    const std::vector<int> statuses = m_observer.Statuses();
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(statuses[0], IPlayerControl::psPlaybackBeingStarted);
    EXPECT_EQ(statuses[1], IPlayerControl::psPlaybackStarted);
    EXPECT_EQ(statuses.back(), IPlayerControl::psPlaybackStoppedOnEOS);
    const auto positions = m_observer.Positions();
    ASSERT_FALSE(positions.empty());
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_EQ(positions.back(), 960000);  // the last picture of the second
    // Every picture was shown or, on a machine too busy to keep up, counted as left out.
    EXPECT_EQ(m_player->FramesShown() + m_player->FramesDropped(), 25);
}

TEST_F(PlayerSystemTest, PauseWhilePlayingReportsBeingStoppedThenStopped)
{
    if (NotSetUp())
        return;
    Load(0);
    m_player->Play();
    m_player->Pause();
    m_player->WaitIdle();
    const std::vector<int> statuses = m_observer.Statuses();
    ASSERT_GE(statuses.size(), 2u);
    EXPECT_EQ(statuses[statuses.size() - 2], IPlayerControl::psPlaybackBeingStopped);
    EXPECT_EQ(statuses.back(), IPlayerControl::psPlaybackStopped);
}

TEST_F(PlayerSystemTest, ASeekShowsThePictureAtThatTimeAndReportsItsPosition)
{
    if (NotSetUp())
        return;
    // The time within a picture shows that picture; in both views.
    const struct {
        unsigned view;
        Player::avTime asked;
        Player::avTime shown;
    } cases[] = {{0, 520000, 520000}, {0, 530000, 520000}, {1, 800000, 800000}, {1, 0, 0}, {0, 999000, 960000}};
    for (const auto& c : cases) {
        Load(c.view);
        m_player->Seek(c.asked);
        m_player->WaitIdle();
        EXPECT_EQ(LastPosition(), c.shown) << "view " << c.view << " at " << c.asked;
    }
}

TEST_F(PlayerSystemTest, FrameStepsMoveOnePictureForwardAndBack)
{
    if (NotSetUp())
        return;
    Load(1);
    m_player->Seek(400000);
    m_player->NextFrame();
    m_player->WaitIdle();
    EXPECT_EQ(LastPosition(), 440000);
    m_player->NextFrame();
    m_player->WaitIdle();
    EXPECT_EQ(LastPosition(), 480000);
    m_player->PrevFrame();
    m_player->WaitIdle();
    EXPECT_EQ(LastPosition(), 440000);
    const int shown = m_renderer->Count();
    // At the start there is nothing before.
    m_player->Seek(0);
    m_player->PrevFrame();
    m_player->WaitIdle();
    EXPECT_EQ(LastPosition(), 0);
    EXPECT_EQ(m_renderer->Count(), shown + 1);  // only the seek showed a picture
}

TEST_F(PlayerSystemTest, AnInPlaceEffectUpdateRedrawsTheCurrentPictureTurned)
{
    if (NotSetUp())
        return;
    Load(1);
    m_player->Seek(200000);
    m_player->WaitIdle();
    ASSERT_EQ(m_renderer->Last().size(), QSize(320, 240));
    const std::shared_ptr<Player::VideoEffectsFilter> effects = m_registrar.ApplyEffectsVideo();
    ASSERT_TRUE(effects);
    const auto statusesBefore = m_observer.Statuses().size();

    Player::VideoEffects turned;
    turned.rotation = 1;
    effects->Initialize(turned);
    m_player->Redraw();
    m_player->WaitIdle();
    EXPECT_EQ(m_renderer->Last().size(), QSize(240, 320));
    EXPECT_EQ(LastPosition(), 200000);  // the same picture, not the next
    // No rebuild: the engine was not handed new streams.
    EXPECT_EQ(m_observer.Statuses().size(), statusesBefore);

    // The pictures that follow keep the turn; the source view is never turned.
    m_player->NextFrame();
    m_player->WaitIdle();
    EXPECT_EQ(m_renderer->Last().size(), QSize(240, 320));
    m_net.video->SelectStream(0);
    m_player->Redraw();
    m_player->WaitIdle();
    EXPECT_EQ(m_renderer->Last().size(), QSize(320, 240));
}

TEST_F(PlayerSystemTest, ADisabledVideoSelectorShowsNothingWhileTheSoundPlaysToTheEnd)
{
    if (NotSetUp())
        return;
    Load(1);
    const int shown = m_renderer->Count();
    m_net.video->SetDisabled(true);
    m_player->Seek(0);
    m_player->Play();
    ASSERT_TRUE(m_observer.WaitForStatus(IPlayerControl::psPlaybackStoppedOnEOS));
    EXPECT_EQ(m_renderer->Count(), shown);
    EXPECT_GT(LastPosition(), 800000);
}

TEST_F(PlayerSystemTest, SeeksAheadShowTheSamePicturesAsFreshSeeksAndAQueueOfSeeksEndsAtTheLast)
{
    if (NotSetUp())
        return;
    // One key frame at the start: the seeks ahead read on from the picture shown, the one back
    // seeks; each must show what a seek from a fresh load shows.
    const Player::avTime times[] = {200000, 360000, 370000, 680000, 120000, 920000};
    for (unsigned view : {0u, 1u}) {
        std::vector<std::pair<Player::avTime, QImage>> fresh;
        for (Player::avTime t : times) {
            Load(view);
            m_player->Seek(t);
            m_player->WaitIdle();
            fresh.emplace_back(LastPosition(), m_renderer->Last());
        }
        Load(view);
        for (size_t i = 0; i < std::size(times); ++i) {
            m_player->Seek(times[i]);
            m_player->WaitIdle();
            EXPECT_EQ(LastPosition(), fresh[i].first) << "view " << view << " at " << times[i];
            EXPECT_TRUE(m_renderer->Last() == fresh[i].second) << "view " << view << " at " << times[i];
        }
        // Seeks posted faster than they run: the last one is where the player ends.
        for (Player::avTime t : {100000, 300000, 500000, 700000})
            m_player->Seek(t);
        m_player->WaitIdle();
        EXPECT_EQ(LastPosition(), 680000) << "view " << view;  // the picture holding 0.7 s
    }
}
