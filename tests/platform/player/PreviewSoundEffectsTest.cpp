// The output view plays the sound through the conversion's own sound effects: the noise gate
// silences a tone below its threshold and keeps one above it, the volume and the normalisation
// change the level, and an edit reaches the sound in place while it plays.
#include "support/ClipSuite.h"

#include "player/AudioFormat.h"
#include "player/PlaybackNet.h"

#include <gtest/gtest.h>

#include <cmath>

extern "C" {
#include <libavutil/frame.h>
}

using namespace Brenic;

namespace {

class PreviewSoundEffectsTest : public Test::ClipSuite<PreviewSoundEffectsTest> {
public:
    // Two seconds of a quiet tone (about -18 dBFS) under a picture.
    static bool MakeClips(const TestClips::Folder& dir)
    {
        return TestClips::Ffmpeg("-f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i "
                                 "sine=frequency=440:duration=2:sample_rate=44100 -c:v libx264 -preset ultrafast "
                                 "-pix_fmt yuv420p -c:a aac -shortest " + dir.Quoted("tone.mkv"));
    }

protected:
    struct Sound {
        std::vector<double> rms;  // per frame
        int64_t samples = 0;
        int64_t lastEnd = 0;      // where the last frame ends, microseconds
    };

    // The output view's sound, read as the player's engine reads it; after `change` frames the
    // kept filter takes the changed effects.
    Sound Play(const Media::CompositionAudioEffects& effects, int change = -1,
               const Media::CompositionAudioEffects& changed = {})
    {
        Player::PlaybackItem item;
        item.path = P("tone.mkv");
        item.videoStream = 0;
        item.audioStream = 1;
        item.settings.video.encoder = "libx264";
        item.settings.audio.encoder = "aac";
        item.audioEffects = effects;
        Player::PlaybackIntermediatePinRegistrar registrar;
        Player::PlaybackNet net = Player::PlaybackNet::Build(item, registrar);
        EXPECT_TRUE(net.audio && registrar.AudioVolume());
        Sound sound;
        if (!net.audio || !registrar.AudioVolume())
            return sound;
        net.audio->SelectStream(1);
        for (int n = 0;; ++n) {
            if (n == change)
                registrar.AudioVolume()->Initialize(changed);
            Media::FramePtr frame = net.audio->Read();
            if (!frame)
                break;
            EXPECT_EQ(frame->format, Player::kAudioSampleFormat);
            EXPECT_EQ(frame->sample_rate, Player::kAudioSampleRate);
            const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
            const int count = frame->nb_samples * frame->ch_layout.nb_channels;
            double sum = 0;
            for (int i = 0; i < count; ++i)
                sum += double(s[i]) * s[i];
            sound.rms.push_back(count ? std::sqrt(sum / count) / 32768.0 : 0);
            sound.samples += frame->nb_samples;
            sound.lastEnd = frame->pts + frame->nb_samples * 1000000LL / Player::kAudioSampleRate;
        }
        return sound;
    }

    // The level of the frames in [from, to) of the whole, as fractions.
    static double Level(const Sound& s, double from = 0.25, double to = 0.75)
    {
        const size_t a = size_t(s.rms.size() * from), b = size_t(s.rms.size() * to);
        double sum = 0;
        for (size_t i = a; i < b; ++i)
            sum += s.rms[i];
        return b > a ? sum / double(b - a) : 0;
    }
};

} // namespace

TEST_F(PreviewSoundEffectsTest, TheGateVolumeAndNormalisationChangeWhatTheOutputViewPlays)
{
    if (NotSetUp())
        return;
    const Sound plain = Play({});
    ASSERT_GT(Level(plain), 0.05);
    const auto effects = [](int volume, bool normalize, bool gate, double threshold) {
        Media::CompositionAudioEffects e;
        e.volume = volume;
        e.normalize = normalize;
        e.noiseGate = gate;
        e.gateThreshold = threshold;
        return e;
    };
    const struct {
        const char* name;
        Media::CompositionAudioEffects effects;
        double low, high;  // the level over the plain one
    } cases[] = {
        {"a gate above the tone's level", effects(100, false, true, -6), 0.0, 0.05},
        {"a gate below the tone's level", effects(100, false, true, -40), 0.9, 1.1},
        {"twice the volume", effects(200, false, false, -30), 1.8, 2.2},
        {"normalised", effects(100, true, false, -30), 1.5, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Sound s = Play(c.effects);
        EXPECT_GE(Level(s) / Level(plain), c.low);
        EXPECT_LE(Level(s) / Level(plain), c.high);
        // Nothing is lost or added: what the filters hold back comes out before the end.
        EXPECT_NEAR(double(s.samples), double(plain.samples), Player::kAudioSampleRate * 0.05);
        EXPECT_NEAR(double(s.lastEnd), double(plain.lastEnd), 50000);
    }
}

TEST_F(PreviewSoundEffectsTest, AGateSwitchedOnWhileTheSoundPlaysSilencesWhatFollows)
{
    if (NotSetUp())
        return;
    Media::CompositionAudioEffects gate;
    gate.noiseGate = true;
    gate.gateThreshold = -6;
    const Sound s = Play({}, 20, gate);
    ASSERT_GT(s.rms.size(), 40u);
    EXPECT_GT(Level(s, 5.0 / s.rms.size(), 20.0 / s.rms.size()), 0.05) << "before the edit the tone plays";
    EXPECT_LT(Level(s, 0.6, 1.0), 0.005) << "after it, the gate holds it back";
}
