// The processing core: brought up once per process (FFmpeg's log goes to glog, the available
// encoders and decoders are recorded) and holding the codec policies the engine follows.
#pragma once

#include "media/ICodecFactory.h"
#include "proc/PolicyDefault.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>

namespace Brenic {
namespace Core {

// The plug-ins the core loads; this core has only FFmpeg's built-in codecs, so it carries nothing.
class PluginManager {
public:
    PluginManager() = default;
};

// While one lives, FFmpeg's messages from its thread go to the verbose log only: for probes whose
// failure is an answer, not an error (hardware that is simply absent).
class QuietFfmpegMessages {
public:
    QuietFfmpegMessages();
    ~QuietFfmpegMessages();
    QuietFfmpegMessages(const QuietFfmpegMessages&) = delete;
    QuietFfmpegMessages& operator=(const QuietFfmpegMessages&) = delete;
};

// FFmpeg's message as one log line: FFmpeg may hand a line over in pieces, which are kept per
// thread until the line ends. Returns the finished line, or nothing while it goes on.
bool CollectFfmpegLine(const char* piece, int level, std::string& line, int& lineLevel);

class CoreManager {
public:
    static const std::string MESSAGE_DOMAIN;

    static CoreManager& Instance();

    // Starts the core on a thread of its own; completion (may be empty) runs there when it is ready.
    // A second call before Uninitialize does nothing.
    void Initialize(std::function<void()> completion, const PluginManager& plugins);
    // Returns when the core is ready (at once when Initialize was never called).
    void WaitUntilInitialized();
    bool IsInitialized() const;
    void Uninitialize();

    void SetDecoderPolicy(Proc::CodecPolicyPtr policy);
    void SetEncoderPolicy(Proc::CodecPolicyPtr policy);
    void SetMuxerPolicy(Proc::CodecPolicyPtr policy);
    void SetParserPolicy(Proc::CodecPolicyPtr policy);
    Proc::CodecPolicyPtr GetDecoderPolicy() const;
    Proc::CodecPolicyPtr GetEncoderPolicy() const;
    Proc::CodecPolicyPtr GetMuxerPolicy() const;
    Proc::CodecPolicyPtr GetParserPolicy() const;

    // The codec factory (the installed FFmpeg's, made at the first call, unless another was set).
    // Setting an empty one changes nothing.
    SP<ICodecFactory> GetCodecFactory() const;
    void SetCodecFactory(SP<ICodecFactory> factory);

    // FFmpeg names, recorded by Initialize.
    std::set<std::string> GetAvailableEncoders() const;
    std::set<std::string> GetAvailableDecoders() const;

private:
    CoreManager();
    ~CoreManager();
    void Run(std::function<void()> completion);

    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::thread m_thread;
    bool m_started = false;
    bool m_initialized = false;
    std::set<std::string> m_encoders;
    std::set<std::string> m_decoders;
    Proc::CodecPolicyPtr m_decoderPolicy;
    Proc::CodecPolicyPtr m_encoderPolicy;
    Proc::CodecPolicyPtr m_muxerPolicy;
    Proc::CodecPolicyPtr m_parserPolicy;
    mutable SP<ICodecFactory> m_codecFactory;
};

} // namespace Core
} // namespace Brenic
