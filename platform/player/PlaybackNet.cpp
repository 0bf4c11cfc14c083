/*
 * Opens an item's file and wires up its streams, so that each selector can switch between the
 * decoded source and the converted result without a second decoder. The item's settings, effects
 * and cuts go into the result streams, which pull their frames from the same decoded stream that
 * feeds input 0. Input 1 is added only if the preset writes that kind of stream, and the filter
 * behind it is handed to the registrar for later changes.
 */
#include "player/PlaybackNet.h"

#include "media/CompositionChainBuilder.h"
#include "media/CompositionCutList.h"
#include "player/DecodedStreams.h"
#include "player/OutputStreams.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace Brenic {
namespace Player {

bool PlaybackNet::VideoAvailableInPreset(const Media::OutputSettings& settings)
{
    return settings.video.enabled && !settings.video.encoder.empty();
}

// A single image cannot carry sound, so it rules sound out whatever the audio settings say.
bool PlaybackNet::AudioAvailableInPreset(const Media::OutputSettings& settings)
{
    return settings.audio.enabled && !settings.audio.encoder.empty() && settings.audio.maxTracks > 0 &&
           !settings.singleImage;
}

PlaybackNet PlaybackNet::Build(const PlaybackItem& item, PlaybackIntermediatePinRegistrar& registrar)
{
    using Chains = Media::CompositionChainBuilder;
    PlaybackNet net;
    net.source = std::make_shared<MediaSource>(item.path);
    AVFormatContext* ctx = net.source->Context();
    net.videoInPreset = VideoAvailableInPreset(item.settings);
    net.audioInPreset = AudioAvailableInPreset(item.settings);
    // Picture and sound get the same cut list, so both leave out the same intervals and stay in
    // step.
    const Media::CompositionCutList cuts(item.keptIntervals);
    int64_t minimal = INT64_MAX;

    if (Chains::IsStream(ctx, item.videoStream, AVMEDIA_TYPE_VIDEO)) {
        if (!Chains::IsCover(ctx, item.videoStream))
            net.source->StartWithStream(item.videoStream);
        auto decoded = std::make_shared<DecodedVideoStream>(net.source, item.videoStream);
        net.video = std::make_shared<VideoSelector>();
        net.video->AddInputStream(0, decoded);
        if (net.videoInPreset) {
            auto effects = std::make_shared<VideoEffectsFilter>(item.effects);
            registrar.Register(effects);
            AVStream* st = ctx->streams[item.videoStream];
            auto output = std::make_shared<OutputVideoStream>(decoded, st->codecpar,
                                                              av_guess_frame_rate(ctx, st, nullptr), item.settings,
                                                              cuts, effects);
            net.video->AddInputStream(1, output);
            minimal = std::min(minimal, output->GetDuration());
        }
    }
    if (Chains::IsStream(ctx, item.audioStream, AVMEDIA_TYPE_AUDIO)) {
        auto decoded = std::make_shared<DecodedAudioStream>(net.source, item.audioStream);
        net.audio = std::make_shared<AudioSelector>();
        net.audio->AddInputStream(0, decoded);
        if (net.audioInPreset) {
            auto volume = std::make_shared<AudioVolumeFilter>(item.audioEffects);
            registrar.Register(volume);
            auto output = std::make_shared<OutputAudioStream>(decoded, cuts, volume);
            net.audio->AddInputStream(1, output);
            minimal = std::min(minimal, output->GetDuration());
        }
    }
    // INT64_MAX still here means that no result stream was built, which gives 0. Otherwise the
    // shorter result counts: a picture of 10000000 and sound of 9800000 give 9800000.
    net.minimalDuration = minimal == INT64_MAX ? 0 : minimal;
    return net;
}

} // namespace Player
} // namespace Brenic
