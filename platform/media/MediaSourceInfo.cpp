/*
 * Holds what a probe found out about one source file. Streams are kept in the order they were
 * added, and lookups by index answer an empty value when out of range. Preview and loudness
 * results live as named children of the source format property rather than as fields.
 */
#include "media/MediaSourceInfo.h"

namespace Brenic {
namespace ClientAPI {

const std::string MediaSourceInfo::PREVIEW_DATA = "PREVIEW_DATA";
const std::string MediaSourceInfo::PREVIEW_WIDTH = "PREVIEW_WIDTH";
const std::string MediaSourceInfo::PREVIEW_HEIGHT = "PREVIEW_HEIGHT";
const std::string MediaSourceInfo::PREVIEW_LINESIZE = "PREVIEW_LINESIZE";
const std::string MediaSourceInfo::LOW_VOLUME = "LOW_VOLUME";

MediaSourceInfo::MediaSourceInfo(ioPath path) : m_path(std::move(path)) {}

std::string MediaSourceInfo::GetSourceName() const { return m_path.filename().utf8string(); }

SP<const StreamInfoBase> MediaSourceInfo::GetStreamInfo(size_t index) const
{
    return index < m_streams.size() ? m_streams[index] : SP<const StreamInfoBase>();
}

Core::Property MediaSourceInfo::GetStreamCodecInfo(size_t index) const
{
    // A null entry in the list is answered like a missing one, with an empty property.
    return index < m_streams.size() && m_streams[index] ? m_streams[index]->GetCodecInfo() : Core::Property();
}

ConstStreamInfoList MediaSourceInfo::GetStreamsOfType(MediaType type) const
{
    ConstStreamInfoList out;
    for (const auto& s : m_streams)
        if (s && s->GetMediaType() == type)
            out.push_back(s);
    return out;
}

void MediaSourceInfo::SetFormat(const std::string& id, const std::string& name)
{
    m_formatId = id;
    m_formatName = name;
}

void MediaSourceInfo::SetPreview(std::string rgba, int width, int height, int linesize)
{
    // RGBA needs four bytes a pixel: 160x90 needs a linesize of at least 640 and, with that, 57600
    // bytes. A picture that does not fit is ignored and an earlier preview stays. Sizes are
    // checked for sign before the casts to size_t.
    if (width <= 0 || height <= 0 || linesize < 4 * width || rgba.size() < size_t(linesize) * size_t(height))
        return;
    m_sourceFormat.SetChildT(PREVIEW_DATA, rgba);
    m_sourceFormat.SetChildT(PREVIEW_WIDTH, (long long)width);
    m_sourceFormat.SetChildT(PREVIEW_HEIGHT, (long long)height);
    m_sourceFormat.SetChildT(PREVIEW_LINESIZE, (long long)linesize);
}

} // namespace ClientAPI
} // namespace Brenic
