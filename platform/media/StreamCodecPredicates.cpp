/*
 * Answers questions about a stream's codec by looking up keys in its codec info node. A missing
 * key or a value of another type counts as unknown, giving false or an empty string.
 */
#include "media/StreamCodecPredicates.h"

#include "media/MediaInfoKeys.h"

namespace Brenic {
namespace ClientAPI {

bool IsCoverPicture(const SP<const StreamInfoBase>& stream)
{
    if (!stream)
        return false;
    // The local keeps the node alive while p points into it.
    const Core::Property info = stream->GetCodecInfo();
    const Core::Property* p = info.FindChild(Keys::ATTACHED_PICTURE);
    return p && p->IsBool() && p->GetBool();
}

std::string GetSourceCodecId(const StreamInfoBase& stream)
{
    const Core::Property info = stream.GetCodecInfo();
    const Core::Property* id = info.FindChild(Keys::CODEC_ID);
    return id && id->IsString() ? id->GetString() : std::string();
}

std::string GetSourceCodecId(const SP<const StreamInfoBase>& stream)
{
    return stream ? GetSourceCodecId(*stream) : std::string();
}

bool IsSameSourceCodecId::operator()(const StreamInfoBase& stream) const
{
    const std::string id = GetSourceCodecId(stream);
    // An unknown codec never matches, even when m_codecId is empty too.
    return !id.empty() && id == m_codecId;
}

bool IsSameSourceCodecId::operator()(const SP<const StreamInfoBase>& stream) const
{
    return stream && (*this)(*stream);
}

} // namespace ClientAPI
} // namespace Brenic
