/*
 * Routes FFmpeg's log into glog and records the available codecs on a worker thread. Initialize
 * starts Run, which installs the log callback, lists the codecs, publishes both sets under the
 * mutex and wakes WaitUntilInitialized; Uninitialize joins that thread before it resets the state.
 * Log pieces pass through AvLogToGlog into CollectFfmpegLine, whose state is per thread, so lines
 * of different threads never mix. The policies and the codec factory share the mutex but are
 * untouched by Uninitialize.
 */
#include "media/CoreManager.h"

#include "media/CodecFactory.h"

#include <glog/logging.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <cstdarg>

namespace Brenic {
namespace Core {

const std::string CoreManager::MESSAGE_DOMAIN = "core";

namespace {

// A count rather than a flag, so that quiet scopes can nest. Being per thread, it requires each
// scope to end on the thread that opened it.
thread_local int t_quiet = 0;

struct PendingLine {
    std::string text;
    // AV_LOG_QUIET marks that no piece has arrived yet. It is numerically below the real levels,
    // so a plain "lower is more severe" comparison would never replace it.
    int level = AV_LOG_QUIET;
};
thread_local PendingLine t_pending;

// The longest piece of a line kept waiting for its end.
constexpr size_t kMaxPendingLine = 4096;

void AvLogToGlog(void* avcl, int level, const char* fmt, va_list args)
{
    // FFmpeg's levels grow as severity falls, so this drops verbose and debug messages before any
    // formatting.
    if (level > AV_LOG_INFO)
        return;
    char piece[1024];
    // FFmpeg keeps here whether the next piece begins a line and so gets the context prefix; it
    // must survive between calls on the same thread.
    static thread_local int printPrefix = 1;
    av_log_format_line2(avcl, level, fmt, args, piece, sizeof piece, &printPrefix);
    std::string text;
    int lineLevel = level;
    if (!CollectFfmpegLine(piece, level, text, lineLevel))
        return;
    if (t_quiet > 0 || lineLevel > AV_LOG_WARNING)
        VLOG(1) << "ffmpeg: " << text;
    else if (lineLevel <= AV_LOG_ERROR)
        LOG(ERROR) << "ffmpeg: " << text;
    else
        LOG(WARNING) << "ffmpeg: " << text;
}
} // namespace

QuietFfmpegMessages::QuietFfmpegMessages()
{
    ++t_quiet;
}

QuietFfmpegMessages::~QuietFfmpegMessages()
{
    --t_quiet;
}

bool CollectFfmpegLine(const char* piece, int level, std::string& line, int& lineLevel)
{
    PendingLine& pending = t_pending;
    pending.text += piece ? piece : "";
    // The most severe level of its pieces is the line's.
    if (pending.level == AV_LOG_QUIET || level < pending.level)
        pending.level = level;
    const bool ended = !pending.text.empty() && (pending.text.back() == '\n' || pending.text.back() == '\r');
    // A line that reaches the limit is handed out unfinished, which bounds the memory; its
    // remainder then counts as a new line.
    if (!ended && pending.text.size() < kMaxPendingLine)
        return false;
    std::string text;
    text.swap(pending.text);
    lineLevel = pending.level;
    pending.level = AV_LOG_QUIET;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    // A bare line end yields nothing, yet the pending text and level have already been reset for
    // the next line.
    if (text.empty())
        return false;
    line = std::move(text);
    return true;
}

CoreManager& CoreManager::Instance()
{
    static CoreManager instance;
    return instance;
}

CoreManager::CoreManager()
    : m_decoderPolicy(Proc::PolicyDefault::CreateDecoderPolicy()),
      m_encoderPolicy(Proc::PolicyDefault::CreateEncoderPolicy()),
      m_muxerPolicy(Proc::PolicyDefault::CreateMuxerPolicy()),
      m_parserPolicy(Proc::PolicyDefault::CreateParserPolicy())
{
}

CoreManager::~CoreManager()
{
    // Destroying a std::thread that is still joinable would terminate the process.
    if (m_thread.joinable())
        m_thread.join();
}

void CoreManager::Initialize(std::function<void()> completion, const PluginManager&)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_started)
        return;
    m_started = true;
    m_initialized = false;
    m_thread = std::thread(&CoreManager::Run, this, std::move(completion));
}

void CoreManager::Run(std::function<void()> completion)
{
    av_log_set_callback(&AvLogToGlog);
    std::set<std::string> encoders, decoders;
    void* it = nullptr;
    while (const AVCodec* codec = av_codec_iterate(&it)) {
        if (av_codec_is_encoder(codec))
            encoders.insert(codec->name);
        if (av_codec_is_decoder(codec))
            decoders.insert(codec->name);
    }
    LOG(INFO) << "Core ready: " << encoders.size() << " encoders, " << decoders.size() << " decoders";
    {
        // The sets and the flag change under one lock, so whoever sees the core initialized also
        // sees complete sets.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_encoders = std::move(encoders);
        m_decoders = std::move(decoders);
        m_initialized = true;
    }
    m_ready.notify_all();
    // Called with the mutex released, so it may use the getters. It must not call Uninitialize,
    // which would join the very thread it runs on.
    if (completion)
        completion();
}

void CoreManager::WaitUntilInitialized()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ready.wait(lock, [this] { return !m_started || m_initialized; });
}

bool CoreManager::IsInitialized() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_initialized;
}

void CoreManager::Uninitialize()
{
    // The thread is moved out and joined without the mutex: Run needs that mutex to publish its
    // result, and joining while holding it would deadlock.
    std::thread worker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started)
            return;
        worker = std::move(m_thread);
    }
    if (worker.joinable())
        worker.join();
    // Only after the join, because Run installs our callback and could otherwise do so after this
    // reset.
    av_log_set_callback(&av_log_default_callback);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = false;
    m_initialized = false;
    m_encoders.clear();
    m_decoders.clear();
    m_ready.notify_all();
}

void CoreManager::SetDecoderPolicy(Proc::CodecPolicyPtr policy) { std::lock_guard<std::mutex> l(m_mutex); if (policy) m_decoderPolicy = std::move(policy); }
void CoreManager::SetEncoderPolicy(Proc::CodecPolicyPtr policy) { std::lock_guard<std::mutex> l(m_mutex); if (policy) m_encoderPolicy = std::move(policy); }
void CoreManager::SetMuxerPolicy(Proc::CodecPolicyPtr policy) { std::lock_guard<std::mutex> l(m_mutex); if (policy) m_muxerPolicy = std::move(policy); }
void CoreManager::SetParserPolicy(Proc::CodecPolicyPtr policy) { std::lock_guard<std::mutex> l(m_mutex); if (policy) m_parserPolicy = std::move(policy); }
Proc::CodecPolicyPtr CoreManager::GetDecoderPolicy() const { std::lock_guard<std::mutex> l(m_mutex); return m_decoderPolicy; }
Proc::CodecPolicyPtr CoreManager::GetEncoderPolicy() const { std::lock_guard<std::mutex> l(m_mutex); return m_encoderPolicy; }
Proc::CodecPolicyPtr CoreManager::GetMuxerPolicy() const { std::lock_guard<std::mutex> l(m_mutex); return m_muxerPolicy; }
Proc::CodecPolicyPtr CoreManager::GetParserPolicy() const { std::lock_guard<std::mutex> l(m_mutex); return m_parserPolicy; }

SP<ICodecFactory> CoreManager::GetCodecFactory() const
{
    // Held across the creation, so concurrent first callers get the same factory. The CodecFactory
    // constructor must therefore not call back into a method that takes this mutex.
    std::lock_guard<std::mutex> l(m_mutex);
    // Made at the first question: listing the codecs loads FFmpeg.
    if (!m_codecFactory)
        m_codecFactory = MakeSP<CodecFactory>();
    return m_codecFactory;
}
void CoreManager::SetCodecFactory(SP<ICodecFactory> factory) { std::lock_guard<std::mutex> l(m_mutex); if (factory) m_codecFactory = std::move(factory); }

std::set<std::string> CoreManager::GetAvailableEncoders() const { std::lock_guard<std::mutex> l(m_mutex); return m_encoders; }
std::set<std::string> CoreManager::GetAvailableDecoders() const { std::lock_guard<std::mutex> l(m_mutex); return m_decoders; }

} // namespace Core
} // namespace Brenic
