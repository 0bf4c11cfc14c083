/*
 * Reads one demuxer and deals its packets into a queue per stream, so that the decoders can each
 * take theirs at their own pace. ReadPacket reads the file on until the asked stream has a packet,
 * storing what belongs to other streams in use and dropping the rest. Seek either lets reading go
 * on or jumps, which empties the queues and raises the generation. StartWithStream belongs before
 * any reading, since picture times are measured from the start it sets.
 */
#include "player/MediaSource.h"

#include "core/Exception.h"
#include "media/MediaDuration.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <algorithm>

namespace Brenic {
namespace Player {

MediaSource::MediaSource(const ioPath& path)
{
    std::string error;
    m_input = Media::OpenSafeInput(path, error);
    if (!m_input)
        throw Core::IOException("Cannot open " + path.utf8string() + ": " + error);
    m_start = m_input->start_time != AV_NOPTS_VALUE ? m_input->start_time : 0;
    m_duration = Media::MediaDuration(m_input.get(), path);
}

void MediaSource::StartWithStream(int stream)
{
    const AVStream* st = m_input->streams[stream];
    if (st->start_time != AV_NOPTS_VALUE)
        m_start = av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q);
}

void MediaSource::Use(int stream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The lookup itself creates the empty queue; having an entry is what marks a stream as in use.
    m_queues[stream];
}

Media::PacketPtr MediaSource::ReadPacket(int stream)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_readSinceSeek = true;
    auto& queue = m_queues[stream];
    while (queue.empty()) {
        if (m_ended)
            return nullptr;
        Media::PacketPtr packet = Media::MakePacket();
        if (av_read_frame(m_input.get(), packet.get()) < 0) {
            m_ended = true;
            return nullptr;
        }
        auto it = m_queues.find(packet->stream_index);
        if (it != m_queues.end()) {
            const AVStream* st = m_input->streams[packet->stream_index];
            // Packets come in decoding order, so picture times can step back: after 0, 120, 40 and
            // 80 ms the latest stays 120.
            const int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(st->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
                ts != AV_NOPTS_VALUE)
                m_videoReadTo = std::max(m_videoReadTo, av_rescale_q(ts, st->time_base, AV_TIME_BASE_Q) - m_start);
            it->second.push_back(std::move(packet));
        }
    }
    Media::PacketPtr packet = std::move(queue.front());
    queue.pop_front();
    return packet;
}

void MediaSource::Seek(int64_t time)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each decoded stream seeks on its own; the second call must not jump again.
    if (!m_readSinceSeek && time == m_lastSeek)
        return;
    if (ReadOnToReach(time)) {
        m_lastSeek = time;
        m_readSinceSeek = false;
        return;
    }
    // Times before the start are clamped to it. Stream -1 makes the call below count in
    // microseconds.
    const int64_t target = m_start + std::max<int64_t>(time, 0);
    avformat_seek_file(m_input.get(), -1, INT64_MIN, target, target, AVSEEK_FLAG_BACKWARD);
    for (auto& entry : m_queues)
        entry.second.clear();
    m_ended = false;
    ++m_generation;
    m_lastSeek = time;
    m_readSinceSeek = false;
    m_videoReadTo = INT64_MIN;
}

// Called with the lock held, so it must not take it again. With pictures read up to 3 s and a seek
// to 5 s, a last key frame at 2 s means reading on, one at 4 s means a jump.
bool MediaSource::ReadOnToReach(int64_t time) const
{
    if (m_ended || m_videoReadTo == INT64_MIN || time <= m_videoReadTo)
        return false;
    for (const auto& entry : m_queues) {
        AVStream* st = m_input->streams[entry.first];
        if (st->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (st->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        const int64_t ts = av_rescale_q(m_start + time, AV_TIME_BASE_Q, st->time_base);
        const int index = av_index_search_timestamp(st, ts, AVSEEK_FLAG_BACKWARD);
        const AVIndexEntry* key = index >= 0 ? avformat_index_get_entry(st, index) : nullptr;
        if (!key)
            return false;
        // No key frame after what was read and before the time: reading on decodes less.
        return av_rescale_q(key->timestamp, st->time_base, AV_TIME_BASE_Q) - m_start <= m_videoReadTo;
    }
    return false;
}

unsigned MediaSource::Generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

} // namespace Player
} // namespace Brenic
