/*
 * Feeds several files to FFmpeg as one seekable byte range. TitleParts opens them all up front and
 * gives each a start offset; Read and Seek then work on a single position across the whole range.
 * OpenTitlePartsInput wraps this source in a custom AVIOContext, opens the demuxer on it and reads
 * the stream information. Until the input is open, io owns the context.
 */
#include "media/TitlePartsInput.h"

#include "media/SafeInput.h"

extern "C" {
#include <libavformat/avio.h>
}

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace Brenic {
namespace Media {

namespace {

const int kBufferSize = 64 * 1024;

// The parts as one byte range: reads cross from one file into the next.
class TitleParts : public CustomIoSource {
public:
    bool Open(const std::vector<ioPath>& parts, std::string& error)
    {
        int64_t start = 0;
        for (const ioPath& path : parts) {
            std::error_code ec;
            const auto size = std::filesystem::file_size(path.native(), ec);
            std::FILE* file = ec ? nullptr : std::fopen(path.native().c_str(), "rb");
            if (!file) {
                error = "Cannot read " + path.utf8string();
                // Files opened before the failing one are already in m_parts, so the destructor
                // closes them.
                return false;
            }
            // Parts of 1000 and 500 bytes get the starts 0 and 1000, and the total becomes 1500.
            m_parts.push_back(Part{file, start, int64_t(size)});
            start += int64_t(size);
        }
        m_size = start;
        return !m_parts.empty();
    }
    ~TitleParts() override
    {
        for (Part& p : m_parts)
            std::fclose(p.file);
    }

    int Read(uint8_t* buffer, int size)
    {
        int done = 0;
        while (done < size && m_position < m_size) {
            const Part* part = PartAt(m_position);
            if (!part)
                break;
            // With those parts, position 1200 lies in the second file at offset 200.
            const int64_t inPart = m_position - part->start;
            // Sought on every round, because Seek changes m_position without touching the files.
            if (std::fseek(part->file, long(inPart), SEEK_SET) != 0)
                return AVERROR(errno);
            const int64_t want = std::min<int64_t>(size - done, part->size - inPart);
            const size_t got = std::fread(buffer + done, 1, size_t(want), part->file);
            // No bytes inside a part means a read error, or a file that has become shorter since
            // Open; in the second case the bytes already read are still delivered.
            if (got == 0)
                return std::ferror(part->file) ? AVERROR(EIO) : (done > 0 ? done : AVERROR_EOF);
            done += int(got);
            m_position += int64_t(got);
        }
        return done > 0 ? done : AVERROR_EOF;
    }

    int64_t Seek(int64_t offset, int whence)
    {
        // FFmpeg asks for the total size this way; the position must not move.
        if (whence & AVSEEK_SIZE)
            return m_size;
        int64_t target = offset;
        switch (whence & ~AVSEEK_FORCE) {
        case SEEK_SET: break;
        case SEEK_CUR: target = m_position + offset; break;
        case SEEK_END: target = m_size + offset; break;
        default: return AVERROR(EINVAL);
        }
        if (target < 0)
            return AVERROR(EINVAL);
        // A target past the end is accepted, and the next Read then reports the end of the file.
        m_position = target;
        return m_position;
    }

    static int ReadPacket(void* opaque, uint8_t* buffer, int size)
    {
        // The pointer goes back through CustomIoSource before the cast down, since a void pointer
        // must not be cast straight to a different class.
        return static_cast<TitleParts*>(static_cast<CustomIoSource*>(opaque))->Read(buffer, size);
    }
    static int64_t SeekPacket(void* opaque, int64_t offset, int whence)
    {
        return static_cast<TitleParts*>(static_cast<CustomIoSource*>(opaque))->Seek(offset, whence);
    }

private:
    struct Part {
        std::FILE* file;
        int64_t start;
        int64_t size;
    };
    const Part* PartAt(int64_t position) const
    {
        for (const Part& p : m_parts)
            if (position >= p.start && position < p.start + p.size)
                return &p;
        return nullptr;
    }

    std::vector<Part> m_parts;
    int64_t m_size = 0;
    int64_t m_position = 0;
};

} // namespace

InputFormatPtr OpenTitlePartsInput(const std::vector<ioPath>& parts, std::string& error)
{
    auto source = std::make_unique<TitleParts>();
    if (!source->Open(parts, error))
        return nullptr;
    CustomIoPtr io = MakeCustomIo(std::move(source), kBufferSize, &TitleParts::ReadPacket, &TitleParts::SeekPacket);
    if (!io) {
        error = "Out of memory";
        return nullptr;
    }
    // The DVD's own program stream demuxer: no probing of other formats, no file names followed.
    const AVInputFormat* format = av_find_input_format("mpeg");
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened) {
        error = "Out of memory";
        return nullptr;
    }
    opened->pb = io.get();
    // Marks pb as the caller's, so FFmpeg does not close it by itself.
    opened->flags |= AVFMT_FLAG_CUSTOM_IO;
    // avformat_open_input frees the context when it fails, but never a custom AVIOContext: io
    // keeps it until the open input holds it.
    const int rc = avformat_open_input(&opened, nullptr, format, nullptr);
    if (rc < 0) {
        error = AvErrorText(rc);
        return nullptr;
    }
    InputFormatPtr input(opened);
    io.release();  // closed with the input now
    return ReadStreamInfo(std::move(input), error);
}

} // namespace Media
} // namespace Brenic
