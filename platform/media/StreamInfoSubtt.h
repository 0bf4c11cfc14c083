// A subtitle stream, inside the media file or in an external subtitle file.
#pragma once

#include "media/MediaInfoKeys.h"
#include "media/StreamInfoEx.h"

namespace Brenic {
namespace ClientAPI {

class StreamInfoSubtt : public StreamInfoOfKind<StreamInfoSubtt, MEDIA_TYPE_SUBTITLE> {
public:
    StreamInfoSubtt(ioPath path, int index, int64_t duration, Core::Property info, bool external = false)
        : StreamInfoOfKind(std::move(path), index, duration, std::move(info)), m_external(external)
    {
    }

    // Text subtitles (SubRip, ASS, mov_text) as opposed to pictures (DVD, PGS).
    bool IsTextBased() const { return GetInt(Keys::TEXT_SUBTITLE) != 0; }
    bool IsExternal() const { return m_external; }

private:
    bool m_external;
};

} // namespace ClientAPI
} // namespace Brenic
