// The one-line description of what an item's output will look like: the output frame size
// ("960x540") for a video output, a rate for a sound-only output.
#pragma once

#include "core/Property.h"
#include "media/MediaSourceInfo.h"

#include <QString>
#include <QVariant>

#include <string>
#include <vector>

namespace Brenic {

class OutputDescription {
public:
    // A single-source item; describeVideo: the item has video labels. Invalid when nothing can
    // be said (no output stream, no resize or resample settings, a source without frame size).
    static QVariant ForSource(const Core::Property& presetDescription, const ClientAPI::MediaSourceInfo& source,
                              bool describeVideo);
    // The joined output, from its parts' information; invalid with fewer than two parts.
    static QVariant ForJoinedSources(const Core::Property& presetDescription,
                                     const std::vector<SP<const ClientAPI::MediaSourceInfo>>& sources);

    // The output frame size for a source description (TAG_WIDTH, TAG_HEIGHT) and the resize
    // settings of an output stream. An unknown frame size mode throws std::logic_error.
    static QString FrameSize(const Core::Property& sourceDescription, const Core::Property& resizeSettings);

    // The description of the first source stream of a kind (TAG_FORMAT_CODEC_VIDEO or
    // TAG_FORMAT_CODEC_AUDIO); when none is of that kind, the last stream's; an empty one without
    // streams.
    static Core::Property FindFirstSourceStream(const ClientAPI::MediaSourceInfo& source, const std::string& kind);

private:
    static QVariant DescribeAudio(const Core::Property& outputStream, const Core::Property& sourceDescription);
    static QVariant DescribeVideo(const Core::Property& outputStream, const Core::Property& sourceDescription);
};

} // namespace Brenic
