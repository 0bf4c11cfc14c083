#include "media/ConversionPipeline.h"

#include "media/CompositionChainBuilder.h"

#include "media/CompositionCutList.h"
#include "media/CompositionDecoder.h"
#include "media/CompositionEncoder.h"
#include "media/CompositionMuxer.h"
#include "media/ConversionError.h"
#include "media/ConversionInputOpen.h"
#include "media/ConversionInputProcessor.h"
#include "media/ConversionJoinCopy.h"
#include "media/ConversionOutputs.h"
#include "media/ConversionRemuxDecision.h"
#include "media/FormatHandles.h"
#include "media/MediaDuration.h"
#include "media/SafeInput.h"
#include "media/TitlePartsInput.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

namespace Brenic {
namespace Media {

namespace {

using InputPtr = InputFormatPtr;
using Chains = CompositionChainBuilder;

// An input file, or the files of its parts read in order as one, its streams named by id found.
InputPtr OpenInput(ConversionInput& input)
{
    std::string error;
    InputPtr ctx = OpenConversionInput(input, error);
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

bool IsTextSubtitle(AVCodecID id)
{
    const AVCodecDescriptor* desc = avcodec_descriptor_get(id);
    return desc && (desc->props & AV_CODEC_PROP_TEXT_SUB);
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
    if (!Chains::IsCover(ctx, index) || !HoldsCover(container) || !muxer.Accepts(ctx->streams[index]->codecpar->codec_id))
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
    if (m_job.mode == ConversionMode::Remux && m_job.inputs.size() > 1) {
        // A join whose parts fit the output and each other: packets copied part after part.
        std::string reason;
        if (ConversionJoinCopy::PartsFit(m_job.inputs, m_job.settings, &reason)) {
            ConversionJoinCopy::Run(m_job, m_onProgress);
            return;
        }
        if (m_onWarning)
            m_onWarning("The joined files cannot be copied (" + reason + "); converting instead");
        m_job.mode = ConversionMode::Join;
    }
    if (m_job.mode == ConversionMode::Remux) {
        std::string reason;
        const bool fits =
            m_job.inputs.size() == 1 && ConversionRemuxDecision::StreamsFit(m_job.inputs[0], m_job.settings, &reason);
        // A DVD title's clock restarts where its cells were joined: its packets are copied through
        // the conversion's reading of the input, which continues the time line there.
        if (fits && m_job.inputs[0].parts.empty()) {
            RunRemux();
            return;
        }
        // Copy what fits, convert the rest in the same run.
        if (m_job.inputs.size() == 1)
            m_copy = ConversionRemuxDecision::PlanCopy(m_job.inputs[0], m_job.settings);
        // Copying some streams and converting the others is what the mode asks for, no fault: only
        // an input of which nothing can be copied is worth a warning.
        if (!m_copy.Any() && !fits && m_onWarning)
            m_onWarning("The streams cannot be copied (" + reason + "); converting instead");
        m_job.mode = ConversionMode::Transcode;
    }
    const bool stabilised = std::any_of(m_job.inputs.begin(), m_job.inputs.end(), [](const ConversionInput& in) {
        return in.videoStream >= 0 && in.videoEffects.stabilise;
    });
    if (stabilised && m_job.settings.video.enabled && !m_job.settings.video.encoder.empty() && !m_job.settings.singleImage)
        RunStabilised();
    else
        RunTranscode();
}

namespace {

// The files of a stabilisation's passes, removed when the conversion ends however it ends; the
// folder too when no job folder was given (a job run without the runner).
class PassFiles {
public:
    explicit PassFiles(const ioPath& folder)
    {
        if (!folder.empty()) {
            m_folder = folder.native();
            return;
        }
        std::string name = (std::filesystem::temp_directory_path() / "reelsmith-passes-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Cannot create a private temporary folder");
        m_folder = name;
        m_own = true;
    }
    PassFiles(const PassFiles&) = delete;
    PassFiles& operator=(const PassFiles&) = delete;
    ~PassFiles()
    {
        std::error_code ec;
        for (const auto& file : m_files)
            std::filesystem::remove(file, ec);
        if (m_own)
            std::filesystem::remove_all(m_folder, ec);
    }
    std::string Add(const std::string& name)
    {
        m_files.push_back(m_folder / name);
        std::error_code ec;
        std::filesystem::remove(m_files.back(), ec);  // never a file left by someone else
        return m_files.back().string();
    }

private:
    std::filesystem::path m_folder;
    bool m_own = false;
    std::vector<std::filesystem::path> m_files;
};

} // namespace

void ConversionPipeline::RunStabilised()
{
    PassFiles files(m_job.workFolder);
    const ProgressHandler whole = m_onProgress;
    std::vector<size_t> stabilised;
    for (size_t i = 0; i < m_job.inputs.size(); ++i)
        if (m_job.inputs[i].videoStream >= 0 && m_job.inputs[i].videoEffects.stabilise)
            stabilised.push_back(i);

    // Progress runs over both passes: the detection is the first half, the conversion the second.
    for (size_t k = 0; k < stabilised.size(); ++k) {
        ConversionInput& input = m_job.inputs[stabilised[k]];
        const std::string motions = files.Add("motions-" + std::to_string(stabilised[k]) + ".trf");
        ConversionJob detection;
        ConversionInput picture = input;
        picture.audioStreams.clear();
        picture.audioStreamIds.clear();
        picture.subtitleStream = picture.subtitleStreamId = picture.coverStream = -1;
        picture.externalSubtitles = ioPath();
        picture.encodeVideo = true;
        picture.videoEffects = input.videoEffects.DetectionPass(motions);
        detection.inputs = {picture};
        detection.settings.container = "null";
        detection.settings.video.encoder = "rawvideo";
        detection.settings.video.evenSize = false;
        detection.settings.audio.enabled = false;
        detection.outputPath = detection.temporaryOutputPath = ioPath(files.Add("detection"));
        const size_t count = stabilised.size();
        ConversionPipeline pass(
            std::move(detection),
            [&whole, k, count](int64_t time, int64_t expected) {
                if (whole && expected > 0)
                    whole((int64_t(k) * expected + time) / int64_t(count), 2 * expected);
            },
            m_onWarning);
        pass.RunTranscode();
        input.videoEffects.stabilisePass = int(StabilisePass::Transform);
        input.videoEffects.stabiliseFile = motions;
    }
    m_onProgress = [whole](int64_t time, int64_t expected) {
        if (whole)
            whole(expected + time, 2 * expected);
    };
    RunTranscode();
    m_onProgress = whole;
}

void ConversionPipeline::RunRemux()
{
    ConversionInput& choice = m_job.inputs[0];
    InputPtr input = OpenInput(choice);
    const OutputSettings& settings = m_job.settings;
    CompositionMuxer muxer(settings.container, m_job.temporaryOutputPath);

    std::vector<int> map(input->nb_streams, -1);
    if (Chains::IsStream(input.get(), choice.videoStream, AVMEDIA_TYPE_VIDEO))
        map[choice.videoStream] = muxer.AddCopiedStream(input->streams[choice.videoStream]);
    const std::vector<int> audio = Chains::AudioStreams(input.get(), choice);
    const size_t tracks = std::min<size_t>(audio.size(), size_t(std::max(settings.audio.maxTracks, 0)));
    for (size_t i = 0; i < tracks; ++i)
        map[audio[i]] = muxer.AddCopiedStream(input->streams[audio[i]]);
    if (audio.size() > tracks && m_onWarning)
        m_onWarning("Only " + std::to_string(tracks) + " audio tracks fit the output; the others are left out");
    if (settings.subtitles && Chains::IsStream(input.get(), choice.subtitleStream, AVMEDIA_TYPE_SUBTITLE)) {
        // Picture subtitles (a DVD's) keep the header that tells their frame and colours.
        const AVStream* st = input->streams[choice.subtitleStream];
        map[choice.subtitleStream] = IsTextSubtitle(st->codecpar->codec_id)
                                         ? muxer.AddCopiedStream(st)
                                         : Chains::AddCopiedPictureSubtitles(muxer, input.get(), choice, st);
    }
    const int cover = choice.videoStream < 0 ? AddCover(muxer, settings.container, input.get(), choice.coverStream) : -1;
    muxer.CopyTags(input.get(), audio.empty() ? -1 : audio.front());
    muxer.CopyChapters(input.get(), 0, CompositionCutList());  // the packets keep their times
    muxer.Open();
    WriteCover(muxer, input.get(), choice.coverStream, cover);

    // The packets keep their times (the muxer may move them all by one offset to start at 0).
    const int64_t expected = InputDuration(input.get(), choice);
    InputReadEnd readEnd(input.get());
    PacketPtr holder = MakePacket();
    AVPacket* const packet = holder.get();
    for (;;) {
        const int rc = av_read_frame(input.get(), packet);
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0)
            throw ConversionError(Proc::TE_SOURCE_INPUT_ERROR, "Cannot read the input: " + AvErrorText(rc));
        readEnd.Note(input.get(), packet);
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
    if (const std::string cut = readEnd.Shortfall(choice.path); !cut.empty() && m_onWarning)
        m_onWarning(cut);
}

void ConversionPipeline::RunTranscode()
{
    const OutputSettings& settings = m_job.settings;
    const bool join = m_job.mode == ConversionMode::Join;
    std::vector<InputPtr> inputs;
    for (ConversionInput& input : m_job.inputs)
        inputs.push_back(OpenInput(input));
    // A sound file's cover art is the picture of a video output: a still for the whole sound.
    if (!join && settings.video.enabled && !settings.video.encoder.empty()) {
        ConversionInput& in = m_job.inputs[0];
        if (in.videoStream < 0 && Chains::IsCover(inputs[0].get(), in.coverStream))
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
        if (in.videoStream >= 0 && !Chains::IsStream(inputs[i].get(), in.videoStream, AVMEDIA_TYPE_VIDEO))
            throw ConversionError(Proc::TE_STREAM_TYPE_NOT_SUPPORTED, "The chosen video stream does not exist");
        const size_t audioCount = Chains::AudioStreams(inputs[i].get(), in).size();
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

    // Video: sized from the first input that has a picture.
    if (withVideo && m_copy.video && !join) {
        // Copied as it is: its packets keep their times on the output's time line.
        const int source = m_job.inputs[0].videoStream;
        outputs.copiedStreams.emplace_back(source, muxer.AddCopiedStream(inputs[0]->streams[source]));
    } else if (withVideo) {
        size_t first = 0;
        while (m_job.inputs[first].videoStream < 0)
            ++first;
        Chains::AddVideoOutput(outputs, inputs[first].get(), m_job.inputs[first].videoStream, settings, join,
                               m_job.inputs[first].videoEffects);
    } else if (anyVideo && m_onWarning && settings.video.enabled) {
        m_onWarning("The output has no video encoder; the picture is left out");
    }

    std::vector<AVFormatContext*> contexts;
    for (const InputPtr& input : inputs)
        contexts.push_back(input.get());
    std::vector<std::vector<int>> audioOfInput(inputs.size());
    if (withAudio)
        audioOfInput = Chains::AddAudioOutputs(outputs, contexts, m_job.inputs, settings, join,
                                               join ? std::vector<int>() : m_copy.audio);

    // Subtitles of a single input.
    std::unique_ptr<CompositionDecoder> subtitleDecoder;
    CompositionSubtitleSource subtitles;
    if (!join && !settings.singleImage) {
        subtitles = Chains::FindSubtitles(inputs[0].get(), m_job.inputs[0]);
        subtitleDecoder = Chains::AddSubtitleOutput(outputs, inputs[0].get(), m_job.inputs[0], subtitles, settings);
    }

    // A sound output keeps the cover art where its container holds one.
    int coverOut = -1;
    if (!join && !outputs.video && m_job.inputs[0].videoStream < 0)
        coverOut = AddCover(muxer, settings.container, inputs[0].get(), m_job.inputs[0].coverStream);

    // The tags of the (first) input.
    const std::vector<int> firstAudio = Chains::AudioStreams(inputs[0].get(), m_job.inputs[0]);
    muxer.CopyTags(inputs[0].get(), firstAudio.empty() ? -1 : firstAudio.front());
    // A single input's chapters, on its kept time line (which starts at the input's start).
    if (!join && !settings.singleImage) {
        const int64_t start = inputs[0]->start_time != AV_NOPTS_VALUE ? inputs[0]->start_time : 0;
        muxer.CopyChapters(inputs[0].get(), start, CompositionCutList(m_job.inputs[0].keptIntervals));
    }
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
            processor.ReadExternalSubtitles(subtitles.file.get());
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
