// The output file of a conversion: the muxer, its streams, the packets written in interleaved
// order, and the trailer. The file is opened with the "file" protocol only.
#pragma once

#include "core/ioPath.h"
#include "media/CompositionCutList.h"
#include "media/FormatHandles.h"

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Brenic {
namespace Media {

class CompositionMuxer {
public:
    // Throws ConversionError 3 (invalid settings) when the container is unknown.
    CompositionMuxer(const std::string& container, const ioPath& path);
    CompositionMuxer(const CompositionMuxer&) = delete;
    CompositionMuxer& operator=(const CompositionMuxer&) = delete;

    bool NeedsGlobalHeader() const;
    // Whether the container can hold that codec (avformat_query_codec; unknown counts as yes).
    bool Accepts(AVCodecID codec) const;
    // Whether the container holds a stream copied with these parameters: libavformat knows the
    // codec for it (avformat_query_codec says yes) and a header with such a stream can be written
    // (a trial run into no file, as some muxers need more of a codec than its name).
    bool HoldsCopy(const AVCodecParameters* par) const;
    // Muxer options (image2 "update"), set before Open.
    void SetOption(const std::string& key, const std::string& value);

    int AddStream(const AVCodecContext* encoder);
    int AddCopiedStream(const AVStream* source);
    // A copied stream with other parameters than its source's (the extradata a container needs).
    int AddCopiedStream(const AVStream* source, const AVCodecParameters* par);
    AVStream* Stream(int index) const { return m_ctx->streams[index]; }
    // Takes the source's tags a user knows (title, artist, album, date, track, comment): the
    // file's, else its sound stream's (Ogg and FLAC keep them there). Containers that keep them
    // on the sound stream (Ogg) get them there too; the muxer writes what its container holds.
    // Call after the streams were added, before Open.
    void CopyTags(const AVFormatContext* source, int soundStream = -1);
    // Takes the source's chapters (with their titles) onto the output's time line: moved back by
    // start (the source time at which the output starts, in microseconds) and through the kept
    // parts of a trim; a chapter cut away wholly is left out. Containers without chapters ignore
    // them. Call before Open.
    void CopyChapters(const AVFormatContext* source, int64_t start, const CompositionCutList& cuts);
    // A stream's language, from the stream it was made from (an encoded one has none of its own).
    void CopyLanguage(int index, const AVStream* source);

    // Opens the file and writes the header: 33 when the folder is not writable, 22 when full,
    // 6 when the container refuses a stream.
    void Open();
    // Writes a packet whose times are in timeBase; takes the packet's data. Throws 22/24.
    void Write(AVPacket* packet, int streamIndex, AVRational timeBase);
    // Writes the trailer and closes the file; throws 22/24.
    void Finish();
    int64_t BytesWritten() const;

private:
    OutputFormatPtr m_ctx;
    Dictionary m_options;
    ioPath m_path;
    bool m_open = false;
};

} // namespace Media
} // namespace Brenic
