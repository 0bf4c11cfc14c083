/*
 * Reports how far the output has got across encoded picture, encoded sound and copied packets,
 * hands waiting subtitles to the muxer, and fixes the teardown order.
 */
#include "media/ConversionOutputs.h"

#include <algorithm>

namespace Brenic {
namespace Media {

ConversionOutputs::~ConversionOutputs()
{
    pendingSubtitles.clear();
    // Encoders before the muxer they write to.
    video.reset();
    audio.clear();
    subtitleEncoder.reset();
    muxer.reset();
}

int64_t ConversionOutputs::EndTime() const
{
    int64_t end = std::max<int64_t>(video ? video->EndTime() : 0, copiedEnd);
    for (const auto& track : audio)
        end = std::max(end, track->EndTime());
    return end;
}

void ConversionOutputs::WritePendingSubtitles(int64_t upTo)
{
    // The queue has to be in pts order, since the loop stops at the first packet later than upTo.
    while (!pendingSubtitles.empty() && pendingSubtitles.front()->pts <= upTo) {
        const PacketPtr packet = std::move(pendingSubtitles.front());
        pendingSubtitles.pop_front();
        muxer->Write(packet.get(), subtitleStream, AV_TIME_BASE_Q);
    }
}

} // namespace Media
} // namespace Brenic
