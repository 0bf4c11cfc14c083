// What the probe learnt about one source file: container, duration, size, streams, and the
// thumbnail in GetSourceFormat(). Shared as SP<const MediaSourceInfo>; the probe fills it once.
#pragma once

#include "core/Property.h"
#include "core/RefCount.h"
#include "core/ioPath.h"
#include "media/StreamInfoBase.h"

#include <cstdint>
#include <string>

namespace Brenic {
namespace ClientAPI {

class MediaSourceInfo : public IRefCountable {
public:
    // Children of GetSourceFormat(). The thumbnail is RGBA8888, PREVIEW_LINESIZE bytes per row.
    static const std::string PREVIEW_DATA;      // byte string
    static const std::string PREVIEW_WIDTH;     // int64
    static const std::string PREVIEW_HEIGHT;    // int64
    static const std::string PREVIEW_LINESIZE;  // int64
    static const std::string LOW_VOLUME;        // bool

    MediaSourceInfo() = default;
    explicit MediaSourceInfo(ioPath path);

    const ioPath& GetSourcePath() const { return m_path; }
    // The file name shown to the user.
    std::string GetSourceName() const;
    // FFmpeg demuxer name ("mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "image2", "png_pipe").
    const std::string& GetFormatId() const { return m_formatId; }
    const std::string& GetFormatName() const { return m_formatName; }
    // Microseconds; 0 when unknown.
    int64_t GetFileDuration() const { return m_duration; }
    // bit/s; 0 when unknown.
    int64_t GetBitrate() const { return m_bitrate; }
    // Bytes.
    uint64_t GetFileSize() const { return m_fileSize; }

    size_t GetStreamCount() const { return m_streams.size(); }
    // Null for an index out of range.
    SP<const StreamInfoBase> GetStreamInfo(size_t index) const;
    const ConstStreamInfoList& GetStreams() const { return m_streams; }
    // The codec facts of stream index; an empty node for an index out of range.
    Core::Property GetStreamCodecInfo(size_t index) const;
    ConstStreamInfoList GetStreamsOfType(MediaType type) const;

    const Core::Property& GetSourceFormat() const { return m_sourceFormat; }

    // Filled by the probe.
    void SetFormat(const std::string& id, const std::string& name);
    void SetFileDuration(int64_t us) { m_duration = us > 0 ? us : 0; }
    void SetBitrate(int64_t bps) { m_bitrate = bps > 0 ? bps : 0; }
    void SetFileSize(uint64_t bytes) { m_fileSize = bytes; }
    void AddStream(const SP<const StreamInfoBase>& stream) { m_streams.push_back(stream); }
    Core::Property& GetSourceFormat() { return m_sourceFormat; }
    // Sets the thumbnail children; data must hold linesize * height bytes.
    void SetPreview(std::string rgba, int width, int height, int linesize);

private:
    ioPath m_path;
    std::string m_formatId;
    std::string m_formatName;
    int64_t m_duration = 0;
    int64_t m_bitrate = 0;
    uint64_t m_fileSize = 0;
    ConstStreamInfoList m_streams;
    Core::Property m_sourceFormat{"source_format"};
};

using MediaSourceInfoPtr = SP<const MediaSourceInfo>;

} // namespace ClientAPI
} // namespace Brenic
