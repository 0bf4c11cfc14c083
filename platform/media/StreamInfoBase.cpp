#include "media/StreamInfoBase.h"

namespace Brenic {
namespace ClientAPI {

const EffectList StreamInfoBase::s_efxEmpty;

ioPath GetSourceFilePath(const SP<const StreamInfoBase>& stream)
{
    return stream ? stream->GetSourcePath() : ioPath();
}

bool IsSourceStreamMatch::Predicate::operator()(const StreamInfoBase& a, const StreamInfoBase& b) const
{
    return a.GetIndex() == b.GetIndex() && a.GetSourcePath() == b.GetSourcePath();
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
