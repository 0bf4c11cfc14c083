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
    bool IsEnabled(const std::string& name) const { return !Has(m_disabled, name); }
    void SetEnabled(const std::string& name, bool enabled) { Put(m_disabled, name, !enabled); }
    std::set<std::string> GetDisabled() const { return Copy(m_disabled); }

    // A hardware encoder marked exclusive is not to run beside processor encoding of other items
    // (the user switched "parallel CPU and GPU conversion" off); the policy records the choice.
    bool IsExclusive(const std::string& name) const { return Has(m_exclusive, name); }
    void SetExclusive(const std::string& name, bool exclusive) { Put(m_exclusive, name, exclusive); }
    std::set<std::string> GetExclusive() const { return Copy(m_exclusive); }

private:
    const Kind m_kind;
    mutable std::mutex m_mutex;
    std::set<std::string> m_disabled;
    std::set<std::string> m_exclusive;

    bool Has(const std::set<std::string>& names, const std::string& name) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return names.count(name) != 0;
    }
    void Put(std::set<std::string>& names, const std::string& name, bool in)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (in)
            names.insert(name);
        else
            names.erase(name);
    }
    std::set<std::string> Copy(const std::set<std::string>& names) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return names;
    }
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
