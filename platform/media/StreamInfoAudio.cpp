/*
 * Clones an audio stream through its copy constructor and passes itself to visitors as
 * StreamInfoAudio, which selects the matching Visit overload.
 */
#include "media/StreamInfoAudio.h"

#include "media/IStreamInfoVisitor.h"

namespace Brenic {
namespace ClientAPI {

SP<StreamInfoBase> StreamInfoAudio::Clone() const { return MakeSP<StreamInfoAudio>(*this); }
void StreamInfoAudio::Accept(IStreamInfoConstVisitor& visitor) const { visitor.Visit(*this); }
void StreamInfoAudio::Accept(IStreamInfoVisitor& visitor) { visitor.Visit(*this); }

} // namespace ClientAPI
} // namespace Brenic
