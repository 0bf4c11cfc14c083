// Analysis of one source file in-process with libavformat/libavcodec: its MediaSourceInfo with
// every stream and the thumbnail, or why it cannot be used.
#pragma once

#include "core/ioPath.h"
#include "media/MediaSourceInfo.h"
#include "media/Thumbnail.h"

#include <string>

namespace Brenic {
namespace Media {

enum class ProbeOutcome {
    OK,
    CANNOT_OPEN,   // missing, unreadable, not a media file
    DAMAGED,       // opens, but no stream can be decoded
};

struct ProbeResult {
    ProbeOutcome outcome = ProbeOutcome::CANNOT_OPEN;
    SP<ClientAPI::MediaSourceInfo> info;  // set when OK (and for DAMAGED, with what was found)
    std::string reason;                   // why it failed, for the item's information
};

ProbeResult ProbeMediaFile(const ioPath& path, const ThumbnailParams& params, bool withThumbnail = true);

// Probes a subtitle file (SubRip, ASS, WebVTT...): its subtitle streams, marked external.
ClientAPI::ConstStreamInfoList ProbeSubtitleFile(const ioPath& path, std::string& error);

// Clockwise rotation 0..359 from a display matrix's counter-clockwise angle.
int RotationFromDisplayAngle(double counterClockwiseDegrees);

} // namespace Media
} // namespace Brenic
