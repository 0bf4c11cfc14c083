// Questions about the hardware-accelerated video codecs of one accelerator type: are they
// installed, can they run on this machine, and how far do the codec policies enable them. Every
// call asks the format configuration and the core's codec factory again.
#pragma once

#include "presets/IFormatCodecVideo.h"
#include "proc/PolicyDefault.h"

namespace Brenic {
namespace App {
namespace AccelerationHelper {

using AcceleratorType = Conf::IFormatCodecVideo::AcceleratorType;

// Whether the factory lists an accelerated decoder (encoder) of the type under its codec: among the
// supported implementations when the flag is true, among the available ones otherwise.
bool CheckAcceleratedDecoders(AcceleratorType type, bool supported);
bool CheckAcceleratedEncoders(AcceleratorType type, bool supported);

bool IsAcceleratorAvailable(AcceleratorType type);
bool IsAcceleratedDecoderAvailable(AcceleratorType type);
bool IsAcceleratedEncoderAvailable(AcceleratorType type);
bool IsAcceleratorSupported(AcceleratorType type);
bool IsAcceleratedDecoderSupported(AcceleratorType type);
bool IsAcceleratedEncoderSupported(AcceleratorType type);

// 2 when every accelerated implementation of the type is enabled in its policy (also when the type
// has none), 1 when some are, 0 when none is: the check state of the type's box. An empty policy
// disables nothing.
int IsAcceleratorEnabled(AcceleratorType type, const Proc::CodecPolicyPtr& encoderPolicy,
                         const Proc::CodecPolicyPtr& decoderPolicy);

// Nothing on this platform can improve support, needs a newer driver or is set up elsewhere.
bool SupportCanBeImproved(AcceleratorType type);
bool NeedsToUpdateDriver(AcceleratorType type);
bool AccelerationNeedSetupElsewere(AcceleratorType type);

} // namespace AccelerationHelper
} // namespace App
} // namespace Brenic
