#include "media/ConversionInputOpen.h"

#include "core/ioPath.h"
#include "media/DvdReader.h"
#include "media/Localization.h"
#include "media/SafeInput.h"
#include "media/TitlePartsInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <glog/logging.h>

#include <algorithm>
#include <map>
#include <set>

namespace Brenic {
namespace Media {

namespace {

int FindById(const AVFormatContext* ctx, int id)
{
    for (unsigned k = 0; k < ctx->nb_streams; ++k)
        if (ctx->streams[k]->id == id)
            return int(k);
    return -1;
}

// A sound stream the reader made while reading: its facts (rate, channels, sample format) are
// only in its frames. A decoder learns them from the first one.
struct SoundFacts {
    CodecContextPtr decoder;
    bool learnt = false;
};

// Feeds one packet; true once the stream's facts are written into its parameters (or cannot be).
bool Learn(AVStream* st, SoundFacts& facts, const AVPacket* packet)
{
    if (facts.learnt)
        return true;
    if (!facts.decoder) {
        const AVCodec* codec = avcodec_find_decoder(st->codecpar->codec_id);
        AVCodecContext* ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
        facts.decoder.reset(ctx);
        if (!ctx || avcodec_parameters_to_context(ctx, st->codecpar) < 0 || avcodec_open2(ctx, codec, nullptr) < 0) {
            facts.learnt = true;  // nothing to learn it with: the conversion says so when it decodes
            return true;
        }
    }
    if (avcodec_send_packet(facts.decoder.get(), packet) < 0)
        return false;
    FramePtr frame(av_frame_alloc());
    if (!frame || avcodec_receive_frame(facts.decoder.get(), frame.get()) < 0)
        return false;
    const AVCodecID id = st->codecpar->codec_id;
    avcodec_parameters_from_context(st->codecpar, facts.decoder.get());
    st->codecpar->codec_id = id;
    facts.learnt = true;
    return true;
}

// The languages a DVD title's tables give its sound streams, set on the input's streams that
// have none (a program stream names no languages), as the three-letter codes containers keep.
void SetDvdLanguages(AVFormatContext* ctx, const ConversionInput& input)
{
    DvdSubtitleTables tables;
    if (!ReadSubtitleTables(input.path, tables))
        return;
    for (const auto& [id, language] : tables.audioLanguages) {
        const int index = FindById(ctx, id);
        if (index < 0 || language.empty() || av_dict_get(ctx->streams[index]->metadata, "language", nullptr, 0))
            continue;
        av_dict_set(&ctx->streams[index]->metadata, "language", Core::ThreeLetterLanguageCode(language).c_str(), 0);
    }
}

} // namespace

bool ResolveStreamIds(AVFormatContext* ctx, ConversionInput& input, std::string& error, int64_t readAheadBytes)
{
    if (input.audioStreamIds.empty() && input.subtitleStreamId < 0)
        return true;
    std::set<int> missing;
    std::map<int, SoundFacts> sounds;  // by stream index: sound whose facts are still to learn
    for (int id : input.audioStreamIds) {
        const int index = FindById(ctx, id);
        if (index < 0)
            missing.insert(id);
        // Met only where the reader looked for the input's end: known by its codec alone.
        else if (ctx->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
                 (ctx->streams[index]->codecpar->sample_rate <= 0 ||
                  ctx->streams[index]->codecpar->ch_layout.nb_channels <= 0))
            sounds[index];
    }
    if (input.subtitleStreamId >= 0 && FindById(ctx, input.subtitleStreamId) < 0)
        missing.insert(input.subtitleStreamId);
    if (!missing.empty() || !sounds.empty()) {
        // Read on until every stream named is met and its sound's facts are known.
        const unsigned known = ctx->nb_streams;
        PacketPtr packet(av_packet_alloc());
        if (!packet) {
            error = "Out of memory";
            return false;
        }
        auto done = [&] {
            return missing.empty() && std::all_of(sounds.begin(), sounds.end(),
                                                  [](const auto& s) { return s.second.learnt; });
        };
        const int64_t from = ctx->pb ? avio_tell(ctx->pb) : 0;
        auto far = [&] { return readAheadBytes >= 0 && ctx->pb && avio_tell(ctx->pb) - from > readAheadBytes; };
        while (!done() && !far() && av_read_frame(ctx, packet.get()) >= 0) {
            const int index = packet->stream_index;
            AVStream* st = ctx->streams[index];
            if (unsigned(index) >= known && missing.erase(st->id) && st->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
                sounds[index];
            if (auto it = sounds.find(index); it != sounds.end())
                Learn(st, it->second, packet.get());
            av_packet_unref(packet.get());
        }
        for (int id : missing)
            LOG(WARNING) << "No stream of id " << id << " was met " << (far() ? "soon enough" : "in the input")
                         << "; it is left out";
        // Back to the start: the conversion reads the input whole.
        const int rc = avformat_seek_file(ctx, -1, INT64_MIN, 0, INT64_MAX, AVSEEK_FLAG_BYTE);
        if (rc < 0) {
            error = "Cannot read the input again from its start: " + AvErrorText(rc);
            return false;
        }
    }
    input.audioStreams.clear();
    for (int id : input.audioStreamIds) {
        const int index = FindById(ctx, id);
        if (index >= 0 && ctx->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            input.audioStreams.push_back(index);
    }
    if (input.subtitleStreamId >= 0) {
        const int index = FindById(ctx, input.subtitleStreamId);
        input.subtitleStream =
            index >= 0 && ctx->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE ? index : -1;
    }
    SetDvdLanguages(ctx, input);
    return true;
}

InputFormatPtr OpenConversionInput(ConversionInput& input, std::string& error, int64_t readAheadBytes)
{
    InputFormatPtr ctx = input.parts.size() < 2 ? OpenSafeInput(input.path, error)
                                                : OpenTitlePartsInput(input.parts, error);
    if (!ctx)
        return ctx;
    if (!ResolveStreamIds(ctx.get(), input, error, readAheadBytes))
        return InputFormatPtr();
    return ctx;
}

} // namespace Media
} // namespace Brenic
