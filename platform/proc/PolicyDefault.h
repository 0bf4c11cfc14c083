// Which decoders, encoders, muxers and parsers the processing core may use, and the defaults.
// A policy is a small shared value object: the core keeps one of each kind, and stored user
// choices are loaded over it.
#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Brenic {
namespace Proc {

class CodecPolicy {
public:
    enum class Kind { Decoder, Encoder, Muxer, Parser };

    explicit CodecPolicy(Kind kind) : m_kind(kind) {}
    CodecPolicy(const CodecPolicy& other)
        : m_kind(other.m_kind), m_disabled(other.GetDisabled()), m_exclusive(other.GetExclusive())
    {
    }

    Kind GetKind() const { return m_kind; }
    // Every name (an FFmpeg codec, muxer or parser name) is allowed unless it was disabled.
    bool IsEnabled(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_disabled.count(name) == 0;
    }
    void SetEnabled(const std::string& name, bool enabled)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (enabled)
            m_disabled.erase(name);
        else
            m_disabled.insert(name);
    }
    std::set<std::string> GetDisabled() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_disabled;
    }

    // A hardware encoder marked exclusive gets the whole run to itself: no processor encoding of
    // other items beside it (the user's "parallel CPU and GPU conversion" switched off).
    bool IsExclusive(const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_exclusive.count(name) != 0;
    }
    void SetExclusive(const std::string& name, bool exclusive)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (exclusive)
            m_exclusive.insert(name);
        else
            m_exclusive.erase(name);
    }
    std::set<std::string> GetExclusive() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_exclusive;
    }

private:
    const Kind m_kind;
    mutable std::mutex m_mutex;
    std::set<std::string> m_disabled;
    std::set<std::string> m_exclusive;
};

using CodecPolicyPtr = std::shared_ptr<CodecPolicy>;

// The default policies: everything that FFmpeg offers is allowed.
class PolicyDefault {
public:
    static CodecPolicyPtr CreateDecoderPolicy();
    static CodecPolicyPtr CreateEncoderPolicy();
    static CodecPolicyPtr CreateMuxerPolicy();
    static CodecPolicyPtr CreateParserPolicy();
};

} // namespace Proc
} // namespace Brenic
