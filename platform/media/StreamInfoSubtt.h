// A subtitle stream, inside the media file or in an external subtitle file.
#pragma once

#include "media/MediaInfoKeys.h"
#include "media/StreamInfoEx.h"

namespace Brenic {
namespace ClientAPI {

class StreamInfoSubtt : public StreamInfoEx {
public:
    StreamInfoSubtt(ioPath path, int index, int64_t duration, Core::Property info, bool external = false)
        : StreamInfoEx(std::move(path), index, duration, std::move(info)), m_external(external)
    {
    }
    MediaType GetMediaType() const override { return MEDIA_TYPE_SUBTITLE; }
    SP<StreamInfoBase> Clone() const override;
    void Accept(IStreamInfoConstVisitor& visitor) const override;
    void Accept(IStreamInfoVisitor& visitor) override;

    // Text subtitles (SubRip, ASS, mov_text) as opposed to pictures (DVD, PGS).
    bool IsTextBased() const { return GetInt(Keys::TEXT_SUBTITLE) != 0; }
    bool IsExternal() const { return m_external; }

private:
    bool m_external;
};

} // namespace ClientAPI
} // namespace Brenic
