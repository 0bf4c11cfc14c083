#include "media/ConversionOutputs.h"

#include <algorithm>

namespace Brenic {
namespace Media {

ConversionOutputs::~ConversionOutputs()
{
    for (AVPacket* packet : pendingSubtitles)
        av_packet_free(&packet);
    // Encoders before the muxer they write to.
    video.reset();
    audio.clear();
    subtitleEncoder.reset();
    muxer.reset();
}

int64_t ConversionOutputs::EndTime() const
{
    int64_t end = video ? video->EndTime() : 0;
    for (const auto& track : audio)
        end = std::max(end, track->EndTime());
    return end;
}

void ConversionOutputs::WritePendingSubtitles(int64_t upTo)
{
    while (!pendingSubtitles.empty() && pendingSubtitles.front()->pts <= upTo) {
        AVPacket* packet = pendingSubtitles.front();
        pendingSubtitles.pop_front();
        try {
            muxer->Write(packet, subtitleStream, AV_TIME_BASE_Q);
        } catch (...) {
            av_packet_free(&packet);
            throw;
        }
        av_packet_free(&packet);
    }
}

} // namespace Media
} // namespace Brenic
