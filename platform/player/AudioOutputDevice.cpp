/*
 * Moves the player's samples from the engine to the sound device. Write appends decoded frames to
 * a byte queue, and the sink started by the sound module pulls them out through readData; a mutex
 * guards the queue between the two threads. Volume and play state are posted to the thread of this
 * object instead of being set directly. When no sink can be started the device turns silent: Write
 * drops its samples and Buffered returns 0.
 */
#include "player/AudioOutputDevice.h"

#include "player/AudioFormat.h"
#include "sound/SoundBackend.h"

#include <glog/logging.h>

#include <QIODevice>
#include <QMetaObject>

extern "C" {
#include <libavutil/frame.h>
}

#include <algorithm>
#include <cstring>

namespace Brenic {
namespace Player {

// The buffer between the engine and the sound device; the device reads it on the GUI thread.
class AudioRingDevice : public QIODevice {
public:
    explicit AudioRingDevice(QObject* parent) : QIODevice(parent) {}
    void Append(const char* data, int size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data.append(data, size);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data.clear();
    }
    qint64 Size() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_data.size();
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return Size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Whole sample frames; silence while the engine is behind, so the device keeps running.
        const qint64 wanted = maxSize - maxSize % kAudioBytesPerFrame;
        // A request for 4099 bytes is cut to 4096, so a sample frame is never split. With 1000
        // bytes queued, the other 3096 are filled with zeros and the full 4096 are reported as
        // read.
        const qint64 n = std::min<qint64>(wanted, m_data.size());
        std::memcpy(data, m_data.constData(), size_t(n));
        m_data.remove(0, int(n));
        if (n < wanted)
            std::memset(data + n, 0, size_t(wanted - n));
        return wanted;
    }
    // Samples enter through Append; the QIODevice side is for reading.
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    mutable std::mutex m_mutex;
    QByteArray m_data;
};

namespace {

void LogSilentOnce(const char* why)
{
    // The flag is shared by all devices of the process, so the first reason is the one that gets
    // logged.
    static std::once_flag logged;
    std::call_once(logged, [why] { LOG(INFO) << why << ": the preview plays without sound, timed by the system clock"; });
}

} // namespace

std::shared_ptr<AudioOutputDevice> AudioOutputDevice::Create(bool silent)
{
    std::shared_ptr<AudioOutputDevice> device(new AudioOutputDevice(silent));
    // Open can still make the device silent, so callers should ask IsSilent after Create.
    if (!device->m_silent)
        device->Open();
    return device;
}

AudioOutputDevice::AudioOutputDevice(bool silent) : m_silent(silent) {}

// The sound output stops and goes before the buffer it reads.
AudioOutputDevice::~AudioOutputDevice() = default;

void AudioOutputDevice::Open()
{
    Sound::Backend* backend = Sound::LoadedBackend();
    if (!backend) {
        LogSilentOnce("No sound module");
        m_silent = true;
        return;
    }
    // As a child of this object, the ring is deleted by the QObject base, which runs after the
    // member m_output has been destroyed.
    m_ring = new AudioRingDevice(this);
    m_ring->open(QIODevice::ReadOnly);
    Sound::SinkResult result = Sound::SinkResult::DidNotStart;
    m_output = backend->StartSink(kAudioSampleRate, kAudioChannels, kAudioSampleRate * kAudioBytesPerFrame / 10,  // 100 ms
                                  m_ring, &result);
    if (!m_output) {
        switch (result) {
        case Sound::SinkResult::NoDevice:
            LogSilentOnce("No sound device");
            break;
        case Sound::SinkResult::FormatRefused:
            LogSilentOnce("The sound device does not take 48 kHz 16-bit stereo");
            break;
        default:
            LogSilentOnce("The sound device did not start");
            break;
        }
        // Nothing reads the ring without a sink. The null pointer also makes Write and Flush do
        // nothing.
        delete m_ring;
        m_ring = nullptr;
        m_silent = true;
    }
}

void AudioOutputDevice::SetVolume(int percent)
{
    // Stored even without a sink, so Volume reports what was set.
    m_volume = std::clamp(percent, 0, 100);
    if (m_output) {
        const qreal volume = m_volume / 100.0;
        // With this object as context, Qt drops the queued call if the object is destroyed first.
        QMetaObject::invokeMethod(this, [this, volume] { m_output->SetVolume(volume); }, Qt::QueuedConnection);
    }
}

void AudioOutputDevice::Write(const AVFrame* frame)
{
    if (m_silent || !m_ring || !frame || frame->nb_samples <= 0)
        return;
    // The frame must already be interleaved 16-bit stereo: the byte count comes from nb_samples
    // alone, and just the first plane is read.
    m_ring->Append(reinterpret_cast<const char*>(frame->data[0]), frame->nb_samples * kAudioBytesPerFrame);
}

void AudioOutputDevice::Flush()
{
    if (m_ring)
        m_ring->Clear();
}

void AudioOutputDevice::SetPlaying(bool playing)
{
    if (!m_output)
        return;
    QMetaObject::invokeMethod(
        this, [this, playing] { playing ? m_output->Resume() : m_output->Suspend(); }, Qt::QueuedConnection);
}

int64_t AudioOutputDevice::Buffered() const
{
    if (m_silent || !m_ring)
        return 0;
    // One second is 48000 * 4 = 192000 bytes, so 19200 queued bytes give 100000 microseconds.
    return m_ring->Size() * 1000000 / (kAudioSampleRate * kAudioBytesPerFrame);
}

} // namespace Player
} // namespace Brenic
