// A video stream (or an attached cover picture) of a file.
#pragma once

#include "media/MediaInfoKeys.h"
#include "media/StreamInfoEx.h"

namespace Brenic {
namespace ClientAPI {

class StreamInfoVideo : public StreamInfoOfKind<StreamInfoVideo, MEDIA_TYPE_VIDEO> {
public:
    StreamInfoVideo(ioPath path, int index, int64_t duration, Core::Property info)
        : StreamInfoOfKind(std::move(path), index, duration, std::move(info))
    {
    }

    int GetWidth() const { return int(GetInt(Keys::WIDTH)); }
    int GetHeight() const { return int(GetInt(Keys::HEIGHT)); }
    Core::Ratio GetSampleAspect() const;
    Core::Ratio GetFrameRate() const;
    // Clockwise degrees 0..359 from the display matrix.
    int GetRotation() const;
    bool IsAttachedPicture() const { return GetInt(Keys::ATTACHED_PICTURE) != 0; }
};

} // namespace ClientAPI
} // namespace Brenic
