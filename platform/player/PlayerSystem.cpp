/*
 * Plays a picture and a sound stream on an engine thread of its own, paced by a steady clock.
 * Calls from other threads queue commands or leave pending settings under the mutex; the loop
 * takes over the settings, runs the commands in order and, while playing, takes play turns between
 * them. A turn reads sound ahead into the device, then shows, drops or waits for one picture. The
 * streams, clock and position belong to the engine thread and are used without the lock, so new
 * work on them has to go through a command.
 */
#include "player/PlayerSystem.h"

#include <glog/logging.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <exception>

namespace Brenic {
namespace Player {

namespace {

using Clock = std::chrono::steady_clock;

// Sound is written this far ahead of the clock.
const int64_t kAudioLead = 300000;
// Positions of sound without pictures are reported this often.
const int64_t kAudioPositionStep = 100000;

} // namespace

std::shared_ptr<PlayerSystem> PlayerSystem::Create()
{
    return std::shared_ptr<PlayerSystem>(new PlayerSystem());
}

PlayerSystem::PlayerSystem()
{
    // Started in the body, when the members are already initialised, because the loop uses them at
    // once.
    m_thread = std::thread([this] { Loop(); });
}

PlayerSystem::~PlayerSystem() { Shutdown(); }

// Commands still queued are dropped, as the loop tests m_quit before it takes the next one. A
// second call finds nothing to join. The engine thread must not call this, since it cannot join
// itself.
void PlayerSystem::Shutdown()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// The loop takes the pending value over before it runs its next command, so a command posted after
// this call already sees it. The same holds for the two renderer setters.
void PlayerSystem::RegisterObserver(IPlayerEventObserver* observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingObserver = observer;
    m_setupChanged = true;
}

void PlayerSystem::SetVideoRenderer(std::shared_ptr<IVideoRenderer> renderer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingRenderer = std::move(renderer);
    m_setupChanged = true;
}

void PlayerSystem::SetAudioRenderer(std::shared_ptr<AudioOutputDevice> device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pendingAudioDevice = std::move(device);
    m_setupChanged = true;
}

void PlayerSystem::SetStreams(VideoStreamPtr video, AudioStreamPtr audio)
{
    Command c(Command::Streams);
    c.video = std::move(video);
    c.audio = std::move(audio);
    Post(std::move(c));
}

void PlayerSystem::Reset() { Post(Command(Command::Reset)); }
void PlayerSystem::Play() { Post(Command(Command::Play)); }
void PlayerSystem::Pause() { Post(Command(Command::Pause)); }
void PlayerSystem::NextFrame() { Post(Command(Command::Next)); }
void PlayerSystem::PrevFrame() { Post(Command(Command::Prev)); }
void PlayerSystem::Redraw() { Post(Command(Command::Redraw)); }

void PlayerSystem::Seek(avTime position)
{
    Command c(Command::Seek);
    c.time = position == AV_TIME_NONE ? 0 : position;
    Post(std::move(c));
}

// Only the last waiting command is merged, which keeps the order around other commands: Seek,
// Pause, Seek stays three entries, while Pause, Seek, Seek becomes two.
void PlayerSystem::Post(Command command)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A seek still waiting behind the one running is overtaken by a newer one: a drag of the
        // timeline shows where the thumb is now, not every place it passed.
        if (command.kind == Command::Seek && !m_commands.empty() && m_commands.back().kind == Command::Seek)
            m_commands.back().time = command.time;
        else
            m_commands.push_back(std::move(command));
    }
    m_wake.notify_all();
}

void PlayerSystem::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // An empty queue is not enough: a command leaves it before it runs, and m_busy covers that
    // time. Play turns do not count, so this can return during playback. On the engine thread it
    // could wait for itself.
    m_idle.wait(lock, [this] { return m_commands.empty() && !m_busy; });
}

// Tells whether a waiting command will set a new position, so that the present one is about to be
// outdated. The command now running is no longer in the queue and is not counted.
bool PlayerSystem::RepositionQueued()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_commands.begin(), m_commands.end(), [](const Command& c) {
        return c.kind == Command::Seek || c.kind == Command::Streams || c.kind == Command::Reset;
    });
}

// A seek is not listed because it keeps the playing state; new streams and a reset both stop
// playback.
bool PlayerSystem::PlayingChangeQueued()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::any_of(m_commands.begin(), m_commands.end(), [](const Command& c) {
        return c.kind == Command::Play || c.kind == Command::Pause || c.kind == Command::Streams ||
               c.kind == Command::Reset;
    });
}

void PlayerSystem::Loop()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_quit) {
        if (m_setupChanged) {
            m_observer = m_pendingObserver;
            m_renderer = m_pendingRenderer;
            m_audioDevice = m_pendingAudioDevice;
            m_setupChanged = false;
        }
        if (!m_commands.empty()) {
            Command command = std::move(m_commands.front());
            m_commands.pop_front();
            m_busy = true;
            // Released while the command runs, so that other threads, and the observer from inside
            // its callbacks, can post without blocking.
            lock.unlock();
            try {
                Execute(command);
            } catch (const std::exception& e) {
                // An exception that left the thread function would end the whole program. The
                // player stops instead and goes on taking commands.
                LOG(ERROR) << "The player failed: " << e.what();
                m_playing = false;
                StopClock();
                ReportStatus(psPlaybackStopped);
            }
            lock.lock();
            m_busy = false;
            if (m_commands.empty())
                m_idle.notify_all();
            continue;
        }
        if (!m_playing) {
            m_wake.wait(lock);
            continue;
        }
        lock.unlock();
        Clock::time_point next = Clock::now();
        try {
            next = PlayTurn();
        } catch (const std::exception& e) {
            LOG(ERROR) << "The player failed while playing: " << e.what();
            m_playing = false;
            StopClock();
            ReportStatus(psPlaybackStopped);
        }
        lock.lock();
        // The queue is tested again under the lock: a command posted during the turn sent its
        // notification while nobody was waiting. During the wait, a new command wakes the loop
        // early.
        if (m_playing && m_commands.empty() && !m_quit && next > Clock::now())
            m_wake.wait_until(lock, next);
    }
}

void PlayerSystem::Execute(Command& command)
{
    switch (command.kind) {
    case Command::Streams:
        m_video = std::move(command.video);
        m_audio = std::move(command.audio);
        // The picture read ahead belongs to the old stream and must not be shown after the new one
        // is set.
        m_next.reset();
        m_playing = false;
        StopClock();
        if (m_audioDevice) {
            m_audioDevice->SetPlaying(false);
            m_audioDevice->Flush();
        }
        m_current = m_audioEnd = 0;
        m_picturesPlayed = 0;
        // A stream that is not there counts as ended from the start, so the end of playback needs
        // no special case for it.
        m_videoEnded = !m_video;
        m_audioEnded = !m_audio;
        if (m_video)
            ReportStatus(psStreamVideoHasBeenSet);
        if (m_audio)
            ReportStatus(psStreamAudioHasBeenSet);
        if (m_video) {
            // The first picture is shown while stopped, so the view has something before Play. It
            // is not counted in m_picturesPlayed.
            Media::FramePtr first = m_video->Read();
            if (first) {
                Show(first.get());
                m_current = first->pts;
            } else {
                m_videoEnded = true;
            }
        }
        if (m_video || m_audio)
            ReportStatus(psPlaybackStopped);  // detaching alone settles nothing
        break;
    case Command::Reset:
        m_next.reset();
        m_current = m_audioEnd = 0;
        m_playing = false;
        StopClock();
        m_image = QImage();
        break;
    case Command::Play:
        if (!m_video && !m_audio)
            break;
        ReportStatus(psPlaybackBeingStarted);
        m_playing = true;
        // The clock starts at the current position. After the end has been reached, Play alone
        // just runs into the end again, because only a seek or new streams clear the ended flags.
        StartClock(m_current);
        if (m_audioDevice)
            m_audioDevice->SetPlaying(true);
        ReportStatus(psPlaybackStarted);
        break;
    case Command::Pause:
        if (!m_video && !m_audio)
            break;
        ReportStatus(psPlaybackBeingStopped);
        m_playing = false;
        StopClock();
        // The device is not flushed, unlike on a seek: the sound it holds has already been read
        // from the stream and would not be read again.
        if (m_audioDevice)
            m_audioDevice->SetPlaying(false);
        ReportStatus(psPlaybackStopped);
        break;
    case Command::Next:
        if (m_playing || !m_video)
            break;
        // A picture that a play turn read ahead but had not yet shown comes first, or the step
        // would skip it. At the end of the stream nothing changes.
        if (Media::FramePtr frame = m_next ? std::move(m_next) : m_video->Read()) {
            if (frame->pts > m_current)
                m_frameTime = frame->pts - m_current;
            Show(frame.get());
            m_current = frame->pts;
            ReportPosition(m_current);
        }
        break;
    case Command::Prev:
        if (m_playing || !m_video || m_current <= 0)
            break;
        // Goes back by the last known distance between pictures: from 120000 with 40000 the seek
        // is to 80000. Near the start it is held at 0.
        SeekTo(std::max<avTime>(m_current - m_frameTime, 0));
        break;
    case Command::Seek:
        SeekTo(command.time);
        break;
    case Command::Redraw:
        if (m_video) {
            if (Media::FramePtr frame = m_video->Reprocess())
                Show(frame.get());
        }
        break;
    }
}

// Moves both streams to the same time and shows the picture found there, without changing the
// playing state.
void PlayerSystem::SeekTo(avTime time)
{
    m_next.reset();
    m_picturesPlayed = 0;
    m_videoEnded = !m_video;
    m_audioEnded = !m_audio;
    if (m_video) {
        m_video->RequestSeek(time);
        m_video->DoSeek();
    }
    if (m_audio) {
        m_audio->RequestSeek(time);
        m_audio->DoSeek();
        if (m_audioDevice)
            m_audioDevice->Flush();
    }
    // The requested time stands if there is no picture. Otherwise the picture's own time replaces
    // it: with pictures every 40000, a seek to 1010000 ends at 1040000.
    m_current = time;
    m_audioEnd = time;
    if (m_video) {
        Media::FramePtr frame = m_video->Read();
        if (frame) {
            Show(frame.get());
            m_current = frame->pts;
        } else {
            m_videoEnded = true;
        }
    }
    ReportPosition(m_current);
    // Restarted only now, so that the time spent on seeking and decoding does not make the next
    // pictures late.
    if (m_playing)
        StartClock(m_current);
}

// Returns when the next turn is due; a time that is not in the future means at once.
Clock::time_point PlayerSystem::PlayTurn()
{
    // Read once, so that the whole turn keeps to one mode.
    const bool freeRun = m_freeRun;
    const Clock::time_point now = Clock::now();
    // Sound first, ahead of the clock (in free run, as far as the pictures went).
    if (m_audio && !m_audioEnded) {
        const avTime until = freeRun ? m_current + kAudioLead : ClockNow() + kAudioLead;
        while (m_audioEnd < until) {
            Media::FramePtr frame = m_audio->Read();
            if (!frame) {
                m_audioEnded = true;
                break;
            }
            if (m_audioDevice)
                m_audioDevice->Write(frame.get());
            // Taken from each frame's own time, so rounding does not add up: 1024 samples at 48000
            // Hz add 21333. The lower bound of 1 avoids a division by zero.
            m_audioEnd = frame->pts + av_rescale(frame->nb_samples, 1000000, std::max(frame->sample_rate, 1));
        }
    }
    if (m_video && !m_videoEnded) {
        // The picture is kept across turns until it is due, since its time is known only after
        // reading it.
        if (!m_next) {
            m_next = m_video->Read();
            if (!m_next) {
                m_videoEnded = true;
                return now;
            }
        }
        const avTime due = m_next->pts;
        const avTime clock = ClockNow();
        // The wait is cut to 50 ms so that the sound is topped up long before its lead of 300 ms
        // runs out. A picture due in 200 ms is therefore checked several times.
        if (!freeRun && clock < due)
            return std::min(now + std::chrono::microseconds(due - clock), now + std::chrono::milliseconds(50));
        // With a frame time of 40000 and a picture due at 1000000, a clock of 1030000 still shows
        // it and 1050000 drops it.
        if (!freeRun && clock - due > m_frameTime) {
            // Late by more than a frame: this machine cannot keep up; the picture is left out.
            if (m_dropped++ % 100 == 0)
                LOG(INFO) << "The preview left out a late picture (" << m_dropped << " so far)";
            m_current = due;
            m_next.reset();
            ReportPosition(m_current);  // the time line moves on all the same
            return now;
        }
        // Has to come before m_current is overwritten, as it measures the step from the previous
        // picture.
        if (due > m_current)
            m_frameTime = due - m_current;
        Show(m_next.get());
        ++m_picturesPlayed;
        m_current = due;
        m_next.reset();
        if (m_audio && !freeRun) {
            // Where the sound is: what reached the device, less what it still holds.
            const bool silent = !m_audioDevice || m_audioDevice->IsSilent();
            // With sound written up to 2300000 and 280000 still buffered, 2020000 is being heard;
            // a picture due at 2000000 then gives a gap of 20000.
            const avTime sound = silent ? clock : m_audioEnd - m_audioDevice->Buffered();
            m_maxGap = std::max<int64_t>(m_maxGap, std::abs(sound - due));
        }
        ReportPosition(m_current);
        return now;
    }
    if (m_audio && m_picturesPlayed == 0) {
        // Sound alone (or pictures not shown in this view): positions from the clock, the last one
        // at the sound's end.
        const avTime clock = freeRun ? m_audioEnd : std::min(ClockNow(), m_audioEnd);
        // The clock is capped at the end of the sound read so far, so this becomes true only when
        // the stream has ended and its last sample is due.
        const bool atEnd = m_audioEnded && clock >= m_audioEnd;
        // The end is reported even if it is less than a full step away: after 1000000, an end at
        // 1050000 still gets its own report.
        if (clock - m_current >= kAudioPositionStep || (atEnd && clock != m_current)) {
            m_current = clock;
            ReportPosition(m_current);
        }
        if (!atEnd)
            return now + std::chrono::milliseconds(20);
        FinishOnEnd();
        return now;
    }
    // The last picture keeps its full frame time, and longer sound is played out: a picture at
    // 9960000 lasting 40000 and sound up to 10020000 end at 10020000.
    const avTime end = std::max(m_video ? m_current + m_frameTime : m_current, m_audioEnd);
    const avTime clock = ClockNow();
    if (!freeRun && clock < end)
        return now + std::chrono::microseconds(std::min<avTime>(end - clock, 50000));
    FinishOnEnd();
    return now;
}

// The streams and the position stay as they are; the separate status lets the observer tell the
// end from a pause.
void PlayerSystem::FinishOnEnd()
{
    m_playing = false;
    StopClock();
    if (m_audioDevice)
        m_audioDevice->SetPlaying(false);
    ReportStatus(psPlaybackStoppedOnEOS);
}

void PlayerSystem::Show(const AVFrame* frame)
{
    if (!frame || frame->width <= 0 || frame->height <= 0)
        return;
    // The call reuses the old context or frees it, so ownership is released first; otherwise reset
    // would free it a second time.
    m_scaler.reset(sws_getCachedContext(m_scaler.release(), frame->width, frame->height,
                                        AVPixelFormat(frame->format), frame->width, frame->height, AV_PIX_FMT_BGRA,
                                        SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!m_scaler)
        return;
    // A new image each time: the view may still be painting the previous one. The scaler writes
    // whole vector blocks, past the end of a row whose width is not a multiple of the block (for
    // a narrow picture, more than a whole row): the picture is written into a buffer whose rows
    // are a multiple of 64 pixels wide and which has a row more, and the image shown keeps it alive.
    const int paddedWidth = (frame->width + 63) / 64 * 64;
    // A picture 1000 pixels wide gets rows of 1024.
    auto* backing = new QImage(paddedWidth, frame->height + 1, QImage::Format_RGB32);
    uint8_t* planes[4] = {backing->bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(backing->bytesPerLine()), 0, 0, 0};
    sws_scale(m_scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides);
    const QImage image(backing->bits(), frame->width, frame->height, backing->bytesPerLine(), QImage::Format_RGB32,
                       [](void* kept) { delete static_cast<QImage*>(kept); }, backing);
    // An unset pixel aspect counts as square. For 720 by 576 with 16:15 the display aspect is 720
    // * 16 / 15 / 576, about 1.333.
    const double sar = frame->sample_aspect_ratio.num > 0 ? av_q2d(frame->sample_aspect_ratio) : 1.0;
    double aspect = frame->width * sar / frame->height;
    m_image = image;
    ++m_shown;
    if (m_renderer)
        m_renderer->RenderFrame(image, aspect);
}

// Called on the engine thread without the mutex held, so the observer may post commands from here
// but must not wait for them.
void PlayerSystem::ReportStatus(Statuses status)
{
    if (m_observer)
        m_observer->HandleStatusChange(status);
}

void PlayerSystem::ReportPosition(avTime position)
{
    if (m_observer)
        m_observer->HandlePosChange(position);
}

// While running, the media time of the last start plus the wall time since: started at 500000, it
// gives 700000 after 200 ms. When stopped, it stays put.
avTime PlayerSystem::ClockNow() const
{
    if (!m_clockRunning)
        return m_clockMedia;
    return m_clockMedia +
           std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - m_clockWall).count();
}

void PlayerSystem::StartClock(avTime at)
{
    m_clockMedia = at;
    m_clockWall = Clock::now();
    m_clockRunning = true;
}

void PlayerSystem::StopClock()
{
    // Read before the flag is cleared, or the time since the start would be lost. Stopping twice
    // changes nothing.
    m_clockMedia = ClockNow();
    m_clockRunning = false;
}

} // namespace Player
} // namespace Brenic
