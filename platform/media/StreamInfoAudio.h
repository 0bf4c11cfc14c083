// An audio stream of a file.
#pragma once

#include "media/MediaInfoKeys.h"
#include "media/StreamInfoEx.h"

namespace Brenic {
namespace ClientAPI {

class StreamInfoAudio : public StreamInfoOfKind<StreamInfoAudio, MEDIA_TYPE_AUDIO> {
public:
    StreamInfoAudio(ioPath path, int index, int64_t duration, Core::Property info)
        : StreamInfoOfKind(std::move(path), index, duration, std::move(info))
    {
    }

    int GetSampleRate() const { return int(GetInt(Keys::SAMPLE_RATE)); }
    int GetChannels() const { return int(GetInt(Keys::CHANNELS)); }
    // FFmpeg's layout text ("stereo", "5.1").
    std::string GetLayout() const { return GetText(Keys::LAYOUT); }
};

} // namespace ClientAPI
} // namespace Brenic
