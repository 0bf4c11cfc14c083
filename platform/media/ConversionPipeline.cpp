#include "media/ConversionPipeline.h"
#include "media/Localization.h"

#include "media/CompositionCutList.h"
#include "media/CompositionDecoder.h"
#include "media/CompositionEncoder.h"
#include "media/CompositionMuxer.h"
#include "media/ConversionError.h"
#include "media/ConversionInputProcessor.h"
#include "media/ConversionOutputs.h"
#include "media/ConversionRemuxDecision.h"
#include "media/DvdReader.h"
#include "media/FormatHandles.h"
#include "media/MediaDuration.h"
#include "media/SafeInput.h"
#include "media/TitlePartsInput.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>

namespace Brenic {
namespace Media {

namespace {

using InputPtr = InputFormatPtr;

InputPtr OpenInput(const ioPath& path)
{
    std::string error;
    InputPtr ctx = OpenSafeInput(path, error);
    if (!ctx)
        throw ConversionError(Proc::TE_CANNOT_OPEN_FILE, "Cannot open " + path.utf8string() + ": " + error);
    return ctx;
}

// An input file, or the files of its parts read in order as one.
InputPtr OpenInput(const ConversionInput& input)
{
    if (input.parts.size() < 2)
        return OpenInput(input.path);
    std::string error;
    InputPtr ctx = OpenTitlePartsInput(input.parts, error);
    if (!ctx)
        throw ConversionError(Proc::TE_CANNOT_OPEN_FILE, "Cannot open " + input.path.utf8string() + ": " + error);
    return ctx;
}

// The input's duration: the one the job knows (a DVD title's), else the file's.
int64_t InputDuration(const AVFormatContext* ctx, const ConversionInput& input)
{
    if (input.duration > 0)
        return input.duration;
    return MediaDuration(ctx, input.parts.size() < 2 ? input.path : ioPath());
}

bool IsStream(const AVFormatContext* ctx, int index, AVMediaType type)
{
    return index >= 0 && unsigned(index) < ctx->nb_streams && ctx->streams[index]->codecpar->codec_type == type;
}

bool IsTextSubtitle(AVCodecID id)
{
    const AVCodecDescriptor* desc = avcodec_descriptor_get(id);
    return desc && (desc->props & AV_CODEC_PROP_TEXT_SUB);
}

AVRational ToRational(const Core::Ratio& r)
{
    return AVRational{int(r.num), int(r.den)};
}

// The chosen audio streams of an input that exist and are audio.
std::vector<int> AudioStreams(const AVFormatContext* ctx, const ConversionInput& input)
{
    std::vector<int> out;
    for (int index : input.audioStreams) {
        if (IsStream(ctx, index, AVMEDIA_TYPE_AUDIO))
            out.push_back(index);
    }
    return out;
}

bool IsCover(const AVFormatContext* ctx, int index)
{
    return IsStream(ctx, index, AVMEDIA_TYPE_VIDEO) &&
           (ctx->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) && ctx->streams[index]->attached_pic.size > 0;
}

// Containers that carry cover art beside the sound.
bool HoldsCover(const std::string& container)
{
    static const std::set<std::string> holders{"mp3", "ipod", "mp4", "mov", "flac"};
    return holders.count(container) > 0;
}

// Adds the input's cover art to a sound output whose container holds one; -1 when it does not.
int AddCover(CompositionMuxer& muxer, const std::string& container, const AVFormatContext* ctx, int index)
{
    if (!IsCover(ctx, index) || !HoldsCover(container) || !muxer.Accepts(ctx->streams[index]->codecpar->codec_id))
        return -1;
    return muxer.AddCopiedStream(ctx->streams[index]);
}

// Writes the cover picture into its output stream (after the muxer opened).
void WriteCover(CompositionMuxer& muxer, const AVFormatContext* ctx, int index, int out)
{
    if (out < 0)
        return;
    const AVStream* st = ctx->streams[index];
    PacketPtr holder = MakePacket();
    AVPacket* const packet = holder.get();
    if (av_packet_ref(packet, &st->attached_pic) < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    packet->pts = packet->dts = 0;
    packet->pos = -1;
    muxer.Write(packet, out, st->time_base);
}

// A DVD subtitle stream's header as the VobSub text that containers keep: the size of the frame
// its pictures are drawn on and, when known, its 16 colours (0xRRGGBB).
std::string VobSubHeader(int width, int height, const DvdSubtitleTables* tables)
{
    std::string header = "size: " + std::to_string(width) + "x" + std::to_string(height) + "\n";
    if (tables) {
        header += "palette:";
        char colour[16];
        for (size_t k = 0; k < tables->palette.size(); ++k) {
            std::snprintf(colour, sizeof(colour), "%s %06x", k ? "," : "", unsigned(tables->palette[k] & 0xFFFFFF));
            header += colour;
        }
        header += "\n";
    }
    return header;
}

// Adds the chosen picture subtitles as a copied stream where the container holds them; -1 where
// it does not. A DVD subtitle stream from a program stream has no header: it gets the frame size
// and, read from a DVD's tables, the title's colours and the stream's language.
int AddPictureSubtitles(CompositionMuxer& muxer, const AVFormatContext* ctx, const ConversionInput& in,
                        const AVStream* source)
{
    CodecParametersPtr par(avcodec_parameters_alloc());
    if (!par || avcodec_parameters_copy(par.get(), source->codecpar) < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    DvdSubtitleTables tables;
    const bool fromDvd = ReadSubtitleTables(in.path, tables);
    if (par->codec_id == AV_CODEC_ID_DVD_SUBTITLE && par->extradata_size == 0) {
        int width = par->width, height = par->height;
        const int video = IsStream(ctx, in.videoStream, AVMEDIA_TYPE_VIDEO)
                              ? in.videoStream
                              : av_find_best_stream(const_cast<AVFormatContext*>(ctx), AVMEDIA_TYPE_VIDEO, -1, -1,
                                                    nullptr, 0);
        if ((width <= 0 || height <= 0) && video >= 0) {
            width = ctx->streams[video]->codecpar->width;
            height = ctx->streams[video]->codecpar->height;
        }
        if (width > 0 && height > 0) {
            const std::string header = VobSubHeader(width, height, fromDvd ? &tables : nullptr);
            par->extradata = static_cast<uint8_t*>(av_mallocz(header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!par->extradata)
                throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
            std::copy(header.begin(), header.end(), par->extradata);
            par->extradata_size = int(header.size());
            par->width = width;
            par->height = height;
        }
    }
    if (!muxer.HoldsCopy(par.get()))
        return -1;
    const int out = muxer.AddCopiedStream(source, par.get());
    // A DVD's subpicture streams are numbered from 0x20 in the program stream; the tables name
    // their languages.
    const int number = source->id - 0x20;
    AVStream* st = muxer.Stream(out);
    if (fromDvd && number >= 0 && size_t(number) < tables.languages.size() && !tables.languages[number].empty() &&
        !av_dict_get(st->metadata, "language", nullptr, 0))
        av_dict_set(&st->metadata, "language", Core::ThreeLetterLanguageCode(tables.languages[number]).c_str(), 0);
    return out;
}

} // namespace

ConversionPipeline::ConversionPipeline(ConversionJob job, ProgressHandler onProgress, WarningHandler onWarning)
    : m_job(std::move(job)), m_onProgress(std::move(onProgress)), m_onWarning(std::move(onWarning))
{
}

void ConversionPipeline::Run()
{
    if (m_job.inputs.empty())
        throw ConversionError(Proc::TE_INVALID_PRESET, "The job has no input");
    if (m_job.temporaryOutputPath.empty())
        throw ConversionError(Proc::TE_CANNOT_CREATE_OUTPUT, "The job has no output path");
    for (const ConversionInput& input : m_job.inputs) {
        if (input.path.absolute() == m_job.temporaryOutputPath.absolute() ||
            input.path.absolute() == m_job.outputPath.absolute())
            throw ConversionError(Proc::TE_CANNOT_CREATE_OUTPUT, "The output would overwrite an input");
    }
    if (m_job.mode == ConversionMode::Join && m_job.inputs.size() < 2)
        throw ConversionError(Proc::TE_JOIN_TOO_FEW_FILES, "Joining needs two or more inputs");
    if (m_job.mode == ConversionMode::Remux) {
        std::string reason;
        if (m_job.inputs.size() == 1 && ConversionRemuxDecision::StreamsFit(m_job.inputs[0], m_job.settings, &reason)) {
            RunRemux();
            return;
        }
        if (m_onWarning)
            m_onWarning("The streams cannot be copied (" + reason + "); converting instead");
        m_job.mode = ConversionMode::Transcode;
    }
    RunTranscode();
}

void ConversionPipeline::RunRemux()
{
    const ConversionInput& choice = m_job.inputs[0];
    InputPtr input = OpenInput(choice);
    const OutputSettings& settings = m_job.settings;
    CompositionMuxer muxer(settings.container, m_job.temporaryOutputPath);

    std::vector<int> map(input->nb_streams, -1);
    if (IsStream(input.get(), choice.videoStream, AVMEDIA_TYPE_VIDEO))
        map[choice.videoStream] = muxer.AddCopiedStream(input->streams[choice.videoStream]);
    const std::vector<int> audio = AudioStreams(input.get(), choice);
    const size_t tracks = std::min<size_t>(audio.size(), size_t(std::max(settings.audio.maxTracks, 0)));
    for (size_t i = 0; i < tracks; ++i)
        map[audio[i]] = muxer.AddCopiedStream(input->streams[audio[i]]);
    if (audio.size() > tracks && m_onWarning)
        m_onWarning("Only " + std::to_string(tracks) + " audio tracks fit the output; the others are left out");
    if (settings.subtitles && IsStream(input.get(), choice.subtitleStream, AVMEDIA_TYPE_SUBTITLE))
        map[choice.subtitleStream] = muxer.AddCopiedStream(input->streams[choice.subtitleStream]);
    const int cover = choice.videoStream < 0 ? AddCover(muxer, settings.container, input.get(), choice.coverStream) : -1;
    muxer.Open();
    WriteCover(muxer, input.get(), choice.coverStream, cover);

    // The packets keep their times (the muxer may move them all by one offset to start at 0).
    const int64_t expected = InputDuration(input.get(), choice);
    PacketPtr holder = MakePacket();
    AVPacket* const packet = holder.get();
    for (;;) {
        const int rc = av_read_frame(input.get(), packet);
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
            throw ConversionError(Proc::TE_SOURCE_INPUT_ERROR, "Cannot read the input: " + AvErrorText(rc));
        const int out = packet->stream_index < int(map.size()) ? map[packet->stream_index] : -1;
        if (out < 0) {
            av_packet_unref(packet);
            continue;
        }
        const AVRational tb = input->streams[packet->stream_index]->time_base;
        const int64_t time = packet->dts != AV_NOPTS_VALUE ? av_rescale_q(packet->dts, tb, AV_TIME_BASE_Q) : -1;
        packet->pos = -1;
        muxer.Write(packet, out, tb);
        av_packet_unref(packet);
        if (m_onProgress && time >= 0)
            m_onProgress(time, expected);
    }
    muxer.Finish();
}

void ConversionPipeline::RunTranscode()
{
    const OutputSettings& settings = m_job.settings;
    const bool join = m_job.mode == ConversionMode::Join;
    std::vector<InputPtr> inputs;
    for (const ConversionInput& input : m_job.inputs)
        inputs.push_back(OpenInput(input));
    // A sound file's cover art is the picture of a video output: a still for the whole sound.
    if (!join && settings.video.enabled && !settings.video.encoder.empty()) {
        ConversionInput& in = m_job.inputs[0];
        if (in.videoStream < 0 && IsCover(inputs[0].get(), in.coverStream))
            in.videoStream = in.coverStream;
    }

    // Which outputs there are.
    const bool anyVideo = std::any_of(m_job.inputs.begin(), m_job.inputs.end(), [&](const ConversionInput& in) {
        return in.videoStream >= 0;
    });
    bool anyAudio = false;
    bool allAudio = true;
    bool allVideo = true;
    for (size_t i = 0; i < inputs.size(); ++i) {
        const ConversionInput& in = m_job.inputs[i];
        if (in.videoStream >= 0 && !IsStream(inputs[i].get(), in.videoStream, AVMEDIA_TYPE_VIDEO))
            throw ConversionError(Proc::TE_STREAM_TYPE_NOT_SUPPORTED, "The chosen video stream does not exist");
        const size_t audioCount = AudioStreams(inputs[i].get(), in).size();
        anyAudio = anyAudio || audioCount > 0;
        allAudio = allAudio && audioCount > 0;
        allVideo = allVideo && in.videoStream >= 0;
        if (join && audioCount > 1)
            throw ConversionError(Proc::TE_JOIN_MULTIPLE_AUDIO, "Joined inputs take one audio track each");
    }
    const bool withVideo = settings.video.enabled && !settings.video.encoder.empty() && anyVideo;
    const bool withAudio = settings.audio.enabled && !settings.audio.encoder.empty() && anyAudio &&
                           settings.audio.maxTracks > 0 && !settings.singleImage;
    if (join && withVideo && !allVideo)
        throw ConversionError(Proc::TE_JOIN_VIDEO_MISSING, "Some joined inputs have no video");
    if (join && withAudio && !allAudio)
        throw ConversionError(Proc::TE_JOIN_AUDIO_MISSING, "Some joined inputs have no audio");
    if (!withVideo && !withAudio) {
        if (!settings.video.enabled && settings.audio.enabled && !anyAudio)
            throw ConversionError(Proc::TE_NO_AUDIO_FOR_AUDIO_PRESET, "The input has no audio");
        if (settings.video.enabled && !settings.audio.enabled && anyAudio)
            throw ConversionError(Proc::TE_NO_ELIGIBLE_STREAMS, "The input has no video");
        throw ConversionError(Proc::TE_NO_ELIGIBLE_STREAMS, "Nothing of the input fits the output");
    }

    ConversionOutputs outputs;
    outputs.onWarning = m_onWarning;
    outputs.muxer = std::make_unique<CompositionMuxer>(settings.container, m_job.temporaryOutputPath);
    CompositionMuxer& muxer = *outputs.muxer;
    if (settings.singleImage)
        muxer.SetOption("update", "1");  // image2: exactly this file name, no numbering
    const bool globalHeader = muxer.NeedsGlobalHeader();

    // Video: sized from the first input that has a picture.
    std::unique_ptr<CompositionDecoder> firstVideoDecoder;
    if (withVideo) {
        size_t first = 0;
        while (m_job.inputs[first].videoStream < 0)
            ++first;
        AVFormatContext* ctx = inputs[first].get();
        AVStream* st = ctx->streams[m_job.inputs[first].videoStream];
        const AVCodecParameters* par = st->codecpar;
        const AVCodec* codec = CompositionEncoder::Find(settings.video.encoder, AVMEDIA_TYPE_VIDEO);
        firstVideoDecoder = std::make_unique<CompositionDecoder>(st);  // fails early when no decoder exists
        outputs.pixelFormat =
            CompositionEncoder::ChoosePixelFormat(codec, settings.video.pixelFormat, AVPixelFormat(par->format));
        // Sizes are rounded to even numbers only where the pixel format halves the colour planes.
        VideoOutputSettings sizing = settings.video;
        sizing.evenSize = sizing.evenSize && CompositionGeometry::NeedsEvenSize(outputs.pixelFormat);
        outputs.geometry = CompositionGeometry::Compute(par->width, par->height, par->sample_aspect_ratio.num,
                                                        par->sample_aspect_ratio.den, sizing);
        // A cover picture has no rate of its own (its stream's time base is no frame rate).
        const bool still = IsCover(ctx, m_job.inputs[first].videoStream);
        AVRational sourceRate = still ? AVRational{25, 1} : av_guess_frame_rate(ctx, st, nullptr);
        if (sourceRate.num <= 0 || sourceRate.den <= 0)
            sourceRate = AVRational{25, 1};
        const AVRational wanted = ToRational(settings.video.frameRate);
        const bool forced = wanted.num > 0 && wanted.den > 0;
        const AVRational rate = forced ? wanted : sourceRate;
        outputs.frameRate = forced || join || still ? rate : AVRational{0, 1};
        outputs.fitEveryInput = join;
        outputs.singleImage = settings.singleImage;

        CompositionVideoEncoderParams params;
        params.width = outputs.geometry.width;
        params.height = outputs.geometry.height;
        params.sampleAspect = !outputs.geometry.squarePixels && par->sample_aspect_ratio.num > 0
                                  ? par->sample_aspect_ratio
                                  : AVRational{1, 1};
        params.pixelFormat = outputs.pixelFormat;
        params.frameRate = rate;
        params.timeBase = av_inv_q(rate);
        params.colourSource = firstVideoDecoder->Get();
        params.globalHeader = globalHeader;
        auto encoder = CompositionEncoder::OpenVideo(codec, settings.video, params);
        const int index = muxer.AddStream(encoder->Get());
        outputs.video = std::make_unique<CompositionVideoOutput>(std::move(encoder), muxer, index);
    } else if (anyVideo && m_onWarning && settings.video.enabled) {
        m_onWarning("The output has no video encoder; the picture is left out");
    }
    firstVideoDecoder.reset();

    // Audio: up to the output's track limit (one track when joining).
    std::vector<std::vector<int>> audioOfInput(inputs.size());
    if (withAudio) {
        size_t first = 0;
        while (AudioStreams(inputs[first].get(), m_job.inputs[first]).empty())
            ++first;
        const std::vector<int> firstStreams = AudioStreams(inputs[first].get(), m_job.inputs[first]);
        const size_t tracks =
            join ? 1 : std::min<size_t>(firstStreams.size(), size_t(std::max(settings.audio.maxTracks, 1)));
        if (!join && firstStreams.size() > tracks && m_onWarning)
            m_onWarning("Only " + std::to_string(tracks) + " audio tracks fit the output; the others are left out");
        const AVCodec* codec = CompositionEncoder::Find(settings.audio.encoder, AVMEDIA_TYPE_AUDIO);
        for (size_t t = 0; t < tracks; ++t) {
            const AVCodecParameters* par = inputs[first]->streams[firstStreams[t]]->codecpar;
            CompositionAudioFormat source;
            source.sampleRate = par->sample_rate;
            source.sampleFormat = AVSampleFormat(par->format);
            source.layout = par->ch_layout;
            CompositionAudioFormat format;
            CompositionEncoder::ChooseAudioFormat(codec, settings.audio, source, format);
            auto encoder = CompositionEncoder::OpenAudio(codec, settings.audio, format, globalHeader);
            av_channel_layout_uninit(&format.layout);
            const int index = muxer.AddStream(encoder->Get());
            outputs.audio.push_back(std::make_unique<CompositionAudioOutput>(std::move(encoder), muxer, index));
        }
        for (size_t i = 0; i < inputs.size(); ++i) {
            std::vector<int> streams = AudioStreams(inputs[i].get(), m_job.inputs[i]);
            streams.resize(std::min(streams.size(), tracks));
            audioOfInput[i] = streams;
        }
    }

    // Subtitles of a single input: text ones into the container's kind, picture ones copied.
    std::unique_ptr<CompositionDecoder> subtitleDecoder;
    InputPtr subtitleFile;
    if (!join && !settings.singleImage) {
        const ConversionInput& in = m_job.inputs[0];
        const AVStream* source = nullptr;
        if (!in.externalSubtitles.empty()) {
            subtitleFile = OpenInput(in.externalSubtitles);
            const int index = av_find_best_stream(subtitleFile.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
            if (index < 0)
                throw ConversionError(Proc::TE_CANNOT_OPEN_FILE,
                                      "No subtitles in " + in.externalSubtitles.utf8string());
            source = subtitleFile->streams[index];
        } else if (IsStream(inputs[0].get(), in.subtitleStream, AVMEDIA_TYPE_SUBTITLE)) {
            source = inputs[0]->streams[in.subtitleStream];
        }
        if (source) {
            const bool text = IsTextSubtitle(source->codecpar->codec_id);
            if (!settings.subtitles || settings.subtitleEncoder.empty()) {
                if (m_onWarning)
                    m_onWarning("The output format holds no subtitles; they are left out");
            } else if (!text) {
                // Pictures cannot become text: copied as they are where the container holds them.
                const int copied =
                    in.externalSubtitles.empty() ? AddPictureSubtitles(muxer, inputs[0].get(), in, source) : -1;
                if (copied >= 0) {
                    outputs.subtitleStream = copied;
                    outputs.copySubtitles = true;
                } else if (m_onWarning) {
                    m_onWarning("Picture subtitles cannot become text subtitles; they are left out");
                }
            } else {
                const AVCodec* codec = CompositionEncoder::Find(settings.subtitleEncoder, AVMEDIA_TYPE_SUBTITLE);
                subtitleDecoder = std::make_unique<CompositionDecoder>(source);
                outputs.subtitleEncoder = CompositionEncoder::OpenSubtitle(codec, subtitleDecoder->Get(), globalHeader);
                outputs.subtitleStream = muxer.AddStream(outputs.subtitleEncoder->Get());
            }
        }
    }

    // A sound output keeps the cover art where its container holds one.
    int coverOut = -1;
    if (!join && !outputs.video && m_job.inputs[0].videoStream < 0)
        coverOut = AddCover(muxer, settings.container, inputs[0].get(), m_job.inputs[0].coverStream);

    muxer.Open();
    WriteCover(muxer, inputs[0].get(), m_job.inputs[0].coverStream, coverOut);

    // The expected output duration, after cuts.
    int64_t expected = 0;
    const size_t used = join ? inputs.size() : 1;
    for (size_t i = 0; i < used; ++i)
        expected += CompositionCutList(m_job.inputs[i].keptIntervals)
                        .OutputDuration(InputDuration(inputs[i].get(), m_job.inputs[i]));
    outputs.onProgress = [this, expected](int64_t time) {
        if (m_onProgress)
            m_onProgress(time, expected);
    };

    for (size_t i = 0; i < used; ++i) {
        ConversionInput choice = m_job.inputs[i];
        if (!outputs.video)
            choice.videoStream = -1;
        ConversionInputProcessor processor(inputs[i].get(), choice, audioOfInput[i],
                                           i == 0 ? std::move(subtitleDecoder) : nullptr, outputs, join);
        if (i == 0)
            processor.ReadExternalSubtitles(subtitleFile.get());
        processor.Run();
        if (outputs.singleImage && outputs.imageWritten)
            break;
        if (join) {
            // The next input starts where the longer stream of this one ended; the shorter is
            // filled (sound with silence) so that both stay together.
            outputs.inputOffset = outputs.EndTime();
            for (auto& track : outputs.audio)
                track->PadTo(outputs.inputOffset);
        }
    }
    if (outputs.video)
        outputs.video->Flush();
    for (auto& track : outputs.audio)
        track->Flush();
    outputs.WritePendingSubtitles(INT64_MAX);
    if (outputs.video && outputs.video->PacketCount() == 0)
        throw ConversionError(Proc::TE_SOURCE_INPUT_ERROR, "No picture could be decoded from the input");
    muxer.Finish();
}

} // namespace Media
} // namespace Brenic
