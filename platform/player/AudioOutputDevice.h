// The sound side of the preview: Qt Multimedia's QAudioOutput (through the sound module,
// sound/SoundBackend.h) pulls the player's samples (48 kHz,
// 16-bit stereo) from a buffer the engine fills. Without a sound device (or when it fails to
// start) the device is silent: the samples are dropped and the player's clock runs on the system
// time; this is logged once. The volume is a percentage (0 while muted).
#pragma once

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

struct AVFrame;

namespace Brenic {
namespace Sound {
class Sink;
}
namespace Player {

class AudioRingDevice;

class AudioOutputDevice : public QObject {
    Q_OBJECT
public:
    // On the GUI thread (QAudioOutput lives there). silent forces the silent device.
    static std::shared_ptr<AudioOutputDevice> Create(bool silent = false);
    ~AudioOutputDevice() override;

    bool IsSilent() const { return m_silent; }
    // Any thread: 0..100.
    void SetVolume(int percent);
    int Volume() const { return m_volume; }

    // Engine thread.
    void Write(const AVFrame* frame);
    // Drops what is buffered (a seek).
    void Flush();
    void SetPlaying(bool playing);
    // Microseconds of sound written but not yet played (0 when silent).
    int64_t Buffered() const;

private:
    explicit AudioOutputDevice(bool silent);
    void Open();

    bool m_silent;
    std::atomic<int> m_volume{100};
    std::unique_ptr<Sound::Sink> m_output;
    AudioRingDevice* m_ring = nullptr;
};

} // namespace Player
} // namespace Brenic
