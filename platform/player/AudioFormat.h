// The one sound format the player hands to the sound device: 48 kHz, signed 16-bit, stereo.
#pragma once

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace Brenic {
namespace Player {

constexpr int kAudioSampleRate = 48000;
constexpr int kAudioChannels = 2;
constexpr AVSampleFormat kAudioSampleFormat = AV_SAMPLE_FMT_S16;
constexpr int kAudioBytesPerFrame = kAudioChannels * 2;

} // namespace Player
} // namespace Brenic
