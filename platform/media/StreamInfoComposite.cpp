/*
 * Presents a list of parts as one stream: path, index and codec facts come from the first part,
 * while the duration is summed over the list. An empty list or a null first part gives an empty
 * path, index -1 and an empty codec node. Clone copies the pointers, not the parts.
 */
#include "media/StreamInfoComposite.h"

#include "media/IStreamInfoVisitor.h"

namespace Brenic {
namespace ClientAPI {

SP<StreamInfoBase> StreamInfoComposite::Clone() const { return MakeSP<StreamInfoComposite>(*this); }
void StreamInfoComposite::Accept(IStreamInfoConstVisitor& visitor) const { visitor.Visit(*this); }
void StreamInfoComposite::Accept(IStreamInfoVisitor& visitor) { visitor.Visit(*this); }

ioPath StreamInfoComposite::GetSourcePath() const
{
    return m_parts.empty() || !m_parts.front() ? ioPath() : m_parts.front()->GetSourcePath();
}

int StreamInfoComposite::GetIndex() const
{
    return m_parts.empty() || !m_parts.front() ? -1 : m_parts.front()->GetIndex();
}

int64_t StreamInfoComposite::GetDuration() const
{
    int64_t total = 0;
    // Null parts are skipped, and a part of unknown duration adds 0.
    for (const auto& part : m_parts)
        if (part)
            total += part->GetDuration();
    return total;
}

Core::Property StreamInfoComposite::GetCodecInfo() const
{
    return m_parts.empty() || !m_parts.front() ? Core::Property() : m_parts.front()->GetCodecInfo();
}

} // namespace ClientAPI
} // namespace Brenic
