#include "media/ConversionJoinCopy.h"

#include "media/CompositionMuxer.h"
#include "media/ConversionError.h"
#include "media/ConversionRemuxDecision.h"
#include "media/FormatHandles.h"
#include "media/MediaDuration.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <climits>
#include <cstring>
#include <deque>

namespace Brenic {
namespace Media {

namespace {

// How many packets of a part are read ahead at most to find each copied stream's first time.
const size_t kReadAheadLimit = 4096;

bool Fail(std::string* reason, const std::string& text)
{
    if (reason)
        *reason = text;
    return false;
}

// The streams of an input that the output takes, in output order: the picture, then the sound
// tracks the output holds.
std::vector<int> CopiedStreams(const AVFormatContext* ctx, const ConversionInput& choice, const OutputSettings& settings)
{
    std::vector<int> streams;
    auto is = [&](int index, AVMediaType type) {
        return index >= 0 && unsigned(index) < ctx->nb_streams && ctx->streams[index]->codecpar->codec_type == type;
    };
    if (settings.video.enabled && is(choice.videoStream, AVMEDIA_TYPE_VIDEO))
        streams.push_back(choice.videoStream);
    if (settings.audio.enabled) {
        size_t tracks = 0;
        for (int index : choice.audioStreams)
            if (is(index, AVMEDIA_TYPE_AUDIO) && tracks < size_t(std::max(settings.audio.maxTracks, 0))) {
                streams.push_back(index);
                ++tracks;
            }
    }
    return streams;
}

// Whether packets of b may follow packets of a in one output stream: the same codec with the same
// header, picture and sound.
bool SameStream(const AVCodecParameters* a, const AVCodecParameters* b, std::string* reason)
{
    if (a->codec_type != b->codec_type || a->codec_id != b->codec_id)
        return Fail(reason, "the parts have other codecs");
    if (a->extradata_size != b->extradata_size ||
        (a->extradata_size > 0 && std::memcmp(a->extradata, b->extradata, size_t(a->extradata_size)) != 0))
        return Fail(reason, "the parts' codec headers differ");
    if (a->codec_type == AVMEDIA_TYPE_VIDEO &&
        (a->width != b->width || a->height != b->height || a->format != b->format ||
         av_cmp_q(a->sample_aspect_ratio, b->sample_aspect_ratio) != 0))
        return Fail(reason, "the parts' pictures differ");
    if (a->codec_type == AVMEDIA_TYPE_AUDIO &&
        (a->sample_rate != b->sample_rate || av_channel_layout_compare(&a->ch_layout, &b->ch_layout) != 0 ||
         a->format != b->format))
        return Fail(reason, "the parts' sound differs");
    return true;
}

int64_t PartDuration(const AVFormatContext* ctx, const ConversionInput& choice)
{
    return choice.duration > 0 ? choice.duration : MediaDuration(ctx, choice.path);
}

} // namespace

bool ConversionJoinCopy::PartsFit(const std::vector<AVFormatContext*>& inputs,
                                  const std::vector<ConversionInput>& choices, const OutputSettings& settings,
                                  std::string* reason)
{
    if (inputs.size() < 2 || inputs.size() != choices.size())
        return Fail(reason, "a join needs two or more inputs");
    std::vector<int> first;
    for (size_t i = 0; i < inputs.size(); ++i) {
        // A DVD title (read from its title set's files) restarts its clock between its cells,
        // which only the conversion's reading continues; it is joined by converting.
        if (!choices[i].parts.empty())
            return Fail(reason, "a part is a DVD title");
        if (!ConversionRemuxDecision::StreamsFit(inputs[i], choices[i], settings, reason))
            return false;
        const std::vector<int> streams = CopiedStreams(inputs[i], choices[i], settings);
        if (i == 0) {
            first = streams;
            continue;
        }
        if (streams.size() != first.size())
            return Fail(reason, "the parts have other streams");
        for (size_t k = 0; k < streams.size(); ++k)
            if (!SameStream(inputs[0]->streams[first[k]]->codecpar, inputs[i]->streams[streams[k]]->codecpar, reason))
                return false;
    }
    if (first.empty())
        return Fail(reason, "nothing to copy");
    return true;
}

bool ConversionJoinCopy::PartsFit(const std::vector<ConversionInput>& choices, const OutputSettings& settings,
                                  std::string* reason)
{
    std::vector<InputFormatPtr> open;
    std::vector<AVFormatContext*> inputs;
    for (const ConversionInput& choice : choices) {
        std::string error;
        open.push_back(OpenSafeInput(choice.path, error));
        if (!open.back())
            return Fail(reason, "cannot open the input: " + error);
        inputs.push_back(open.back().get());
    }
    return PartsFit(inputs, choices, settings, reason);
}

void ConversionJoinCopy::Run(const ConversionJob& job, const std::function<void(int64_t, int64_t)>& onProgress)
{
    std::vector<InputFormatPtr> inputs;
    int64_t expected = 0;
    for (const ConversionInput& choice : job.inputs) {
        std::string error;
        inputs.push_back(OpenSafeInput(choice.path, error));
        if (!inputs.back())
            throw ConversionError(Proc::TE_CANNOT_OPEN_FILE, "Cannot open " + choice.path.utf8string() + ": " + error);
        expected += std::max<int64_t>(PartDuration(inputs.back().get(), choice), 0);
    }

    CompositionMuxer muxer(job.settings.container, job.temporaryOutputPath);
    const std::vector<int> firstStreams = CopiedStreams(inputs[0].get(), job.inputs[0], job.settings);
    std::vector<int> outputOf;  // per copied stream of a part, in order: the output stream
    for (int index : firstStreams)
        outputOf.push_back(muxer.AddCopiedStream(inputs[0]->streams[index]));
    muxer.Open();

    // Where each output stream's packets end so far, in microseconds (INT64_MIN before any).
    std::vector<int64_t> streamEnd(firstStreams.size(), INT64_MIN);
    int64_t offset = 0;  // where the next part starts on the output's time line, in microseconds
    for (size_t i = 0; i < inputs.size(); ++i) {
        AVFormatContext* ctx = inputs[i].get();
        const std::vector<int> streams = CopiedStreams(ctx, job.inputs[i], job.settings);
        std::vector<int> slot(ctx->nb_streams, -1);  // input stream -> position among the copied ones
        for (size_t k = 0; k < streams.size(); ++k)
            slot[streams[k]] = int(k);

        // The part's first packets, read ahead until every copied stream has shown its first time:
        // a stream may begin before the part's start time (sound encoder priming, reordered
        // pictures), and its packets must still follow the previous part's in that stream.
        std::deque<PacketPtr> ahead;
        std::vector<int64_t> first(streams.size(), INT64_MAX);
        size_t seen = 0;
        bool ended = false;
        auto readOne = [&](PacketPtr& into) {
            for (;;) {
                into = MakePacket();
                const int rc = av_read_frame(ctx, into.get());
                if (rc == AVERROR_EOF)
                    return false;
                if (rc < 0)
                    throw ConversionError(Proc::TE_SOURCE_INPUT_ERROR, "Cannot read the input: " + AvErrorText(rc));
                if (into->stream_index < int(slot.size()) && slot[into->stream_index] >= 0)
                    return true;
            }
        };
        while (seen < streams.size() && ahead.size() < kReadAheadLimit) {
            PacketPtr p;
            if (!readOne(p)) {
                ended = true;
                break;
            }
            const int k = slot[p->stream_index];
            const int64_t ts = p->dts != AV_NOPTS_VALUE ? p->dts : p->pts;
            if (ts != AV_NOPTS_VALUE && first[size_t(k)] == INT64_MAX) {
                first[size_t(k)] = av_rescale_q(ts, ctx->streams[p->stream_index]->time_base, AV_TIME_BASE_Q);
                ++seen;
            }
            ahead.push_back(std::move(p));
        }
        // The part starts where the previous parts end, or later where one of its streams would
        // otherwise begin before that stream's previous packets end.
        const int64_t start = ctx->start_time != AV_NOPTS_VALUE ? ctx->start_time : 0;
        int64_t shiftUs = offset - start;
        for (size_t k = 0; k < streams.size(); ++k)
            if (streamEnd[k] != INT64_MIN && first[k] != INT64_MAX)
                shiftUs = std::max(shiftUs, streamEnd[k] - first[k] + 1);

        int64_t end = offset;
        for (;;) {
            PacketPtr p;
            if (!ahead.empty()) {
                p = std::move(ahead.front());
                ahead.pop_front();
            } else if (ended || !readOne(p)) {
                break;
            }
            AVPacket* const packet = p.get();
            const size_t k = size_t(slot[packet->stream_index]);
            const AVRational tb = ctx->streams[packet->stream_index]->time_base;
            const int64_t shift = av_rescale_q_rnd(shiftUs, AV_TIME_BASE_Q, tb,
                                                   AVRounding(AV_ROUND_UP | AV_ROUND_PASS_MINMAX));
            if (packet->pts != AV_NOPTS_VALUE)
                packet->pts += shift;
            if (packet->dts != AV_NOPTS_VALUE)
                packet->dts += shift;
            const int64_t length = std::max<int64_t>(packet->duration, 0);
            int64_t time = -1;
            if (packet->pts != AV_NOPTS_VALUE) {
                time = av_rescale_q(packet->pts, tb, AV_TIME_BASE_Q);
                end = std::max(end, av_rescale_q(packet->pts + length, tb, AV_TIME_BASE_Q));
            }
            const int64_t decodeTime = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (decodeTime != AV_NOPTS_VALUE)
                streamEnd[k] = std::max(streamEnd[k], av_rescale_q(decodeTime + std::max<int64_t>(length, 1), tb,
                                                                   AV_TIME_BASE_Q));
            packet->pos = -1;
            muxer.Write(packet, outputOf[k], tb);
            if (onProgress && time >= 0)
                onProgress(time, expected);
        }
        offset = end;
    }
    muxer.Finish();
}

} // namespace Media
} // namespace Brenic
