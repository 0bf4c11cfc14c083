// What the program asks of Qt Multimedia, behind an interface. The module "reelsmith-sound" (built
// from module/, beside the helper programs) implements it and is the only part linked against Qt
// Multimedia; it loads at the first sound, so that starting the program does not load Qt
// Multimedia, PulseAudio and the dozen sound-file libraries behind them.
#pragma once

#include <memory>

class QIODevice;
class QObject;
class QUrl;

namespace Brenic {
namespace Sound {

// A started sound output (QAudioOutput) pulling samples from a device. On the thread that made it.
class Sink {
public:
    virtual ~Sink() = default;
    virtual void Suspend() = 0;
    virtual void Resume() = 0;
    // 0..1.
    virtual void SetVolume(double volume) = 0;
};

enum class SinkResult { Started, NoDevice, FormatRefused, DidNotStart };

class Backend {
public:
    // Opens the default output device for signed 16-bit little-endian samples and starts it
    // pulling from source (open for reading), then suspends it. Without a sink, *result says why.
    virtual std::unique_ptr<Sink> StartSink(int sampleRate, int channels, int bufferBytes, QIODevice* source,
                                            SinkResult* result) = 0;
    // Plays a sound file ("qrc:" URLs for resources) once; the effect is a child of parent and
    // deletes itself when it has played or failed to load.
    virtual void PlayEffect(const QUrl& source, QObject* parent) = 0;

protected:
    ~Backend() = default;
};

// The module's backend, loaded at the first call (any thread); nullptr when the module cannot be
// loaded, which is logged once.
Backend* LoadedBackend();
// Whether the module has been loaded.
bool BackendLoaded();

} // namespace Sound
} // namespace Brenic

// The module's entry point, the one symbol it exports.
#define REELSMITH_SOUND_ENTRY "reelsmith_sound_backend"
