// The sound backend on Qt Multimedia (../SoundBackend.h), loaded by the program at its first sound.
#include "sound/SoundBackend.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QSoundEffect>
#include <QUrl>

namespace {

using Brenic::Sound::SinkResult;

// Owns the output it is given. The destructor stops it before deleting it, so that nothing pulls
// from the source any more; the source is not owned and must outlive the sink.
class QtSink final : public Brenic::Sound::Sink {
public:
    explicit QtSink(QAudioOutput* output) : m_output(output) {}
    ~QtSink() override
    {
        m_output->stop();
        delete m_output;
    }
    void Suspend() override { m_output->suspend(); }
    void Resume() override { m_output->resume(); }
    void SetVolume(double volume) override { m_output->setVolume(volume); }

private:
    QAudioOutput* m_output;
};

class QtBackend final : public Brenic::Sound::Backend {
public:
    // Every path writes *result, so the pointer must not be null. A returned sink is already
    // suspended and plays nothing until Resume.
    std::unique_ptr<Brenic::Sound::Sink> StartSink(int sampleRate, int channels, int bufferBytes, QIODevice* source,
                                                   SinkResult* result) override
    {
        const QAudioDeviceInfo info = QAudioDeviceInfo::defaultOutputDevice();
        if (info.isNull() || QAudioDeviceInfo::availableDevices(QAudio::AudioOutput).isEmpty()) {
            *result = SinkResult::NoDevice;
            return nullptr;
        }
        QAudioFormat format;
        format.setSampleRate(sampleRate);
        format.setChannelCount(channels);
        format.setSampleSize(16);
        format.setCodec("audio/pcm");
        format.setByteOrder(QAudioFormat::LittleEndian);
        format.setSampleType(QAudioFormat::SignedInt);
        // An unsupported format is refused instead of being swapped for a near one, because the
        // samples are not converted here.
        if (!info.isFormatSupported(format)) {
            *result = SinkResult::FormatRefused;
            return nullptr;
        }
        auto* output = new QAudioOutput(info, format);
        // Must come before start(), since Qt ignores a buffer size set later.
        output->setBufferSize(bufferBytes);
        output->start(source);
        // start() returns nothing, so a failure shows only in error(). The output has no parent
        // and no sink yet, so it has to be deleted here.
        if (output->error() != QAudio::NoError) {
            output->stop();
            delete output;
            *result = SinkResult::DidNotStart;
            return nullptr;
        }
        output->suspend();
        *result = SinkResult::Started;
        return std::make_unique<QtSink>(output);
    }

    void PlayEffect(const QUrl& source, QObject* parent) override
    {
        auto* effect = new QSoundEffect(parent);
        // The change to playing is ignored and the change back deletes the effect. deleteLater is
        // needed because the effect is still emitting its own signal at that point.
        QObject::connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
            if (!effect->isPlaying())
                effect->deleteLater();
        });
        // A file that fails to load may never start playing, so the handler above would not free
        // it. Both handlers are connected before setSource so that they miss no change it causes.
        QObject::connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
            if (effect->status() == QSoundEffect::Error)
                effect->deleteLater();
        });
        effect->setSource(source);
        effect->play();
    }
};

} // namespace

// C linkage keeps the symbol's name unmangled, so it can be looked up by the text of
// REELSMITH_SOUND_ENTRY. The two names must stay equal.
extern "C" __attribute__((visibility("default"))) Brenic::Sound::Backend* reelsmith_sound_backend()
{
    static QtBackend backend;
    return &backend;
}
