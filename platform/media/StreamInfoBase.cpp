#include "media/StreamInfoBase.h"

#include "media/MediaInfoKeys.h"

namespace Brenic {
namespace ClientAPI {

const EffectList StreamInfoBase::s_efxEmpty;

ioPath GetSourceFilePath(const SP<const StreamInfoBase>& stream)
{
    return stream ? stream->GetSourcePath() : ioPath();
}

namespace {

int64_t StreamIdOf(const StreamInfoBase& s)
{
    const Core::Property info = s.GetCodecInfo();
    const Core::Property* id = info.FindChild(Keys::STREAM_ID);
    return id && id->IsInt64() ? id->GetInt64() : -1;
}

} // namespace

bool IsSourceStreamMatch::Predicate::operator()(const StreamInfoBase& a, const StreamInfoBase& b) const
{
    if (a.GetIndex() != b.GetIndex() || a.GetSourcePath() != b.GetSourcePath())
        return false;
    // Streams that a DVD's tables list but its first file does not hold have no index: their ids
    // tell them apart.
    return a.GetIndex() >= 0 || StreamIdOf(a) == StreamIdOf(b);
}

bool IsEqualTo(const SP<const StreamInfoBase>& a, const SP<const StreamInfoBase>& b,
               IsSourceStreamMatch::Predicate predicate)
{
    if (!a || !b)
        return a == b;
    return predicate(*a, *b);
}

} // namespace ClientAPI
} // namespace Brenic
