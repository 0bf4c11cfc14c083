#include "media/ConversionInputProcessor.h"

#include "media/CompositionChainBuilder.h"

#include "media/ConversionError.h"
#include "media/MediaDuration.h"
#include "media/FormatHandles.h"
#include "media/SafeInput.h"

extern "C" {
#include <libavutil/mathematics.h>
}

#include <algorithm>

namespace Brenic {
namespace Media {

namespace {

const int kRoleNone = -1;
const int kRoleVideo = -2;
const int kRoleSubtitles = -3;
const int kRoleCopied = -4;

// A clock that moves back by more than this, or forward by more than the other, restarted.
const int64_t kClockJumpBack = 1000000;
const int64_t kClockJumpForward = 10000000;

// Past the last kept interval by this much, no reordered frame of it can follow.
const int64_t kCutReadMargin = 2000000;

} // namespace

ConversionInputProcessor::ConversionInputProcessor(AVFormatContext* input, const ConversionInput& choice,
                                                   std::vector<int> audioStreams,
                                                   std::unique_ptr<CompositionDecoder> subtitleDecoder,
                                                   ConversionOutputs& outputs, bool joinedPart)
    : m_input(input), m_choice(choice), m_out(outputs), m_cuts(choice.keptIntervals),
      m_subtitleDecoder(std::move(subtitleDecoder))
{
    m_start = input->start_time != AV_NOPTS_VALUE ? input->start_time : 0;
    m_offset = outputs.inputOffset;
    m_streamRole.assign(input->nb_streams, kRoleNone);
    m_clockShift.assign(input->nb_streams, 0);
    m_lastPacketEnd.assign(input->nb_streams, INT64_MIN);
    m_frame = MakeFrame();
    m_filtered = MakeFrame();

    if (m_out.video && choice.videoStream >= 0) {
        const AVStream* st = input->streams[choice.videoStream];
        m_videoDecoder = std::make_unique<CompositionDecoder>(st);
        m_streamRole[choice.videoStream] = kRoleVideo;
        const AVRational rate = av_guess_frame_rate(input, const_cast<AVStream*>(st), nullptr);
        if (rate.num > 0 && rate.den > 0)
            m_videoFrameTime = av_rescale(AV_TIME_BASE, rate.den, rate.num);
        m_videoSource.frameRate = rate;
        m_still = (st->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
        if (m_still) {
            // Shown for the whole sound at the output's rate: the rate filter repeats it.
            m_videoSource.frameRate = AVRational{0, 1};
            m_stillEnd = m_cuts.OutputDuration(MediaDuration(input, m_choice.path));
        }
        m_alignFirstPicture = !joinedPart && !m_still;
        if (m_alignFirstPicture && st->start_time != AV_NOPTS_VALUE && m_videoFrameTime > 0)
            StartWithThePicture(av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q) - m_start);
        if (joinedPart) {
            if (st->start_time != AV_NOPTS_VALUE)
                m_start = av_rescale_q(st->start_time, st->time_base, AV_TIME_BASE_Q);
            // A DVD title's length is its tables': the file's own figure spans only its last cell
            // where the clock restarts.
            int64_t duration = choice.duration > 0 ? choice.duration
                               : st->duration > 0 ? av_rescale_q(st->duration, st->time_base, AV_TIME_BASE_Q)
                                                  : 0;
            if (duration <= 0 && input->duration > 0)
                duration = input->duration;
            if (m_cuts.KeepsAll() && duration > 0)
                m_cuts = CompositionCutList({{0, duration}});
            // A part trimmed between two frames starts with its first kept picture, as a single
            // output does; otherwise its sound would start up to a frame before its picture.
            else if (!m_still && st->start_time != AV_NOPTS_VALUE && m_videoFrameTime > 0)
                StartWithThePicture(0);
        }
    }
    m_copyTarget.assign(input->nb_streams, -1);
    for (const auto& [source, target] : m_out.copiedStreams) {
        if (source >= 0 && unsigned(source) < input->nb_streams) {
            m_streamRole[source] = kRoleCopied;
            m_copyTarget[source] = target;
        }
    }
    if (m_videoDecoder)
        m_clockReference = choice.videoStream;
    else if (!audioStreams.empty() && !m_out.audio.empty())
        m_clockReference = audioStreams.front();
    for (size_t k = 0; k < audioStreams.size() && k < m_out.audio.size(); ++k) {
        AudioTrack track;
        track.decoder = std::make_unique<CompositionDecoder>(input->streams[audioStreams[k]]);
        track.output = int(k);
        m_streamRole[audioStreams[k]] = int(m_audio.size());
        m_audio.push_back(std::move(track));
    }
    if (m_subtitleDecoder && m_out.subtitleEncoder) {
        // An embedded stream is read here; an external file was read ahead by the caller.
        if (choice.externalSubtitles.empty() && choice.subtitleStream >= 0 &&
            unsigned(choice.subtitleStream) < input->nb_streams)
            m_streamRole[choice.subtitleStream] = kRoleSubtitles;
        m_subtitles = std::make_unique<CompositionSubtitleConverter>(*m_subtitleDecoder, *m_out.subtitleEncoder,
                                                                     m_cuts, m_start, m_offset);
    } else if (m_out.copySubtitles && choice.externalSubtitles.empty() && choice.subtitleStream >= 0 &&
               unsigned(choice.subtitleStream) < input->nb_streams) {
        m_streamRole[choice.subtitleStream] = kRoleSubtitles;
        m_subtitles = std::make_unique<CompositionSubtitleConverter>(input->streams[choice.subtitleStream], m_cuts,
                                                                     m_start, m_offset);
    }
}

void ConversionInputProcessor::StartWithThePicture(int64_t firstPicture)
{
    // The output starts with a picture: when the first kept picture comes less than a frame after
    // the output's start (sound that starts first, a trim between two frames), the kept time line
    // starts at that picture, and sound and subtitles before it are left out.
    const std::vector<KeptInterval>& kept = m_choice.keptIntervals;
    if (m_cuts.KeepsAll()) {
        if (firstPicture > 0 && firstPicture < m_videoFrameTime) {
            m_start += firstPicture;
            m_cuts = CompositionCutList({{0, INT64_MAX / 4}});
        }
        return;
    }
    std::vector<KeptInterval> moved = kept;
    auto first = std::min_element(moved.begin(), moved.end(),
                                  [](const KeptInterval& a, const KeptInterval& b) { return a.start < b.start; });
    if (first == moved.end() || first->start < firstPicture)
        return;
    // Pictures of a constant rate follow each other from the first; the first kept one is the
    // first at or after the interval's start.
    const int64_t steps = (first->start - firstPicture + m_videoFrameTime - 1) / m_videoFrameTime;
    const int64_t picture = firstPicture + steps * m_videoFrameTime;
    if (picture > first->start && picture - first->start < m_videoFrameTime && picture < first->end) {
        first->start = picture;
        m_cuts = CompositionCutList(moved);
    }
}

ConversionInputProcessor::~ConversionInputProcessor()
{
    for (AudioTrack& track : m_audio)
        av_channel_layout_uninit(&track.layout);
}

void ConversionInputProcessor::ReadExternalSubtitles(AVFormatContext* file)
{
    if (!file)
        return;
    int index = -1;
    if (!m_subtitles && m_out.copySubtitles && !m_choice.externalSubtitles.empty()) {
        // Pictures from a subtitle file (VobSub): copied cue for cue onto this input's time line.
        index = av_find_best_stream(file, AVMEDIA_TYPE_SUBTITLE, -1, -1, nullptr, 0);
        if (index < 0)
            return;
        m_subtitles = std::make_unique<CompositionSubtitleConverter>(file->streams[index], m_cuts, m_start, m_offset);
    } else if (m_subtitles && m_subtitleDecoder) {
        index = m_subtitleDecoder->Stream()->index;
    } else {
        return;
    }
    PacketPtr packet = MakePacket();
    for (;;) {
        const int rc = av_read_frame(file, packet.get());
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0) {
            if (m_out.onWarning)
                m_out.onWarning("The subtitle file " + m_choice.externalSubtitles.utf8string() +
                                " could not be read to its end (" + AvErrorText(rc) + "); its later cues are left out");
            break;
        }
        if (packet->stream_index == index)
            m_subtitles->Convert(packet.get(), m_out.pendingSubtitles);
        av_packet_unref(packet.get());
    }
}

void ConversionInputProcessor::Run()
{
    PacketPtr holder = MakePacket();
    AVPacket* const packet = holder.get();
    InputReadEnd readEnd(m_input);
    bool wholeFile = false;  // the reading met the end of the file (not the end of the kept parts)

    for (;;) {
        const int rc = av_read_frame(m_input, packet);
        if (rc == AVERROR_EOF) {
            wholeFile = true;
            break;
        }
        if (rc < 0)
            throw ConversionError(Proc::TE_SOURCE_INPUT_ERROR, "Cannot read the input: " + AvErrorText(rc));
        readEnd.Note(m_input, packet);
        const int index = packet->stream_index;
        const int role = index >= 0 && size_t(index) < m_streamRole.size() ? m_streamRole[index] : kRoleNone;
        if (m_input->iformat->flags & AVFMT_TS_DISCONT)
            MendDiscontinuity(packet);
        if (!m_cuts.KeepsAll() && packet->dts != AV_NOPTS_VALUE) {
            const int64_t t = av_rescale_q(packet->dts, m_input->streams[index]->time_base, AV_TIME_BASE_Q) - m_start;
            if (m_cuts.IsPastEnd(t - kCutReadMargin)) {
                av_packet_unref(packet);
                break;
            }
        }
        if (role == kRoleCopied)
            WriteCopied(packet);
        else if (role == kRoleVideo)
            Decode(*m_videoDecoder, packet, true, nullptr);
        else if (role >= 0)
            Decode(*m_audio[role].decoder, packet, false, &m_audio[role]);
        else if (role == kRoleSubtitles && m_subtitles)
            m_subtitles->Convert(packet, m_out.pendingSubtitles);
        av_packet_unref(packet);
        if (m_out.singleImage && m_out.imageWritten)
            break;
    }
    if (!(m_out.singleImage && m_out.imageWritten)) {
        if (m_videoDecoder)
            Decode(*m_videoDecoder, nullptr, true, nullptr);
        for (AudioTrack& track : m_audio)
            Decode(*track.decoder, nullptr, false, &track);
    }
    FlushChains();
    // A chosen sound track of which the decoder could not make a single frame would be missing
    // from the output (a sound format's output would hold nothing) while the run seemed to succeed.
    for (const AudioTrack& track : m_audio)
        if (track.frames == 0 && track.failures > 0)
            throw ConversionError(Proc::TE_SOURCE_INPUT_ERROR,
                                  "No sound could be decoded from stream " +
                                      std::to_string(track.decoder->Stream()->index) + " of the input: it is damaged");
    if (m_subtitles && m_subtitles->LostCues() > 0 && m_out.onWarning)
        m_out.onWarning(std::to_string(m_subtitles->LostCues()) +
                        " subtitle cues could not be converted and are left out");
    if (m_decodeErrors > 0 && m_out.onWarning)
        m_out.onWarning("The input file " + m_choice.path.utf8string() + " is damaged: " +
                        std::to_string(m_decodeErrors) +
                        " damaged pictures or sound frames were repaired or left out");
    // A file cut short converts up to where it stops, with a warning. A DVD title's parts are read
    // as one input, longer than its first file announces: the title's own duration is no header's.
    if (wholeFile && m_choice.parts.empty() && m_choice.duration <= 0 && m_out.onWarning)
        if (const std::string cut = readEnd.Shortfall(m_choice.path); !cut.empty())
            m_out.onWarning(cut);
}

void ConversionInputProcessor::MendDiscontinuity(AVPacket* packet)
{
    // Program streams restart their clock where a DVD title's cells were joined (and broadcasts
    // where they were cut): a jump of a stream's clock continues that stream after its last
    // packet. Each stream keeps its own count, as one stream's last packets of a part may follow
    // another's first packets of the next.
    const int index = packet->stream_index;
    if (packet->dts == AV_NOPTS_VALUE || index < 0 || size_t(index) >= m_clockShift.size())
        return;
    const AVRational tb = m_input->streams[index]->time_base;
    // Subtitles come seconds apart: their clock cannot show where it restarted, so they take the
    // shift of the picture (or sound) they are shown with.
    const bool sparse = m_input->streams[index]->codecpar->codec_type == AVMEDIA_TYPE_SUBTITLE;
    if (sparse && m_clockReference >= 0 && m_lastPacketEnd[m_clockReference] != INT64_MIN)
        m_clockShift[index] = m_clockShift[m_clockReference];
    int64_t t = av_rescale_q(packet->dts, tb, AV_TIME_BASE_Q) + m_clockShift[index];
    int64_t& last = m_lastPacketEnd[index];
    if (!(sparse && m_clockReference >= 0) && last != INT64_MIN &&
        (t < last - kClockJumpBack || t > last + kClockJumpForward)) {
        m_clockShift[index] += last - t;
        t = last;
    }
    const int64_t shift = av_rescale_q(m_clockShift[index], AV_TIME_BASE_Q, tb);
    packet->dts += shift;
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts += shift;
    const int64_t length = packet->duration > 0 ? av_rescale_q(packet->duration, tb, AV_TIME_BASE_Q) : 0;
    last = std::max(last, t + length);
}

void ConversionInputProcessor::WriteCopied(AVPacket* packet)
{
    // The packet keeps its time on the input's time line, moved as the decoded streams are (by the
    // input's start), so that copied and converted streams stay together.
    const AVRational tb = m_input->streams[packet->stream_index]->time_base;
    const int64_t shift = av_rescale_q(m_start - m_offset, AV_TIME_BASE_Q, tb);
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts -= shift;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts -= shift;
    const int64_t time = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
    if (time != AV_NOPTS_VALUE)
        m_out.copiedEnd = std::max(m_out.copiedEnd, av_rescale_q(time + std::max<int64_t>(packet->duration, 0), tb,
                                                                 AV_TIME_BASE_Q));
    packet->pos = -1;
    m_out.muxer->Write(packet, m_copyTarget[packet->stream_index], tb);
    Progress();
}

void ConversionInputProcessor::Decode(CompositionDecoder& decoder, const AVPacket* packet, bool video,
                                      AudioTrack* track)
{
    AVCodecContext* ctx = decoder.Get();
    int rc = avcodec_send_packet(ctx, packet);
    if (rc < 0 && rc != AVERROR_EOF) {
        // A damaged packet: skip it as players do, and say so once at the end.
        ++m_decodeErrors;
        if (track)
            ++track->failures;
        if (packet)
            return;
    }
    for (;;) {
        rc = avcodec_receive_frame(ctx, m_frame.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0) {
            ++m_decodeErrors;
            if (track)
                ++track->failures;
            return;
        }
        // The decoder hid damage it found (concealed blocks, a frame marked corrupt).
        if (m_frame->decode_error_flags || (m_frame->flags & AV_FRAME_FLAG_CORRUPT))
            ++m_decodeErrors;
        if (video) {
            OnVideoFrame(m_frame.get());
        } else {
            ++track->frames;
            OnAudioFrame(*track, m_frame.get());
        }
        av_frame_unref(m_frame.get());
        if (m_out.singleImage && m_out.imageWritten)
            return;
    }
}

void ConversionInputProcessor::PrepareVideoChain(const AVFrame* frame)
{
    const AVRational sar = frame->sample_aspect_ratio.num > 0
                               ? frame->sample_aspect_ratio
                               : m_videoDecoder->Stream()->codecpar->sample_aspect_ratio;
    if (m_videoChain && frame->width == m_videoSource.width && frame->height == m_videoSource.height &&
        frame->format == m_videoSource.pixelFormat)
        return;
    if (m_videoChain) {
        m_videoChain->Push(nullptr);
        DrainVideo();
    }
    m_videoSource.width = frame->width;
    m_videoSource.height = frame->height;
    m_videoSource.pixelFormat = AVPixelFormat(frame->format);
    m_videoSource.sampleAspect = sar;
    m_videoSource.timeBase = AV_TIME_BASE_Q;

    // The chain fits the picture the item's effects make into the output frame.
    const CompositionVideoEffects& effects = m_choice.videoEffects;
    AVCodecParameters stream = *m_videoDecoder->Stream()->codecpar;  // read-only copy: its sizes after the effects
    AVRational ignored{};
    effects.OutputSize(stream.width, stream.height, stream.sample_aspect_ratio, stream.width, stream.height, ignored);
    int width = frame->width, height = frame->height;
    AVRational effectSar = sar;
    effects.OutputSize(frame->width, frame->height, sar, width, height, effectSar);
    CompositionVideoTarget target =
        CompositionChainBuilder::VideoTarget(m_out.videoPlan, &stream, width, height, effectSar);
    target.effects = effects;
    // Burnt-in subtitles keep to this input's clock, wherever it starts on the output's.
    if (!effects.burntSubtitlesFile.empty())
        target.effects.burntSubtitlesStart = m_offset;
    m_videoChain = std::make_unique<CompositionVideoChain>(m_videoSource, target);
}

void ConversionInputProcessor::OnVideoFrame(AVFrame* frame)
{
    if (m_still) {
        if (m_videoChain)
            return;  // the cover is one picture
        frame->pts = m_offset;
        PrepareVideoChain(frame);
        m_videoChain->SetLastFrameEnd(m_offset + std::max<int64_t>(m_stillEnd, m_videoFrameTime));
        const int rc = m_videoChain->Push(frame);
        if (rc < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "The video filter failed: " + AvErrorText(rc));
        DrainVideo();
        return;
    }
    const AVStream* st = m_videoDecoder->Stream();
    int64_t t = m_videoNext;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        t = av_rescale_q(frame->best_effort_timestamp, st->time_base, AV_TIME_BASE_Q) - m_start;
    m_videoNext = t + m_videoFrameTime;
    int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
    if (!m_cuts.Map(t, t + 1, keptStart, keptEnd, outputStart))
        return;
    if (m_alignFirstPicture) {
        // The first picture may come a fraction of a frame after the output's start (a trim
        // between two frames, sound that starts first): the picture moves onto the start, so that
        // the output starts at 0. The sound stays within a frame of it.
        m_alignFirstPicture = false;
        if (outputStart > 0 && outputStart < m_videoFrameTime)
            m_videoShift = outputStart;
    }
    frame->pts = m_offset + std::max<int64_t>(outputStart - m_videoShift, 0);
    PrepareVideoChain(frame);
    if (m_videoFrameTime > 0)
        m_videoChain->SetLastFrameEnd(frame->pts + m_videoFrameTime);
    const int rc = m_videoChain->Push(frame);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "The video filter failed: " + AvErrorText(rc));
    DrainVideo();
}

void ConversionInputProcessor::DrainVideo()
{
    for (;;) {
        const int rc = m_videoChain->Pull(m_filtered.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "The video filter failed: " + AvErrorText(rc));
        if (!(m_out.singleImage && m_out.imageWritten)) {
            m_out.video->Write(m_filtered.get(), m_videoChain->OutputTimeBase());
            if (m_out.singleImage)
                m_out.imageWritten = true;
        }
        av_frame_unref(m_filtered.get());
        Progress();
    }
}

void ConversionInputProcessor::PrepareAudioChain(AudioTrack& track, const AVFrame* frame)
{
    // The layout the chain takes: a frame without a channel order (WAV without a channel mask)
    // gets the default layout of its channel count. Compared in that form, so that such frames
    // do not rebuild the chain one by one.
    AVChannelLayout layout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels == 0)
        av_channel_layout_default(&layout, std::max(frame->ch_layout.nb_channels, 1));
    else
        av_channel_layout_copy(&layout, &frame->ch_layout);
    if (track.chain && frame->sample_rate == track.sampleRate && frame->format == track.sampleFormat &&
        !av_channel_layout_compare(&layout, &track.layout)) {
        av_channel_layout_uninit(&layout);
        return;
    }
    if (track.chain) {
        track.chain->Push(nullptr);
        DrainAudio(track);
    }
    track.sampleRate = frame->sample_rate;
    track.sampleFormat = AVSampleFormat(frame->format);
    av_channel_layout_uninit(&track.layout);
    track.layout = layout;  // takes it over

    CompositionAudioFormat source;
    source.sampleRate = track.sampleRate;
    source.sampleFormat = track.sampleFormat;
    source.layout = track.layout;
    const AVCodecContext* enc = m_out.audio[track.output]->Encoder().Get();
    CompositionAudioFormat target;
    target.sampleRate = enc->sample_rate;
    target.sampleFormat = enc->sample_fmt;
    target.layout = enc->ch_layout;
    track.chain = std::make_unique<CompositionAudioChain>(source, AV_TIME_BASE_Q, target, m_choice.audioEffects);
}

void ConversionInputProcessor::OnAudioFrame(AudioTrack& track, AVFrame* frame)
{
    if (frame->sample_rate <= 0 || frame->nb_samples <= 0)
        return;
    const AVStream* st = track.decoder->Stream();
    int64_t t = track.nextTime;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE)
        t = av_rescale_q(frame->best_effort_timestamp, st->time_base, AV_TIME_BASE_Q) - m_start;
    const int64_t duration = av_rescale(frame->nb_samples, AV_TIME_BASE, frame->sample_rate);
    track.nextTime = t + duration;
    int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
    if (!m_cuts.Map(t, t + duration, keptStart, keptEnd, outputStart))
        return;
    PrepareAudioChain(track, frame);

    FramePtr part;
    AVFrame* input = frame;
    if (keptStart > t || keptEnd < t + duration) {
        // Only part of this frame is kept: copy those samples.
        const int first = int(av_rescale(keptStart - t, frame->sample_rate, AV_TIME_BASE));
        const int count = std::min(frame->nb_samples - first,
                                   int(av_rescale(keptEnd - keptStart, frame->sample_rate, AV_TIME_BASE)));
        if (count <= 0)
            return;
        part = MakeFrame();
        part->format = frame->format;
        part->sample_rate = frame->sample_rate;
        av_channel_layout_copy(&part->ch_layout, &frame->ch_layout);
        part->nb_samples = count;
        if (av_frame_get_buffer(part.get(), 0) < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
        av_samples_copy(part->extended_data, frame->extended_data, 0, first, count, frame->ch_layout.nb_channels,
                        AVSampleFormat(frame->format));
        input = part.get();
    }
    if (input->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        av_channel_layout_uninit(&input->ch_layout);
        av_channel_layout_copy(&input->ch_layout, &track.layout);
    }
    input->pts = m_offset + outputStart;
    const int rc = track.chain->Push(input);
    if (rc < 0)
        throw ConversionError(Proc::TE_INTERNAL_ERROR, "The audio filter failed: " + AvErrorText(rc));
    DrainAudio(track);
}

void ConversionInputProcessor::DrainAudio(AudioTrack& track)
{
    for (;;) {
        const int rc = track.chain->Pull(m_filtered.get());
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return;
        if (rc < 0)
            throw ConversionError(Proc::TE_INTERNAL_ERROR, "The audio filter failed: " + AvErrorText(rc));
        const int64_t time = av_rescale_q(m_filtered->pts, track.chain->OutputTimeBase(), AV_TIME_BASE_Q);
        m_out.audio[track.output]->Write(m_filtered.get(), time);
        av_frame_unref(m_filtered.get());
        Progress();
    }
}

void ConversionInputProcessor::FlushChains()
{
    if (m_videoChain) {
        m_videoChain->Push(nullptr);
        DrainVideo();
    }
    for (AudioTrack& track : m_audio) {
        if (track.chain) {
            track.chain->Push(nullptr);
            DrainAudio(track);
        }
    }
}

void ConversionInputProcessor::Progress()
{
    const int64_t end = m_out.EndTime();
    m_out.WritePendingSubtitles(end);
    if (m_out.onProgress)
        m_out.onProgress(end);
}

} // namespace Media
} // namespace Brenic
