/*
 * Builds one output container with libavformat and fills it. The constructor allocates the
 * context, the Add and Copy methods describe streams, tags and chapters on it, Open writes the
 * header from that description, Write hands packets to the interleaver and Finish writes the
 * trailer and closes the file. That order matters: the header fixes the streams and their time
 * bases, and packets and trailer need a written header. The methods share m_ctx, while m_open
 * records that a header was written and not yet finished. Failures leave as ConversionError.
 */
#include "media/CompositionMuxer.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>

namespace Brenic {
namespace Media {

CompositionMuxer::CompositionMuxer(const std::string& container, const ioPath& path) : m_path(path)
{
    // The name alone picks the format: no file name or MIME type is given, so the extension of
    // path has no say.
    const AVOutputFormat* format = av_guess_format(container.c_str(), nullptr, nullptr);
    if (!format)
        throw ConversionError(Proc::TE_INVALID_PRESET, "Unknown container '" + container + "'");
    const std::string url = MakeFileUrl(path);
    AVFormatContext* ctx = nullptr;
    const int rc = avformat_alloc_output_context2(&ctx, format, nullptr, url.c_str());
    m_ctx.reset(ctx);
    if (rc < 0 || !m_ctx)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot create the muxer: " + AvErrorText(rc));
}

bool CompositionMuxer::NeedsGlobalHeader() const
{
    // Such containers keep the codec's extradata in the file header, so an encoder for them has to
    // be told before it is opened.
    return m_ctx->oformat->flags & AVFMT_GLOBALHEADER;
}

bool CompositionMuxer::Accepts(AVCodecID codec) const
{
    const int rc = avformat_query_codec(m_ctx->oformat, codec, FF_COMPLIANCE_NORMAL);
    return rc != 0;  // 1 yes, negative unknown: let the header decide
}

namespace {

// A seekable output that keeps nothing: the trial header is written into it.
struct NullOutput : CustomIoSource {
    int64_t position = 0;
    // The furthest position reached, like a file's length: 100 bytes written, a seek to 20 and 10
    // more bytes leave position 30 and size 100.
    int64_t size = 0;

    static int Write(void* opaque, uint8_t* /*data*/, int length)
    {
        auto* self = static_cast<NullOutput*>(opaque);
        self->position += length;
        self->size = std::max(self->size, self->position);
        return length;
    }
    static int64_t Seek(void* opaque, int64_t offset, int whence)
    {
        auto* self = static_cast<NullOutput*>(opaque);
        // AVSEEK_FORCE is a flag that can be combined with whence, so it is masked off before the
        // comparison. AVSEEK_SIZE asks for the length and leaves the position alone.
        switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE: return self->size;
        case SEEK_SET: self->position = offset; break;
        case SEEK_CUR: self->position += offset; break;
        case SEEK_END: self->position = self->size + offset; break;
        default: return AVERROR(EINVAL);
        }
        return self->position;
    }
};

} // namespace

bool CompositionMuxer::HoldsCopy(const AVCodecParameters* par) const
{
    // Stricter than Accepts: a negative "unknown" answer passes there but counts as no here.
    if (avformat_query_codec(m_ctx->oformat, par->codec_id, FF_COMPLIANCE_NORMAL) != 1)
        return false;
    // A format with this flag does not write through pb, so the sink below could not catch its
    // output; the codec query decides alone.
    if (m_ctx->oformat->flags & AVFMT_NOFILE)
        return true;
    // The sink outlives the trial output, which leaves a custom AVIOContext to its owner.
    CustomIoPtr sink = MakeCustomIo(std::make_unique<NullOutput>(), 4096, nullptr, &NullOutput::Seek, &NullOutput::Write);
    if (!sink)
        return false;
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, m_ctx->oformat, nullptr, nullptr) < 0 || !raw)
        return false;
    OutputFormatPtr trial(raw);
    trial->pb = sink.get();
    trial->flags |= AVFMT_FLAG_CUSTOM_IO;
    AVStream* st = avformat_new_stream(trial.get(), nullptr);
    if (!st || avcodec_parameters_copy(st->codecpar, par) < 0)
        return false;
    // A tag from the source's container could make the trial header fail where the real copy would
    // not, as AddCopiedStream clears it too.
    st->codecpar->codec_tag = 0;
    st->time_base = AVRational{1, 90000};
    // No packet or trailer follows: the result of the header is the answer. Options given to
    // SetOption are not part of the trial.
    return avformat_write_header(trial.get(), nullptr) >= 0;
}

// Kept until Open passes the whole set to the header call; a key set after that does not reach the
// muxer.
void CompositionMuxer::SetOption(const std::string& key, const std::string& value)
{
    m_options.Set(key.c_str(), value.c_str());
}

// The encoder must be open already, as its parameters, extradata included, are copied at this
// moment. The returned index is the one Write expects.
int CompositionMuxer::AddStream(const AVCodecContext* encoder)
{
    AVStream* st = avformat_new_stream(m_ctx.get(), nullptr);
    if (!st)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot add a stream");
    const int rc = avcodec_parameters_from_context(st->codecpar, encoder);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot set up a stream: " + AvErrorText(rc));
    // A proposal: writing the header may replace it, which is why Write rescales to the stream's
    // own value.
    st->time_base = encoder->time_base;
    if (encoder->codec_type == AVMEDIA_TYPE_VIDEO) {
        st->avg_frame_rate = encoder->framerate;
        st->sample_aspect_ratio = encoder->sample_aspect_ratio;
    }
    return st->index;
}

int CompositionMuxer::AddCopiedStream(const AVStream* source)
{
    return AddCopiedStream(source, source->codecpar);
}

int CompositionMuxer::AddCopiedStream(const AVStream* source, const AVCodecParameters* par)
{
    AVStream* st = avformat_new_stream(m_ctx.get(), nullptr);
    if (!st)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot add a stream");
    const int rc = avcodec_parameters_copy(st->codecpar, par);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot set up a stream: " + AvErrorText(rc));
    st->codecpar->codec_tag = 0;  // the container picks its own tag
    st->time_base = source->time_base;
    st->avg_frame_rate = source->avg_frame_rate;
    st->r_frame_rate = source->r_frame_rate;
    st->sample_aspect_ratio = source->sample_aspect_ratio;
    st->disposition = source->disposition;
    // The stream's tags come along, with its language if it has one.
    av_dict_copy(&st->metadata, source->metadata, 0);
    return st->index;
}

void CompositionMuxer::CopyTags(const AVFormatContext* source, int soundStream)
{
    static const char* const keys[] = {"title", "artist", "album", "date", "track", "comment"};
    // The default -1 and an index past the last stream both mean no stream tags, so just the
    // file's own are looked at.
    const AVDictionary* streamTags =
        soundStream >= 0 && unsigned(soundStream) < source->nb_streams ? source->streams[soundStream]->metadata : nullptr;
    const bool tagsOnSound = std::string(m_ctx->oformat->name) == "ogg" || std::string(m_ctx->oformat->name) == "oga" ||
                             std::string(m_ctx->oformat->name) == "opus" || std::string(m_ctx->oformat->name) == "spx";
    for (const char* key : keys) {
        const AVDictionaryEntry* tag = av_dict_get(source->metadata, key, nullptr, 0);
        // The fallback works key by key: a file with a title but no artist gives the title, and
        // its sound stream the artist.
        if (!tag && streamTags)
            tag = av_dict_get(streamTags, key, nullptr, 0);
        if (!tag || !tag->value || !*tag->value)
            continue;
        // The first value stays, so tags taken from several sources keep those of the earliest
        // call.
        av_dict_set(&m_ctx->metadata, key, tag->value, AV_DICT_DONT_OVERWRITE);
        if (!tagsOnSound)
            continue;
        for (unsigned i = 0; i < m_ctx->nb_streams; ++i) {
            if (m_ctx->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                av_dict_set(&m_ctx->streams[i]->metadata, key, tag->value, AV_DICT_DONT_OVERWRITE);
        }
    }
}

void CompositionMuxer::CopyChapters(const AVFormatContext* source, int64_t start, const CompositionCutList& cuts)
{
    for (unsigned i = 0; i < source->nb_chapters; ++i) {
        const AVChapter* in = source->chapters[i];
        if (in->time_base.num <= 0 || in->time_base.den <= 0)
            continue;
        // Both ends become microseconds after the output's start: with start 2000000, a chapter
        // from 5 s to 9 s gives 3000000 and 7000000.
        const int64_t from = av_rescale_q(in->start, in->time_base, AV_TIME_BASE_Q) - start;
        const int64_t to = std::max(av_rescale_q(in->end, in->time_base, AV_TIME_BASE_Q) - start, from);
        int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
        // A chapter that ended by the output's start is skipped; one that began earlier is
        // clipped, so -2000000 to 3000000 is mapped as 0 to 3000000.
        if (to <= 0 || !cuts.Map(std::max<int64_t>(from, 0), std::max<int64_t>(to, 1), keptStart, keptEnd, outputStart))
            continue;
        // Allocated with libavutil because the context frees it that way; the zeroed metadata
        // pointer is what av_dict_copy needs to start a new dictionary.
        auto* out = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
        if (!out)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
        out->id = in->id;
        out->time_base = in->time_base;
        out->start = av_rescale_q(outputStart, AV_TIME_BASE_Q, in->time_base);
        out->end = std::max(av_rescale_q(cuts.OutputTime(to), AV_TIME_BASE_Q, in->time_base), out->start);
        // The context owns its chapters: avformat_free_context frees them with their tags.
        auto** list = static_cast<AVChapter**>(
            av_realloc_array(m_ctx->chapters, size_t(m_ctx->nb_chapters) + 1, sizeof(AVChapter*)));
        // The array may have moved even if the tag copy failed, so the new pointer is stored
        // before throwing, or the context would keep a freed one. nb_chapters is still the old
        // count, so the extra slot is not read.
        if (!list || av_dict_copy(&out->metadata, in->metadata, 0) < 0) {
            if (list)
                m_ctx->chapters = list;
            av_dict_free(&out->metadata);
            av_free(out);
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
        }
        m_ctx->chapters = list;
        list[m_ctx->nb_chapters++] = out;
    }
}

void CompositionMuxer::CopyLanguage(int index, const AVStream* source)
{
    if (index < 0 || unsigned(index) >= m_ctx->nb_streams || !source)
        return;
    const AVDictionaryEntry* language = av_dict_get(source->metadata, "language", nullptr, 0);
    // "und" is the code for an undetermined language and tells a player nothing, so it is not
    // copied. A language already set stays.
    if (language && language->value && *language->value && std::string(language->value) != "und")
        av_dict_set(&m_ctx->streams[index]->metadata, "language", language->value, AV_DICT_DONT_OVERWRITE);
}

void CompositionMuxer::Open()
{
    // Formats that manage their own files, such as image2, leave pb null; Write, Finish and
    // BytesWritten test it for that reason.
    if (!(m_ctx->oformat->flags & AVFMT_NOFILE)) {
        Dictionary ioOptions;
        ioOptions.Set("protocol_whitelist", "file");
        const std::string url = MakeFileUrl(m_path);
        const int rc = avio_open2(&m_ctx->pb, url.c_str(), AVIO_FLAG_WRITE, nullptr, ioOptions.Address());
        if (rc < 0)
            throw ConversionError(ConversionError::IsNoSpace(rc) ? Proc::TE_NO_SPACE_ON_VOLUME : Proc::TE_CANNOT_CREATE_OUTPUT,
                                  "Cannot create the output file " + m_path.utf8string() + ": " + AvErrorText(rc));
    }
    // Files a muxer opens itself do not pass through ioOptions above, so the context gets the same
    // restriction.
    m_options.Set("protocol_whitelist", "file");
    const int rc = avformat_write_header(m_ctx.get(), m_options.Address());
    if (rc < 0) {
        const Proc::TranscodingErrors code =
            ConversionError::IsNoSpace(rc) ? Proc::TE_NO_SPACE_ON_VOLUME : Proc::TE_CODEC_NOT_SUPPORTED_BY_FORMAT;
        throw ConversionError(code, "The container refuses the streams: " + AvErrorText(rc));
    }
    // Set last, because av_write_trailer must not run for a header that failed.
    m_open = true;
}

void CompositionMuxer::Write(AVPacket* packet, int streamIndex, AVRational timeBase)
{
    AVStream* st = m_ctx->streams[streamIndex];
    packet->stream_index = streamIndex;
    // A pts of 40000 in 1/1000000 becomes 3600 in 1/90000.
    av_packet_rescale_ts(packet, timeBase, st->time_base);
    // The muxer may hold packets back to order the streams by dts, so a successful return does not
    // mean the bytes were written.
    const int rc = av_interleaved_write_frame(m_ctx.get(), packet);
    ConversionError::ThrowIfWriteFailed(rc, "Cannot write the output");
    // An error of the buffered output can be recorded on pb without showing in rc; checking it
    // here stops the work early instead of at the trailer.
    if (m_ctx->pb && m_ctx->pb->error < 0)
        ConversionError::ThrowIfWriteFailed(m_ctx->pb->error, "Cannot write the output");
}

void CompositionMuxer::Finish()
{
    if (!m_open)
        return;
    // Also writes out the packets still held for interleaving, so a full disk can show up here
    // first.
    const int rc = av_write_trailer(m_ctx.get());
    ConversionError::ThrowIfWriteFailed(rc, "Cannot finish the output");
    if (m_ctx->pb) {
        // avio_flush returns nothing; its failure can be read from pb->error alone.
        avio_flush(m_ctx->pb);
        ConversionError::ThrowIfWriteFailed(m_ctx->pb->error, "Cannot finish the output");
    }
    ConversionError::ThrowIfWriteFailed(CloseOutputFile(m_ctx.get()), "Cannot close the output");
    m_open = false;
}

int64_t CompositionMuxer::BytesWritten() const
{
    // The current write position, counting bytes still in the buffer but not packets waiting to be
    // interleaved.
    return m_ctx->pb ? avio_tell(m_ctx->pb) : 0;
}

} // namespace Media
} // namespace Brenic
