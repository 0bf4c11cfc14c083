/*
 * Gives subtitle streams their copy and their two visitor calls, in which the visitor receives the
 * object as its concrete type.
 */
#include "media/StreamInfoSubtt.h"

#include "media/IStreamInfoVisitor.h"

namespace Brenic {
namespace ClientAPI {

SP<StreamInfoBase> StreamInfoSubtt::Clone() const { return MakeSP<StreamInfoSubtt>(*this); }
void StreamInfoSubtt::Accept(IStreamInfoConstVisitor& visitor) const { visitor.Visit(*this); }
void StreamInfoSubtt::Accept(IStreamInfoVisitor& visitor) { visitor.Visit(*this); }

} // namespace ClientAPI
} // namespace Brenic
