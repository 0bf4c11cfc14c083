// The converted result as the preview shows it: the decoded source through the item's effects, its
// cut list and the conversion's own chains (the worker's chain builder), so that the output view
// shows what the conversion writes. Times are on the output time line (after cuts).
#pragma once

#include "media/CompositionAudioChain.h"
#include "media/CompositionChainBuilder.h"
#include "media/CompositionCutList.h"
#include "media/CompositionVideoChain.h"
#include "media/OutputSettings.h"
#include "player/AudioVolumeFilter.h"
#include "player/PlaybackStream.h"
#include "player/VideoEffectsFilter.h"

#include <memory>

namespace Brenic {
namespace Player {

// Source and output times through a cut list.
class PlaybackTimeline {
public:
    explicit PlaybackTimeline(Media::CompositionCutList cuts) : m_cuts(std::move(cuts)) {}
    // The source time at which an output time lies (the end of the kept parts beyond them).
    int64_t SourceTime(int64_t outputTime) const;
    const Media::CompositionCutList& Cuts() const { return m_cuts; }

private:
    Media::CompositionCutList m_cuts;
};

class OutputVideoStream : public IStreamVideo {
public:
    // source is the decoded picture (its display aspect from the stream's parameters).
    OutputVideoStream(VideoStreamPtr source, const AVCodecParameters* stream, AVRational frameRate,
                      Media::OutputSettings settings, Media::CompositionCutList cuts,
                      std::shared_ptr<VideoEffectsFilter> effects);

    int64_t GetDuration() const override;
    int64_t GetPosition() const override { return m_position; }
    Media::FramePtr Read() override;
    void RequestSeek(int64_t time) override;
    void DoSeek() override { m_source->DoSeek(); }
    bool GetSeekResult() const override { return m_source->GetSeekResult(); }
    void Terminate() override { m_source->Terminate(); }
    bool IsTerminated() const override { return m_source->IsTerminated(); }
    double GetDisplayAspect() const override { return m_aspect; }

    // The last source picture through the current effects and chain again (null before the first).
    Media::FramePtr Reprocess() override;

private:
    Media::FramePtr Process(const AVFrame* source, int64_t outputTime);

    VideoStreamPtr m_source;
    Media::CodecParametersPtr m_stream;
    AVRational m_frameRate;
    Media::OutputSettings m_settings;
    PlaybackTimeline m_timeline;
    std::shared_ptr<VideoEffectsFilter> m_effects;
    std::unique_ptr<Media::CompositionVideoChain> m_chain;
    Media::CompositionVideoSource m_chainSource;
    Media::FramePtr m_last;        // the last source picture shown, for a redraw
    int64_t m_lastOutputTime = 0;
    int64_t m_position = 0;
    double m_aspect = 0;
};

class OutputAudioStream : public IStreamAudio {
public:
    OutputAudioStream(AudioStreamPtr source, Media::CompositionCutList cuts, std::shared_ptr<AudioVolumeFilter> effects);

    int64_t GetDuration() const override;
    int64_t GetPosition() const override { return m_position; }
    Media::FramePtr Read() override;
    void RequestSeek(int64_t time) override;
    void DoSeek() override { m_source->DoSeek(); }
    bool GetSeekResult() const override { return m_source->GetSeekResult(); }
    void Terminate() override { m_source->Terminate(); }
    bool IsTerminated() const override { return m_source->IsTerminated(); }

private:
    AudioStreamPtr m_source;
    PlaybackTimeline m_timeline;
    std::shared_ptr<AudioVolumeFilter> m_effects;
    int64_t m_position = 0;
    bool m_ended = false;  // the effects were told the sound ended
};

} // namespace Player
} // namespace Brenic
