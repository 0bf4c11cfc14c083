// Measures the preview player against the ffmpeg program on a generated 10-second 1080p30 H.264
// clip with sound and two seconds between key frames, in one run, in alternating pairs (median,
// smallest and largest over the pairs):
//   (a) real-time play: wall time over the clip's length, pictures left out, and the largest gap
//       between a picture and the clock that times the sound (goal: real time, none left out on an
//       idle machine, gap within 40 ms);
//   (b) pictures per second decoded, composed (the output view of an MP4 preset) and presented with
//       no clock, over what "ffmpeg -i clip -f null -" decodes (goal: at least 0.8);
//   (c) an exact seek to an arbitrary time, from loading the clip to the asked picture shown, over
//       "ffmpeg -ss T -i clip -frames:v 1 -f null -" (goal: at most 1.2);
//   (d) the first picture after Play, from loading the clip, over "ffmpeg -i clip -frames:v 1 -f
//       null -" (goal: at most 1.5);
//   (e) a drag of the control panel's timeline thumb that sweeps the whole clip in 3 seconds, with
//       the mouse moving 60 times a second, through the panel's logic into exact seeks of the
//       output view: distinct pictures shown per second of the drag (goal: at least 10).
// Both sides use every core for decoding.
//   bench_preview [pairs] [drag]
#include "Player/ControlPanelSwitcher.h"
#include "Player/ConverterTimeline.h"
#include "Player/PlayerControlPanel.h"
#include "player/PlaybackNet.h"
#include "player/PlayerSystem.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <random>
#include <set>
#include <vector>

using namespace Brenic;

namespace {

const double kSeconds = 10.0;

double RunTimed(const QStringList& args)
{
    QProcess p;
    QElapsedTimer timer;
    timer.start();
    p.start("ffmpeg", QStringList{"-nostdin", "-v", "error", "-threads", "0"} + args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", p.readAllStandardError().constData());
        std::exit(2);
    }
    return timer.nsecsElapsed() / 1e9;
}

struct Stats {
    double median, min, max;
};

Stats Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return {n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2, v.front(), v.back()};
}

// Counts pictures and lets the bench wait for one.
class Counter : public Player::IVideoRenderer, public Player::IPlayerEventObserver {
public:
    void RenderFrame(const QImage&, double) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_frames;
        m_changed.notify_all();
    }
    void HandlePosChange(Player::avTime position) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_positions.insert(position);
    }
    size_t DistinctPositions()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_positions.size();
    }
    void HandleStatusChange(Player::IPlayerControl::Statuses status) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (status == Player::IPlayerControl::psPlaybackStoppedOnEOS)
            m_ended = true;
        m_changed.notify_all();
    }
    void Reset()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames = 0;
        m_ended = false;
        m_positions.clear();
    }
    void WaitFrames(int n)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_frames >= n; });
    }
    void WaitEnd()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_ended; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_frames = 0;
    bool m_ended = false;
    std::set<Player::avTime> m_positions;
};

// What the player controller does with the panel's drags: an exact seek.
class Seeker : public IControlPanelEventObserver {
public:
    explicit Seeker(Player::PlayerSystem& player) : m_player(player) {}
    void OnMouseEnteredPanel() override {}
    void OnMouseLeftPanel() override {}
    void OnStartPositionChange() override {}
    void OnStopPositionChange() override {}
    void OnPositionChanged(Player::avTime position) override { m_player.Seek(position); }
    void OnButtonClicked(BtnCode) override {}
    void OnCheckboxSwitched(BtnCode, bool) override {}
    void OnAudioVolumeChanged(int) override {}
    void OnAudioMuted(bool) override {}

private:
    Player::PlayerSystem& m_player;
};

Player::PlaybackItem Item(const QString& clip)
{
    Player::PlaybackItem item;
    item.path = ioPath(clip.toStdString());
    item.videoStream = 0;
    item.audioStream = 1;
    item.settings.container = "mp4";
    item.settings.video.encoder = "libx264";
    item.settings.audio.encoder = "aac";
    return item;
}

struct Session {
    Counter counter;
    std::shared_ptr<Player::PlayerSystem> player;
    Player::PlaybackNet net;
    explicit Session(bool freeRun)
    {
        player = Player::PlayerSystem::Create();
        player->RegisterObserver(&counter);
        player->SetVideoRenderer(std::shared_ptr<Player::IVideoRenderer>(&counter, [](Player::IVideoRenderer*) {}));
        player->SetAudioRenderer(Player::AudioOutputDevice::Create(true));
        player->SetFreeRun(freeRun);
    }
    ~Session() { player.reset(); }
    void Load(const QString& clip, unsigned view)
    {
        Player::PlaybackIntermediatePinRegistrar registrar;
        net = Player::PlaybackNet::Build(Item(clip), registrar);
        net.video->SelectStream(view);
        net.audio->SelectStream(view);
        player->SetStreams(net.video, net.audio);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString clip = dir.filePath("clip.mkv");
    RunTimed({"-f", "lavfi", "-i", "testsrc2=size=1920x1080:rate=30:duration=10", "-f", "lavfi", "-i",
              "sine=frequency=440:duration=10", "-c:v", "libx264", "-preset", "veryfast", "-g", "60", "-pix_fmt",
              "yuv420p", "-c:a", "aac", clip});
    std::mt19937 random(7);
    std::uniform_real_distribution<double> anyTime(0.5, kSeconds - 0.5);

    std::vector<double> realTime, dropped, gaps, throughput, seek, first, drag;
    // bench_preview N drag: only the drag figure.
    const bool onlyDrag = argc > 2 && QString(argv[2]) == "drag";
    for (int k = 0; k < pairs; ++k) {
        // (a) real time, output view.
        if (!onlyDrag) {
            Session s(false);
            s.Load(clip, 1);
            s.player->WaitIdle();
            QElapsedTimer timer;
            timer.start();
            s.player->Play();
            s.counter.WaitEnd();
            realTime.push_back(timer.nsecsElapsed() / 1e9 / kSeconds);
            dropped.push_back(double(s.player->FramesDropped()));
            gaps.push_back(s.player->MaxAudioVideoGap() / 1000.0);
        }
        // (b) as fast as it goes, alternating with ffmpeg.
        if (!onlyDrag) {
            const bool ffmpegFirst = k % 2;
            double ours = 0, theirs = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == ffmpegFirst) {
                    theirs = RunTimed({"-i", clip, "-f", "null", "-"});
                } else {
                    QElapsedTimer timer;
                    timer.start();
                    Session s(true);
                    s.Load(clip, 1);
                    s.player->Play();
                    s.counter.WaitEnd();
                    ours = timer.nsecsElapsed() / 1e9;
                }
            }
            throughput.push_back(theirs / ours);  // our pictures per second over ffmpeg's
        }
        // (c) an exact seek to an arbitrary time, from loading.
        if (!onlyDrag) {
            const double t = anyTime(random);
            const QString at = QString::number(t, 'f', 3);
            double ours = 0, theirs = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == bool(k % 2)) {
                    theirs = RunTimed({"-ss", at, "-i", clip, "-frames:v", "1", "-f", "null", "-"});
                } else {
                    QElapsedTimer timer;
                    timer.start();
                    Session s(false);
                    s.Load(clip, 1);
                    s.player->Seek(Player::avTime(t * 1e6));
                    s.counter.WaitFrames(2);  // the load's first picture, then the asked one
                    ours = timer.nsecsElapsed() / 1e9;
                }
            }
            seek.push_back(ours / theirs);
        }
        // (d) the first picture after Play, from loading.
        if (!onlyDrag) {
            double ours = 0, theirs = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == bool(k % 2)) {
                    theirs = RunTimed({"-i", clip, "-frames:v", "1", "-f", "null", "-"});
                } else {
                    QElapsedTimer timer;
                    timer.start();
                    Session s(false);
                    s.Load(clip, 1);
                    s.player->Play();
                    s.counter.WaitFrames(1);
                    ours = timer.nsecsElapsed() / 1e9;
                }
            }
            first.push_back(ours / theirs);
        }
        // (e) a drag sweeping the clip on the panel's timeline.
        {
            Session s(false);
            s.Load(clip, 1);
            s.player->WaitIdle();
            PlayerControlPanel panel;
            ControlPanelSwitcher logic;
            Seeker seeker(*s.player);
            logic.InitializeWithWidget(&panel);
            logic.observer = &seeker;
            emit logic.SetSourceSignal(clip.toStdString(), Player::avTime(kSeconds * 1e6));
            logic.OnFile(true, true);
            ConverterTimeline* timeline = panel.GetProgress();
            s.counter.Reset();
            const double sweep = 3.0;
            QElapsedTimer timer;
            timer.start();
            emit timeline->sliderPressed();
            while (timer.nsecsElapsed() / 1e9 < sweep) {
                const double along = timer.nsecsElapsed() / 1e9 / sweep;
                timeline->setValue(Player::avTime(along * (kSeconds - 0.1) * 1e6));
                QCoreApplication::processEvents();
                QThread::msleep(16);
            }
            emit timeline->sliderReleased();
            const double seconds = timer.nsecsElapsed() / 1e9;
            drag.push_back(double(s.counter.DistinctPositions()) / seconds);
        }
    }
    auto print = [](const char* name, const std::vector<double>& v, const char* goal) {
        if (v.empty())
            return;
        const Stats s = Summary(v);
        std::printf("%-58s median %7.3f  min %7.3f  max %7.3f   (%s)\n", name, s.median, s.min, s.max, goal);
    };
    std::printf("preview player vs ffmpeg, 1080p30 H.264, %d pairs\n", pairs);
    print("(a) real-time play: wall time / clip length", realTime, "1.0");
    print("(a) pictures left out", dropped, "0 on an idle machine");
    print("(a) largest picture-to-sound-clock gap, ms", gaps, "<= 40");
    print("(b) pictures per second, no clock, over ffmpeg's decoding", throughput, ">= 0.8");
    print("(c) exact seek from loading, over ffmpeg -ss T -frames:v 1", seek, "<= 1.2");
    print("(d) first picture after Play from loading, over ffmpeg", first, "<= 1.5");
    print("(e) distinct pictures per second while a drag sweeps the clip", drag, ">= 10");
    return 0;
}
