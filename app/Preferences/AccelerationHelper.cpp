/*
 * Answers each question by walking a type's codecs: the format configuration names the codecs and
 * the implementation wanted for each, and the codec factory or a policy tells how that
 * implementation stands. The availability and support calls end in Check and differ only in the
 * functions and the type they pass to it. IsAcceleratorEnabled does its own count, because it has
 * to tell some from all. No state is kept between calls.
 */
#include "Preferences/AccelerationHelper.h"

#include "media/CoreManager.h"

#include <algorithm>

namespace Brenic {
namespace App {
namespace AccelerationHelper {

namespace {

using Conf::IFormatCodecVideo;
using Listing = std::vector<std::string> (Core::ICodecFactory::*)(const std::string&) const;

// Walks the type's codecs in list order and stops at the first whose accelerated implementation
// the factory lists under that codec.
bool Check(void (*codecs)(AcceleratorType, std::vector<std::string>&),
           std::string (*implementation)(AcceleratorType, const std::string&), Listing listing, AcceleratorType type)
{
    const SP<Core::ICodecFactory> factory = Core::CoreManager::Instance().GetCodecFactory();
    std::vector<std::string> ids;
    // A type without codecs leaves the list empty and the answer is false, whereas
    // IsAcceleratorEnabled answers 2 for such a type.
    codecs(type, ids);
    for (const std::string& codec : ids) {
        const std::vector<std::string> listed = ((*factory).*listing)(codec);
        const std::string wanted = implementation(type, codec);
        if (std::find(listed.begin(), listed.end(), wanted) != listed.end())
            return true;
    }
    return false;
}

} // namespace

bool CheckAcceleratedDecoders(AcceleratorType type, bool supported)
{
    // The flag only picks which factory listing is searched; the codecs and the wanted names are
    // the same either way.
    return Check(&IFormatCodecVideo::GetAcceleratedDecoderCodecs, &IFormatCodecVideo::GetAcceleratedDecoder,
                 supported ? &Core::ICodecFactory::GetSupportedDecoders : &Core::ICodecFactory::GetAvailableDecoders,
                 type);
}

bool CheckAcceleratedEncoders(AcceleratorType type, bool supported)
{
    return Check(&IFormatCodecVideo::GetAcceleratedEncoderCodecs, &IFormatCodecVideo::GetAcceleratedEncoder,
                 supported ? &Core::ICodecFactory::GetSupportedEncoders : &Core::ICodecFactory::GetAvailableEncoders,
                 type);
}

bool IsAcceleratorAvailable(AcceleratorType type)
{
    // One direction is enough, and the encoders are asked only when no decoder was found.
    return CheckAcceleratedDecoders(type, false) || CheckAcceleratedEncoders(type, false);
}

bool IsAcceleratedDecoderAvailable(AcceleratorType type) { return CheckAcceleratedDecoders(type, false); }
bool IsAcceleratedEncoderAvailable(AcceleratorType type) { return CheckAcceleratedEncoders(type, false); }

bool IsAcceleratorSupported(AcceleratorType type)
{
    return CheckAcceleratedDecoders(type, true) || CheckAcceleratedEncoders(type, true);
}

bool IsAcceleratedDecoderSupported(AcceleratorType type) { return CheckAcceleratedDecoders(type, true); }
bool IsAcceleratedEncoderSupported(AcceleratorType type) { return CheckAcceleratedEncoders(type, true); }

int IsAcceleratorEnabled(AcceleratorType type, const Proc::CodecPolicyPtr& encoderPolicy,
                         const Proc::CodecPolicyPtr& decoderPolicy)
{
    std::vector<std::string> encoders, decoders;
    IFormatCodecVideo::GetAcceleratedEncoderCodecs(type, encoders);
    IFormatCodecVideo::GetAcceleratedDecoderCodecs(type, decoders);
    const auto enabled = [](const Proc::CodecPolicyPtr& policy, const std::string& name) {
        return !policy || policy->IsEnabled(name);
    };
    size_t count = 0;
    for (const std::string& codec : decoders)
        count += enabled(decoderPolicy, IFormatCodecVideo::GetAcceleratedDecoder(type, codec)) ? 1 : 0;
    for (const std::string& codec : encoders)
        count += enabled(encoderPolicy, IFormatCodecVideo::GetAcceleratedEncoder(type, codec)) ? 1 : 0;
    // Tested before the partial case, so that a type without codecs gives 0 == 0 and returns 2.
    // With 3 decoders and 2 encoders, a count of 5 gives 2, 4 gives 1 and 0 gives 0. The settings
    // dialog casts the result to Qt::CheckState.
    if (count == decoders.size() + encoders.size())
        return 2;
    return count > 0 ? 1 : 0;
}

bool SupportCanBeImproved(AcceleratorType) { return false; }
bool NeedsToUpdateDriver(AcceleratorType) { return false; }
bool AccelerationNeedSetupElsewere(AcceleratorType) { return false; }

} // namespace AccelerationHelper
} // namespace App
} // namespace Brenic
