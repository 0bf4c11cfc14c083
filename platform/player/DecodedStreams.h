// The source as it is: the decoded pictures of one video stream and the sound of one audio stream
// of a MediaSource (the sound in the player's format). They are the selectors' input 0, and what
// the output view's chains read from.
#pragma once

#include "media/CompositionAudioChain.h"
#include "media/CompositionDecoder.h"
#include "player/MediaSource.h"
#include "player/PlaybackStream.h"

#include <memory>

namespace Brenic {
namespace Player {

// What both decoded streams share: the source, the decoder, seeking and the frame loop.
class DecodedStreamBase {
protected:
    DecodedStreamBase(std::shared_ptr<MediaSource> source, int stream);
    // The next decoded frame with its pts in microseconds from the source's start; frames ending
    // before a seek's time are skipped. Null at the end.
    Media::FramePtr NextFrame();
    // How long a frame lasts (microseconds), for the seek's "at or after".
    virtual int64_t FrameDuration(const AVFrame* frame) const = 0;

    std::shared_ptr<MediaSource> m_source;
    int m_stream;
    Media::CompositionDecoder m_decoder;
    unsigned m_generation = 0;
    int64_t m_seekTarget = INT64_MIN;
    int64_t m_requested = 0;
    int64_t m_position = 0;
    int64_t m_next = 0;  // the time after the last frame, for frames without a time
    bool m_drained = false;
    bool m_terminated = false;
};

class DecodedVideoStream : public IStreamVideo, private DecodedStreamBase {
public:
    // Throws ConversionError when the decoder is missing.
    DecodedVideoStream(std::shared_ptr<MediaSource> source, int stream);

    int64_t GetDuration() const override;
    int64_t GetPosition() const override { return m_position; }
    Media::FramePtr Read() override;
    void RequestSeek(int64_t time) override { m_requested = time; }
    void DoSeek() override;
    bool GetSeekResult() const override { return true; }
    void Terminate() override { m_terminated = true; }
    bool IsTerminated() const override { return m_terminated; }
    double GetDisplayAspect() const override;
    Media::FramePtr Reprocess() override;

    // One frame's duration from the stream's rate (40 ms when unknown).
    int64_t FrameTime() const { return m_frameTime; }
    bool IsStill() const { return m_still; }

private:
    int64_t FrameDuration(const AVFrame*) const override { return m_frameTime; }

    int64_t m_frameTime = 40000;
    bool m_still = false;
    bool m_stillShown = false;
    Media::FramePtr m_last;
};

class DecodedAudioStream : public IStreamAudio, private DecodedStreamBase {
public:
    DecodedAudioStream(std::shared_ptr<MediaSource> source, int stream);
    ~DecodedAudioStream() override;

    int64_t GetDuration() const override;
    int64_t GetPosition() const override { return m_position; }
    Media::FramePtr Read() override;
    void RequestSeek(int64_t time) override { m_requested = time; }
    void DoSeek() override;
    bool GetSeekResult() const override { return true; }
    void Terminate() override { m_terminated = true; }
    bool IsTerminated() const override { return m_terminated; }

private:
    int64_t FrameDuration(const AVFrame* frame) const override;
    Media::FramePtr Convert(AVFrame* frame);

    std::unique_ptr<Media::CompositionAudioChain> m_chain;
    int m_rate = 0;
    AVSampleFormat m_format = AV_SAMPLE_FMT_NONE;
    AVChannelLayout m_layout{};
    bool m_flushed = false;
};

} // namespace Player
} // namespace Brenic
