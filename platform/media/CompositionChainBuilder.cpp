/*
 * Plans the output picture of a conversion and adds its video, audio and subtitle ends to the
 * muxer. PlanVideo reduces a stream to a plain picture description and PlanPicture settles codec,
 * pixel format, geometry and rates from it; AddVideoOutput opens the encoder with that plan, and
 * VideoTarget later fits each decoded picture to the same plan. The Add functions share the
 * ConversionOutputs passed in: they need its muxer to be set, and record there the encoders and
 * stream numbers they create. Subtitles take two steps, FindSubtitles to pick the source and
 * AddSubtitleOutput to convert or copy it.
 */
#include "media/CompositionChainBuilder.h"

#include "media/CompositionEncoder.h"
#include "media/ConversionError.h"
#include "media/DvdReader.h"
#include "media/Localization.h"
#include "media/SafeInput.h"

#include <algorithm>
#include <cstdio>

namespace Brenic {
namespace Media {

namespace {

// A codec without a descriptor counts as pictures, so its subtitles are copied or left out, never
// converted.
bool IsTextSubtitle(AVCodecID id)
{
    const AVCodecDescriptor* desc = avcodec_descriptor_get(id);
    return desc && (desc->props & AV_CODEC_PROP_TEXT_SUB);
}

AVRational ToRational(const Core::Ratio& r)
{
    return AVRational{int(r.num), int(r.den)};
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
            // The mask keeps each colour to six digits, so a piece takes at most 8 characters and
            // its end mark. The comma stands before every colour but the first: "palette: 000000,
            // ffffff".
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
    // The header and size are filled in on a copy, so the input stream's own parameters stay as
    // they were read.
    CodecParametersPtr par(avcodec_parameters_alloc());
    if (!par || avcodec_parameters_copy(par.get(), source->codecpar) < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    DvdSubtitleTables tables;
    const bool fromDvd = ReadSubtitleTables(in.path, tables);
    // A header that the stream already carries is kept; one is made up for DVD subtitles without
    // any.
    if (par->codec_id == AV_CODEC_ID_DVD_SUBTITLE && par->extradata_size == 0) {
        int width = par->width, height = par->height;
        // The frame size comes from the chosen video stream or, failing that, the best one in the
        // input. With no video at all the index is negative and the subtitles' own size has to do.
        const int video = CompositionChainBuilder::IsStream(ctx, in.videoStream, AVMEDIA_TYPE_VIDEO)
                              ? in.videoStream
                              : av_find_best_stream(const_cast<AVFormatContext*>(ctx), AVMEDIA_TYPE_VIDEO, -1, -1,
                                                    nullptr, 0);
        if ((width <= 0 || height <= 0) && video >= 0) {
            width = ctx->streams[video]->codecpar->width;
            height = ctx->streams[video]->codecpar->height;
        }
        if (width > 0 && height > 0) {
            const std::string header = VobSubHeader(width, height, fromDvd ? &tables : nullptr);
            // FFmpeg wants zeroed padding behind the extradata, which extradata_size does not
            // count. The memory comes from its own allocator because the parameters free it with
            // theirs.
            par->extradata = static_cast<uint8_t*>(av_mallocz(header.size() + AV_INPUT_BUFFER_PADDING_SIZE));
            if (!par->extradata)
                throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
            std::copy(header.begin(), header.end(), par->extradata);
            par->extradata_size = int(header.size());
            par->width = width;
            par->height = height;
        }
    }
    // Asked once the header and size are in place, so the muxer judges the parameters it would
    // really get. Returning here adds no stream to the output.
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
    // A VobSub index names its language with two letters; containers store three.
    const AVDictionaryEntry* language = av_dict_get(st->metadata, "language", nullptr, 0);
    // Runs after the step above, so it looks at whatever language the stream has by now. A value
    // of another length than two is left alone.
    if (language && std::string(language->value).size() == 2)
        av_dict_set(&st->metadata, "language", Core::ThreeLetterLanguageCode(language->value).c_str(), 0);
    return out;
}

} // namespace

int CompositionChainBuilder::AddCopiedPictureSubtitles(CompositionMuxer& muxer, const AVFormatContext* input,
                                                       const ConversionInput& choice, const AVStream* source)
{
    return AddPictureSubtitles(muxer, input, choice, source);
}

bool CompositionChainBuilder::IsStream(const AVFormatContext* ctx, int index, AVMediaType type)
{
    // The range tests come first and guard the array access, so an index of -1 for "none chosen"
    // is simply false.
    return index >= 0 && unsigned(index) < ctx->nb_streams && ctx->streams[index]->codecpar->codec_type == type;
}

bool CompositionChainBuilder::IsCover(const AVFormatContext* ctx, int index)
{
    return IsStream(ctx, index, AVMEDIA_TYPE_VIDEO) &&
           (ctx->streams[index]->disposition & AV_DISPOSITION_ATTACHED_PIC) && ctx->streams[index]->attached_pic.size > 0;
}

// Keeps the order of the choice, which becomes the order of the output tracks: a choice of 3, 1
// and 9 in an input whose streams 1 and 3 are audio gives 3, 1.
std::vector<int> CompositionChainBuilder::AudioStreams(const AVFormatContext* ctx, const ConversionInput& input)
{
    std::vector<int> out;
    for (int index : input.audioStreams) {
        if (IsStream(ctx, index, AVMEDIA_TYPE_AUDIO))
            out.push_back(index);
    }
    return out;
}

CompositionVideoPlan CompositionChainBuilder::PlanVideo(AVFormatContext* ctx, int streamIndex,
                                                        const OutputSettings& settings, bool join,
                                                        const CompositionVideoEffects& effects)
{
    AVStream* st = ctx->streams[streamIndex];
    const AVCodecParameters* par = st->codecpar;
    // A cover picture has no rate of its own (its stream's time base is no frame rate).
    const bool still = IsCover(ctx, streamIndex);
    // The guess may be 0/1 when the rate is unknown; PlanPicture replaces that with 25.
    const AVRational sourceRate = still ? AVRational{25, 1} : av_guess_frame_rate(ctx, st, nullptr);
    // Pixel format and rate stay the stream's, while size and pixel aspect are replaced below. The
    // geometry is thus worked out from the turned picture: 1920x1080 after a quarter turn is
    // planned as 1080x1920.
    CompositionVideoPicture picture{par->width, par->height, par->sample_aspect_ratio, AVPixelFormat(par->format),
                                    sourceRate, still};
    // The picture as the item's effects (a crop, a quarter turn) leave it.
    effects.OutputSize(par->width, par->height, par->sample_aspect_ratio, picture.width, picture.height,
                       picture.sampleAspect);
    return PlanPicture(picture, settings, join);
}

CompositionVideoPlan CompositionChainBuilder::PlanPicture(const CompositionVideoPicture& picture,
                                                          const OutputSettings& settings, bool join)
{
    CompositionVideoPlan plan;
    plan.codec = CompositionEncoder::Find(settings.video.encoder, AVMEDIA_TYPE_VIDEO);
    // Chosen before the geometry, because the pixel format decides whether sizes must be even.
    plan.pixelFormat = CompositionEncoder::ChoosePixelFormat(plan.codec, settings.video.pixelFormat, picture.pixelFormat);
    // Sizes are rounded to even numbers only where the pixel format halves the colour planes.
    VideoOutputSettings sizing = settings.video;
    // Can switch the rounding off but not on: a setting that does not ask for even sizes stays
    // that way.
    sizing.evenSize = sizing.evenSize && CompositionGeometry::NeedsEvenSize(plan.pixelFormat);
    const AVRational sar = picture.sampleAspect;
    plan.geometry = CompositionGeometry::Compute(picture.width, picture.height, sar.num, sar.den, sizing);
    AVRational sourceRate = picture.frameRate;
    if (sourceRate.num <= 0 || sourceRate.den <= 0)
        sourceRate = AVRational{25, 1};
    const AVRational wanted = ToRational(settings.video.frameRate);
    const bool forced = wanted.num > 0 && wanted.den > 0;
    // The encoder needs a real rate, since its time base is the inverse; the plan's frameRate may
    // stay 0/1, meaning none is imposed. A lone 30/1 source without a forced rate gets encoderRate
    // 30/1 and frameRate 0/1. Joined, both are 30/1, as the inputs share one time line; a still
    // picture gets a rate too, having none of its own.
    plan.encoderRate = forced ? wanted : sourceRate;
    plan.frameRate = forced || join || picture.still ? plan.encoderRate : AVRational{0, 1};
    plan.fitEveryInput = join;
    // The source's pixel aspect is passed on where the geometry keeps it, 16:15 for instance.
    // Square output pixels, or an unknown source aspect, give 1:1.
    plan.sampleAspect = !plan.geometry.squarePixels && sar.num > 0 ? sar : AVRational{1, 1};
    return plan;
}

CompositionVideoTarget CompositionChainBuilder::VideoTarget(const CompositionVideoPlan& plan,
                                                            const AVCodecParameters* par, int width, int height,
                                                            AVRational sar)
{
    CompositionVideoTarget target;
    target.pixelFormat = plan.pixelFormat;
    target.frameRate = plan.frameRate;
    const CompositionGeometry& frameGeometry = plan.geometry;
    if (plan.fitEveryInput) {
        // When joining, every input is fitted into the one frame that was planned from the first,
        // so the encoder sees a single size throughout.
        target.geometry = CompositionGeometry::FitInto(width, height, sar.num, sar.den, frameGeometry.width,
                                                       frameGeometry.height,
                                                       CompositionGeometry::NeedsEvenSize(plan.pixelFormat));
        if (width == frameGeometry.width && height == frameGeometry.height) {
            // Already the frame's size: no scaling, whatever its pixel aspect.
            target.geometry.contentWidth = width;
            target.geometry.contentHeight = height;
        }
    } else if (width == par->width && height == par->height) {
        target.geometry = frameGeometry;
    } else {
        // The picture changed size inside the stream: fit it into the frame the encoder has.
        target.geometry = CompositionGeometry::FitInto(width, height, sar.num, sar.den, frameGeometry.width,
                                                       frameGeometry.height,
                                                       CompositionGeometry::NeedsEvenSize(plan.pixelFormat));
    }
    return target;
}

// The returned stream points into the input or into the opened subtitle file, so the result, which
// owns that file, has to be kept as long as the stream is used. An external file that fails
// throws, whereas an embedded index that names no subtitle stream just gives a null stream.
CompositionSubtitleSource CompositionChainBuilder::FindSubtitles(AVFormatContext* input, const ConversionInput& in)
{
    CompositionSubtitleSource source;
    if (!in.externalSubtitles.empty()) {
        std::string error;
        source.file = OpenSafeInput(in.externalSubtitles, error);
        if (!source.file)
            throw ConversionError(Proc::TE_CANNOT_OPEN_FILE,
                                  "Cannot open " + in.externalSubtitles.utf8string() + ": " + error);
        const int index = av_find_best_stream(source.file.get(), AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
        if (index < 0)
            throw ConversionError(Proc::TE_CANNOT_OPEN_FILE, "No subtitles in " + in.externalSubtitles.utf8string());
        source.stream = source.file->streams[index];
    } else if (IsStream(input, in.subtitleStream, AVMEDIA_TYPE_SUBTITLE)) {
        source.stream = input->streams[in.subtitleStream];
    }
    // Stays false without a stream, so callers test the stream before this flag.
    source.text = source.stream && IsTextSubtitle(source.stream->codecpar->codec_id);
    return source;
}

void CompositionChainBuilder::AddVideoOutput(ConversionOutputs& outputs, AVFormatContext* ctx, int streamIndex,
                                             const OutputSettings& settings, bool join,
                                             const CompositionVideoEffects& effects)
{
    CompositionMuxer& muxer = *outputs.muxer;
    const CompositionVideoPlan plan = PlanVideo(ctx, streamIndex, settings, join, effects);
    // Also the source of the colour properties below, so it has to live until the encoder has been
    // opened.
    CompositionDecoder decoder(ctx->streams[streamIndex]);  // fails early when no decoder exists
    outputs.videoPlan = plan;
    outputs.singleImage = settings.singleImage;

    CompositionVideoEncoderParams params;
    params.width = plan.geometry.width;
    params.height = plan.geometry.height;
    params.sampleAspect = plan.sampleAspect;
    params.pixelFormat = plan.pixelFormat;
    params.frameRate = plan.encoderRate;
    // One tick is one frame: 25/1 gives a time base of 1/25.
    params.timeBase = av_inv_q(plan.encoderRate);
    params.colourSource = decoder.Get();
    // Asked before the encoder is opened, as the global header flag has no effect on an open one.
    params.globalHeader = muxer.NeedsGlobalHeader();
    auto encoder = CompositionEncoder::OpenVideo(plan.codec, settings.video, params);
    const int index = muxer.AddStream(encoder->Get());
    muxer.CopyLanguage(index, ctx->streams[streamIndex]);
    outputs.video = std::make_unique<CompositionVideoOutput>(std::move(encoder), muxer, index);
}

// Inputs and choices run in parallel, one choice per input. At least one input must have a chosen
// audio stream, since the search for the first one has no other end.
std::vector<std::vector<int>> CompositionChainBuilder::AddAudioOutputs(ConversionOutputs& outputs,
                                                                       const std::vector<AVFormatContext*>& inputs,
                                                                       const std::vector<ConversionInput>& choices,
                                                                       const OutputSettings& settings, bool join,
                                                                       const std::vector<int>& copied)
{
    CompositionMuxer& muxer = *outputs.muxer;
    std::vector<std::vector<int>> audioOfInput(inputs.size());
    size_t first = 0;
    while (AudioStreams(inputs[first], choices[first]).empty())
        ++first;
    const std::vector<int> firstStreams = AudioStreams(inputs[first], choices[first]);
    // Four chosen streams with a limit of 2 give two tracks; a limit of 0 or less counts as 1.
    // Copied tracks count towards the limit as well.
    const size_t tracks =
        join ? 1 : std::min<size_t>(firstStreams.size(), size_t(std::max(settings.audio.maxTracks, 1)));
    if (!join && firstStreams.size() > tracks && outputs.onWarning)
        outputs.onWarning("Only " + std::to_string(tracks) + " audio tracks fit the output; the others are left out");
    const AVCodec* codec = CompositionEncoder::Find(settings.audio.encoder, AVMEDIA_TYPE_AUDIO);
    std::vector<int> encoded;  // the first input's streams that are encoded, in track order
    for (size_t t = 0; t < tracks; ++t) {
        // Copied and encoded tracks are added in one pass, so the output keeps the order of the
        // choice.
        if (std::find(copied.begin(), copied.end(), firstStreams[t]) != copied.end()) {
            outputs.copiedStreams.emplace_back(firstStreams[t],
                                               muxer.AddCopiedStream(inputs[first]->streams[firstStreams[t]]));
            continue;
        }
        // Grows in step with the encoded outputs below: with streams 1, 2, 3 and 2 copied it ends
        // as 1, 3, and the second output added here takes stream 3.
        encoded.push_back(firstStreams[t]);
        const AVCodecParameters* par = inputs[first]->streams[firstStreams[t]]->codecpar;
        CompositionAudioFormat source;
        source.sampleRate = par->sample_rate;
        source.sampleFormat = AVSampleFormat(par->format);
        // A plain struct copy that borrows from the stream's parameters, so this layout is not
        // released here. The one in format is, once the encoder has been opened with it.
        source.layout = par->ch_layout;
        CompositionAudioFormat format;
        CompositionEncoder::ChooseAudioFormat(codec, settings.audio, source, format);
        auto encoder = CompositionEncoder::OpenAudio(codec, settings.audio, format, muxer.NeedsGlobalHeader());
        av_channel_layout_uninit(&format.layout);
        const int index = muxer.AddStream(encoder->Get());
        muxer.CopyLanguage(index, inputs[first]->streams[firstStreams[t]]);
        // The output keeps a reference to the muxer, which therefore has to outlive it.
        outputs.audio.push_back(std::make_unique<CompositionAudioOutput>(std::move(encoder), muxer, index));
    }
    for (size_t i = 0; i < inputs.size(); ++i) {
        std::vector<int> streams = AudioStreams(inputs[i], choices[i]);
        // Cuts the list and never lengthens it: resizing up would add zeros, which read as stream
        // 0. An input with fewer streams, or none, keeps its shorter list.
        streams.resize(std::min(streams.size(), tracks));
        // Positions in the list stand for encoded tracks. With copied streams the cut list would
        // still name those, so the streams gathered above are used: 1, 3 and not 1, 2, 3.
        audioOfInput[i] = copied.empty() ? streams : encoded;
    }
    return audioOfInput;
}

// A decoder comes back when text is to be converted. Null covers the rest, and copySubtitles tells
// copied pictures from no subtitles at all.
std::unique_ptr<CompositionDecoder> CompositionChainBuilder::AddSubtitleOutput(
    ConversionOutputs& outputs, AVFormatContext* input, const ConversionInput& in,
    const CompositionSubtitleSource& source, const OutputSettings& settings)
{
    if (!source.stream)
        return nullptr;
    CompositionMuxer& muxer = *outputs.muxer;
    if (!settings.subtitles || settings.subtitleEncoder.empty()) {
        if (outputs.onWarning)
            outputs.onWarning("The output format holds no subtitles; they are left out");
    } else if (!source.text) {
        // Pictures cannot become text: copied as they are where the container holds them.
        // A subtitle file of pictures (a VobSub .idx with its .sub) carries its own header.
        const int copied =
            AddPictureSubtitles(muxer, source.file ? source.file.get() : input, in, source.stream);
        if (copied >= 0) {
            outputs.subtitleStream = copied;
            outputs.copySubtitles = true;
        } else if (outputs.onWarning) {
            outputs.onWarning("Picture subtitles cannot become text subtitles; they are left out");
        }
    } else {
        const AVCodec* codec = CompositionEncoder::Find(settings.subtitleEncoder, AVMEDIA_TYPE_SUBTITLE);
        // Comes before the encoder, which is opened from the decoder's context. The caller takes
        // the decoder over and feeds it the subtitle packets.
        auto decoder = std::make_unique<CompositionDecoder>(source.stream);
        outputs.subtitleEncoder = CompositionEncoder::OpenSubtitle(codec, decoder->Get(), muxer.NeedsGlobalHeader());
        outputs.subtitleStream = muxer.AddStream(outputs.subtitleEncoder->Get());
        muxer.CopyLanguage(outputs.subtitleStream, source.stream);
        return decoder;
    }
    return nullptr;
}

} // namespace Media
} // namespace Brenic
