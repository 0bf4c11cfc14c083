// The preview's player engine: one thread that reads the current video and audio streams, times
// the pictures on a clock (the system time; the sound device only takes the samples), hands them
// to the video renderer and the sound to the audio device, and reports statuses and positions to
// its observer on that thread. Every control call is queued and takes effect there.
#pragma once

#include "player/AudioOutputDevice.h"
#include "player/PlaybackStream.h"
#include "player/PlayerTypes.h"
#include "player/VideoRenderer.h"

#include "media/FormatHandles.h"

#include <QImage>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Brenic {
namespace Player {

class PlayerSystem : public IPlayerControl {
public:
    static std::shared_ptr<PlayerSystem> Create();
    ~PlayerSystem() override;  // stops and joins the engine thread
    // Stops and joins the engine thread now: once it returns the observer hears nothing more, while
    // the system is still there for an observer that asks it something from a last report.
    void Shutdown();

    // Once, before anything plays; the observer must outlive the system.
    void RegisterObserver(IPlayerEventObserver* observer);
    void SetVideoRenderer(std::shared_ptr<IVideoRenderer> renderer);
    void SetAudioRenderer(std::shared_ptr<AudioOutputDevice> device);
    // The streams to play (either may be empty; both empty detach, reporting nothing). Reports
    // status 4 and/or 5 for the streams set, shows the first picture, then reports status 0.
    // Without streams, play and pause do nothing.
    void SetStreams(VideoStreamPtr video, AudioStreamPtr audio);
    // Forgets the last picture and resets the clock (the preview was cleared).
    void Reset();

    void Play() override;
    void Pause() override;
    void NextFrame() override;
    void PrevFrame() override;
    void Seek(avTime position) override;
    void Redraw() override;

    // Measuring: with free run the pictures are shown as fast as they are decoded (no clock).
    void SetFreeRun(bool freeRun) { m_freeRun = freeRun; }
    int64_t FramesShown() const { return m_shown; }
    int64_t FramesDropped() const { return m_dropped; }
    // The greatest difference seen between a picture's time and the sound then reaching the
    // device (microseconds), while playing with sound.
    int64_t MaxAudioVideoGap() const { return m_maxGap; }
    // Waits until every queued command ran (tests, measurements).
    void WaitIdle();
    // Whether a command that puts the position anew (a seek, new streams, a reset) waits on the
    // queue, not begun yet: a position reported before it runs is of the place it moves away from.
    bool RepositionQueued();
    // Whether a command that starts or stops playing (play, pause, new streams, a reset) waits on
    // the queue: a status reported before it runs is overtaken by it.
    bool PlayingChangeQueued();

private:
    PlayerSystem();
    struct Command {
        enum Kind { Streams, Reset, Play, Pause, Next, Prev, Seek, Redraw } kind;
        explicit Command(Kind k) : kind(k) {}
        avTime time = 0;
        VideoStreamPtr video;
        AudioStreamPtr audio;
    };
    void Post(Command command);
    void Loop();
    void Execute(Command& command);
    // One turn of playing: feeds sound, shows the next picture when due; returns when to come back.
    std::chrono::steady_clock::time_point PlayTurn();
    void SeekTo(avTime time);
    void Show(const AVFrame* frame);
    void ReportStatus(Statuses status);
    void ReportPosition(avTime position);
    void FinishOnEnd();
    // The clock: media time now.
    avTime ClockNow() const;
    void StartClock(avTime at);
    void StopClock();

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<Command> m_commands;
    bool m_busy = false;
    bool m_quit = false;
    // Set on the caller's thread, taken over by the engine thread (both under the mutex).
    IPlayerEventObserver* m_pendingObserver = nullptr;
    std::shared_ptr<IVideoRenderer> m_pendingRenderer;
    std::shared_ptr<AudioOutputDevice> m_pendingAudioDevice;
    bool m_setupChanged = false;

    // Engine thread only, after registration.
    IPlayerEventObserver* m_observer = nullptr;
    std::shared_ptr<IVideoRenderer> m_renderer;
    std::shared_ptr<AudioOutputDevice> m_audioDevice;
    VideoStreamPtr m_video;
    AudioStreamPtr m_audio;
    bool m_playing = false;
    bool m_videoEnded = false;
    bool m_audioEnded = false;
    Media::FramePtr m_next;  // decoded, waiting for its time
    avTime m_current = 0;    // the time of the picture shown (or the sound played)
    avTime m_audioEnd = 0;   // the end of the sound written
    avTime m_frameTime = 40000;  // between the last two pictures
    int64_t m_picturesPlayed = 0;  // since the last load or seek
    avTime m_clockMedia = 0;
    std::chrono::steady_clock::time_point m_clockWall;
    bool m_clockRunning = false;
    Media::SwsContextPtr m_scaler;
    QImage m_image;

    std::atomic<bool> m_freeRun{false};
    std::atomic<int64_t> m_shown{0};
    std::atomic<int64_t> m_dropped{0};
    std::atomic<int64_t> m_maxGap{0};
};

} // namespace Player
} // namespace Brenic
