/*
 * Maps a status number to its enumerator's spelling; the switch has no default, so a value outside
 * the enum falls through to the last return, and a new status needs its own case.
 */
#include "player/PlayerTypes.h"

namespace Brenic {
namespace Player {

std::string IPlayerControl::StatusName(int status)
{
    switch (status) {
    case psPlaybackStopped: return "psPlaybackStopped";
    case psPlaybackBeingStopped: return "psPlaybackBeingStopped";
    case psPlaybackStarted: return "psPlaybackStarted";
    case psPlaybackBeingStarted: return "psPlaybackBeingStarted";
    case psStreamVideoHasBeenSet: return "psStreamVideoHasBeenSet";
    case psStreamAudioHasBeenSet: return "psStreamAudioHasBeenSet";
    case psPlaybackStoppedOnEOS: return "psPlaybackStoppedOnEOS";
    }
    return "unknown";
}

} // namespace Player
} // namespace Brenic
