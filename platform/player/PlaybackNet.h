// The preview's playback net for one item: the opened file, its decoded picture and sound, the
// converted result of both through the item's preset, effects and cuts, and the two selectors
// that switch between them (input 0 the source, input 1 the result). The filters the controller
// keeps for in-place updates are reported to the intermediate pin registrar.
#pragma once

#include "core/ioPath.h"
#include "media/ConversionJob.h"
#include "media/OutputSettings.h"
#include "player/AudioVolumeFilter.h"
#include "player/FilterSelector.h"
#include "player/MediaSource.h"
#include "player/VideoEffectsFilter.h"

#include <memory>
#include <vector>

namespace Brenic {
namespace Player {

struct PlaybackItem {
    ioPath path;
    int videoStream = -1;  // -1: none
    int audioStream = -1;
    std::vector<Media::KeptInterval> keptIntervals;  // empty keeps everything
    Media::OutputSettings settings;                  // the item's preset as the conversion takes it
    VideoEffects effects;
    Media::CompositionAudioEffects audioEffects;
};

// Keeps the last filter of each kind the net reports while it is built.
class PlaybackIntermediatePinRegistrar {
public:
    void Register(const std::shared_ptr<VideoEffectsFilter>& filter) { m_effects = filter; }
    void Register(const std::shared_ptr<AudioVolumeFilter>& filter) { m_volume = filter; }
    std::shared_ptr<VideoEffectsFilter> ApplyEffectsVideo() const { return m_effects; }
    std::shared_ptr<AudioVolumeFilter> AudioVolume() const { return m_volume; }

private:
    std::shared_ptr<VideoEffectsFilter> m_effects;
    std::shared_ptr<AudioVolumeFilter> m_volume;
};

struct PlaybackNet {
    std::shared_ptr<MediaSource> source;
    std::shared_ptr<VideoSelector> video;  // null without a picture
    std::shared_ptr<AudioSelector> audio;  // null without sound
    bool videoInPreset = false;
    bool audioInPreset = false;
    // The output's duration after cuts (what the panel shows in the output view).
    int64_t minimalDuration = 0;

    static bool VideoAvailableInPreset(const Media::OutputSettings& settings);
    static bool AudioAvailableInPreset(const Media::OutputSettings& settings);
    // Throws Core::IOException when the file cannot be read, ConversionError (or another
    // std::exception) when the net cannot be built.
    static PlaybackNet Build(const PlaybackItem& item, PlaybackIntermediatePinRegistrar& registrar);
};

} // namespace Player
} // namespace Brenic
