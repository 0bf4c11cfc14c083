// The opened file the preview plays: its demuxer, shared by the decoded streams. Packets of the
// streams in use are queued until their stream reads them; a seek empties the queues and starts a
// new generation, by which each stream knows to flush its decoder.
#pragma once

#include "core/ioPath.h"
#include "media/FormatHandles.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>

namespace Brenic {
namespace Player {

class MediaSource {
public:
    // Opens the file (file protocol only); throws Core::IOException when it cannot be read.
    explicit MediaSource(const ioPath& path);

    AVFormatContext* Context() const { return m_input.get(); }
    // The time (microseconds) stream times are counted from: the file's first time, or the first
    // picture's once the video stream is chosen, as the conversion starts its output with it.
    int64_t StartTime() const { return m_start; }
    void StartWithStream(int stream);
    int64_t Duration() const { return m_duration; }

    // Queues packets of that stream from now on.
    void Use(int stream);
    // The next packet of the stream; null at the end of the file (or a read error).
    Media::PacketPtr ReadPacket(int stream);
    // Moves to the key frame at or before the time (microseconds from the start). A second seek to
    // the same time with nothing read in between is not repeated. A time ahead of the pictures read
    // with no key frame between them and it is reached by reading on (the streams' decoders go on,
    // dropping what comes before the time): fewer pictures to decode than from the key frame, which
    // is what makes a drag of the timeline fluent.
    void Seek(int64_t time);
    unsigned Generation() const;

private:
    Media::InputFormatPtr m_input;
    int64_t m_start = 0;
    int64_t m_duration = 0;
    mutable std::mutex m_mutex;  // the audio and video streams read on the engine thread, one at a time
    std::map<int, std::deque<Media::PacketPtr>> m_queues;
    bool m_ended = false;
    unsigned m_generation = 0;
    int64_t m_lastSeek = INT64_MIN;
    bool m_readSinceSeek = true;
    // The latest picture time read of the (first) video stream in use, since the last real seek;
    // INT64_MIN when unknown.
    int64_t m_videoReadTo = INT64_MIN;
    bool ReadOnToReach(int64_t time) const;
};

} // namespace Player
} // namespace Brenic
