// The player engine's vocabulary: its statuses, the control the preview drives it with, and the
// observer it reports to (on its own threads).
#pragma once

#include <cstdint>
#include <string>

namespace Brenic {
namespace Player {

// Microseconds; INT64_MIN is "no time".
using avTime = int64_t;
constexpr avTime AV_TIME_NONE = INT64_MIN;

class IPlayerControl {
public:
    enum Statuses {
        psPlaybackStopped = 0,        // a load or a pause has settled
        psPlaybackBeingStopped = 1,
        psPlaybackStarted = 2,
        psPlaybackBeingStarted = 3,
        psStreamVideoHasBeenSet = 4,
        psStreamAudioHasBeenSet = 5,
        psPlaybackStoppedOnEOS = 6,
    };
    // The status's name as logged; "unknown" for any other value.
    static std::string StatusName(int status);

    virtual ~IPlayerControl() = default;
    // Each takes effect later, on the engine's thread, and is reported through the observer.
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void NextFrame() = 0;
    virtual void PrevFrame() = 0;
    virtual void Seek(avTime position) = 0;
    // Pushes the last source frame through the current filters again and shows it.
    virtual void Redraw() = 0;
};

class IPlayerEventObserver {
public:
    virtual ~IPlayerEventObserver() = default;
    // Both on the engine's threads.
    virtual void HandlePosChange(avTime position) = 0;
    virtual void HandleStatusChange(IPlayerControl::Statuses status) = 0;
};

} // namespace Player
} // namespace Brenic
