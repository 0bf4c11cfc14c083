/*
 * Each factory call makes a separate policy with nothing disabled or exclusive, so callers share
 * later choices only by passing on the returned pointer.
 */
#include "proc/PolicyDefault.h"

namespace Brenic {
namespace Proc {

// The kind given here is const in the policy and cannot change later.
CodecPolicyPtr PolicyDefault::CreateDecoderPolicy() { return std::make_shared<CodecPolicy>(CodecPolicy::Kind::Decoder); }
CodecPolicyPtr PolicyDefault::CreateEncoderPolicy() { return std::make_shared<CodecPolicy>(CodecPolicy::Kind::Encoder); }
CodecPolicyPtr PolicyDefault::CreateMuxerPolicy() { return std::make_shared<CodecPolicy>(CodecPolicy::Kind::Muxer); }
CodecPolicyPtr PolicyDefault::CreateParserPolicy() { return std::make_shared<CodecPolicy>(CodecPolicy::Kind::Parser); }

} // namespace Proc
} // namespace Brenic
