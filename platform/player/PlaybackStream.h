// A stream of decoded frames that the player pulls: the decoded source, the converted result, and
// the selectors between them. Times are microseconds on the stream's own time line (the source's
// from its start, or the output's after cuts). Each stream is used by one engine thread at a time;
// the selectors lock themselves because the GUI thread switches them.
#pragma once

#include "media/FormatHandles.h"

#include <cstdint>
#include <memory>

namespace Brenic {
namespace Player {

class IPlaybackStream {
public:
    virtual ~IPlaybackStream() = default;
    virtual int64_t GetDuration() const = 0;
    // The time of the last frame read; 0 before the first.
    virtual int64_t GetPosition() const = 0;
    // The next frame (its pts in microseconds), or null at the end of the stream.
    virtual Media::FramePtr Read() = 0;
    // Seeking: the request, the seek itself, then whether it succeeded. After it, Read gives the
    // first frame at or after the time.
    virtual void RequestSeek(int64_t time) = 0;
    virtual void DoSeek() = 0;
    virtual bool GetSeekResult() const = 0;
    virtual void Terminate() = 0;
    virtual bool IsTerminated() const = 0;
};

class IStreamVideo : public IPlaybackStream {
public:
    // The display aspect of the frames (width over height, after the pixel aspect); 0 unknown.
    virtual double GetDisplayAspect() const = 0;
    // The last picture read, through the stream's current filters again (a redraw after they
    // changed); null when nothing was read or the stream cannot.
    virtual Media::FramePtr Reprocess() { return nullptr; }
};

// Sound in the player's fixed format (see AudioFormat.h).
class IStreamAudio : public IPlaybackStream {
public:
    // What a disabled selector does to the sound it still reads: it keeps the clock running and
    // the streams in step, but nothing is heard.
    static void Silence(AVFrame* frame);
};

using VideoStreamPtr = std::shared_ptr<IStreamVideo>;
using AudioStreamPtr = std::shared_ptr<IStreamAudio>;

} // namespace Player
} // namespace Brenic
