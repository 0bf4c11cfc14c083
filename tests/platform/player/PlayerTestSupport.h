// Shared by the player tests: an observer that records what the engine reports (from its thread)
// and lets the test wait for it, a renderer that keeps the pictures, and the settings of a common
// MP4 output.
#pragma once

#include "media/OutputSettings.h"
#include "player/PlayerTypes.h"
#include "player/VideoRenderer.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace PlayerTest {

using namespace Brenic;
using Player::IPlayerControl;

class RecordingObserver : public Player::IPlayerEventObserver {
public:
    void HandlePosChange(Player::avTime position) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_positions.push_back(position);
        m_changed.notify_all();
    }
    void HandleStatusChange(IPlayerControl::Statuses status) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.push_back(status);
        m_changed.notify_all();
    }
    std::vector<int> Statuses() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_statuses;
    }
    std::vector<Player::avTime> Positions() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_positions;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_statuses.clear();
        m_positions.clear();
    }
    // Waits (with a generous limit only a fault reaches) until the status was reported.
    bool WaitForStatus(int status)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [&] {
            for (int s : m_statuses) {
                if (s == status)
                    return true;
            }
            return false;
        });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_statuses;
    std::vector<Player::avTime> m_positions;
};

class KeepingRenderer : public Player::IVideoRenderer {
public:
    void RenderFrame(const QImage& image, double aspect) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_last = image;
        m_aspect = aspect;
        ++m_count;
    }
    QImage Last() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_last;
    }
    int Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    mutable std::mutex m_mutex;
    QImage m_last;
    double m_aspect = 0;
    int m_count = 0;
};

inline Media::OutputSettings Mp4Settings()
{
    Media::OutputSettings s;
    s.container = "mp4";
    s.extension = "mp4";
    s.video.encoder = "libx264";
    s.audio.encoder = "aac";
    return s;
}

} // namespace PlayerTest
