/*
 * Shows the source as the conversion would write it: cut, with effects applied, and timed on the
 * output's time line. A seek goes from output to source time through SourceTime; frames go the
 * other way through the cut list's Map, which also tells which ones to drop. Pictures pass through
 * the effects and then a conversion chain, one out for each one in. Sound passes through an
 * AudioVolumeFilter that may hold frames back, so its Read loops until one is ready or the end is
 * reached.
 */
#include "player/OutputStreams.h"

#include "media/ConversionError.h"
#include "media/SafeInput.h"
#include "player/AudioFormat.h"

extern "C" {
#include <libavutil/mathematics.h>
}

namespace Brenic {
namespace Player {

// Walks the kept intervals, adding up their lengths. With 2 to 5 s and 8 to 10 s kept, output time
// 4 s lies past the first 3 s, so it is 1 s into the second interval: source time 9 s. A negative
// time gives the first interval's start, a time past them all the last one's end.
int64_t PlaybackTimeline::SourceTime(int64_t outputTime) const
{
    if (m_cuts.KeepsAll())
        return outputTime;
    int64_t before = 0;
    for (const Media::KeptInterval& kept : m_cuts.Intervals()) {
        const int64_t length = kept.end - kept.start;
        if (outputTime < before + length)
            return kept.start + std::max<int64_t>(outputTime - before, 0);
        before += length;
    }
    return m_cuts.Intervals().back().end;
}

OutputVideoStream::OutputVideoStream(VideoStreamPtr source, const AVCodecParameters* stream, AVRational frameRate,
                                     Media::OutputSettings settings, Media::CompositionCutList cuts,
                                     std::shared_ptr<VideoEffectsFilter> effects)
    : m_source(std::move(source)), m_stream(avcodec_parameters_alloc()), m_frameRate(frameRate),
      m_settings(std::move(settings)), m_timeline(std::move(cuts)), m_effects(std::move(effects))
{
    // The stream's parameters are copied because Process writes the picture's size into them.
    if (!m_stream || avcodec_parameters_copy(m_stream.get(), stream) < 0)
        throw Media::ConversionError(Proc::TE_INTERNAL_ERROR, "Out of memory");
    // The output's aspect before the first frame: the plan of the stream as it is.
    const AVRational sar = stream->sample_aspect_ratio;
    Media::CompositionVideoPicture picture{stream->width, stream->height, sar, AVPixelFormat(stream->format),
                                           frameRate, false};
    const Media::CompositionVideoPlan plan = Media::CompositionChainBuilder::PlanPicture(picture, m_settings, false);
    if (plan.geometry.height > 0)
        m_aspect = plan.geometry.width * av_q2d(plan.sampleAspect) / plan.geometry.height;
}

int64_t OutputVideoStream::GetDuration() const
{
    return m_timeline.Cuts().OutputDuration(m_source->GetDuration());
}

void OutputVideoStream::RequestSeek(int64_t time)
{
    m_source->RequestSeek(m_timeline.SourceTime(time));
}

// Without effects, or when they return null, the chain gets a new reference to the source picture,
// so that setting the time below leaves the caller's frame alone.
Media::FramePtr OutputVideoStream::Process(const AVFrame* source, int64_t outputTime)
{
    Media::FramePtr picture = m_effects ? m_effects->Process(source) : nullptr;
    if (!picture) {
        picture = Media::MakeFrame();
        av_frame_ref(picture.get(), source);
    }
    picture->pts = outputTime;
    const AVRational sar = picture->sample_aspect_ratio.num > 0 ? picture->sample_aspect_ratio
                                                                 : m_stream->sample_aspect_ratio;
    // The chain is tied to one size and pixel format. A quarter turn that makes 1920x1080 into
    // 1080x1920 therefore builds a new one and updates the aspect.
    if (!m_chain || picture->width != m_chainSource.width || picture->height != m_chainSource.height ||
        picture->format != m_chainSource.pixelFormat) {
        // The output frame is planned on the picture as the effects leave it (a quarter turn
        // swaps its sides), as the conversion plans it.
        Media::CompositionVideoPicture planned{picture->width, picture->height, sar, AVPixelFormat(picture->format),
                                               m_frameRate, false};
        Media::CompositionVideoPlan plan = Media::CompositionChainBuilder::PlanPicture(planned, m_settings, false);
        plan.frameRate = AVRational{0, 1};  // the preview keeps the source's timing
        m_stream->width = picture->width;
        m_stream->height = picture->height;
        m_chainSource.width = picture->width;
        m_chainSource.height = picture->height;
        m_chainSource.pixelFormat = AVPixelFormat(picture->format);
        m_chainSource.sampleAspect = sar;
        m_chainSource.timeBase = AV_TIME_BASE_Q;
        m_chainSource.frameRate = m_frameRate;
        const Media::CompositionVideoTarget target = Media::CompositionChainBuilder::VideoTarget(
            plan, m_stream.get(), picture->width, picture->height, sar);
        m_chain = std::make_unique<Media::CompositionVideoChain>(m_chainSource, target);
        if (target.geometry.height > 0)
            m_aspect = target.geometry.width * av_q2d(plan.sampleAspect) / target.geometry.height;
    }
    // Every push has to be answered by a picture: a negative result from Pull is an error here,
    // not a request for more input.
    int rc = m_chain->Push(picture.get());
    Media::FramePtr out = Media::MakeFrame();
    if (rc >= 0)
        rc = m_chain->Pull(out.get());
    if (rc < 0)
        throw Media::ConversionError(Proc::TE_INTERNAL_ERROR, "The video filter failed: " + Media::AvErrorText(rc));
    out->pts = outputTime;
    return out;
}

Media::FramePtr OutputVideoStream::Read()
{
    for (;;) {
        Media::FramePtr source = m_source->Read();
        if (!source)
            return nullptr;
        int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
        // A picture is judged by its start alone, as a span of one microsecond, so one that begins
        // in a cut is dropped even if it lasts beyond it.
        if (!m_timeline.Cuts().Map(source->pts, source->pts + 1, keptStart, keptEnd, outputStart)) {
            // Nothing after the last kept interval can be shown, so the rest of the file is not
            // decoded.
            if (m_timeline.Cuts().IsPastEnd(source->pts))
                return nullptr;
            continue;
        }
        Media::FramePtr out = Process(source.get(), outputStart);
        // The picture is kept as it was before the effects, so that Reprocess can apply the
        // current ones to it without reading or seeking.
        m_last = std::move(source);
        m_lastOutputTime = outputStart;
        m_position = outputStart;
        return out;
    }
}

Media::FramePtr OutputVideoStream::Reprocess()
{
    if (!m_last)
        return nullptr;
    return Process(m_last.get(), m_lastOutputTime);
}

OutputAudioStream::OutputAudioStream(AudioStreamPtr source, Media::CompositionCutList cuts,
                                     std::shared_ptr<AudioVolumeFilter> effects)
    : m_source(std::move(source)), m_timeline(std::move(cuts)), m_effects(std::move(effects))
{
}

int64_t OutputAudioStream::GetDuration() const
{
    return m_timeline.Cuts().OutputDuration(m_source->GetDuration());
}

// Effects may still hold sound from before the seek, which must not be played after it. Clearing
// m_ended lets Read go to the source again after an earlier end.
void OutputAudioStream::RequestSeek(int64_t time)
{
    if (m_effects)
        m_effects->Reset();
    m_ended = false;
    m_source->RequestSeek(m_timeline.SourceTime(time));
}

Media::FramePtr OutputAudioStream::Read()
{
    for (;;) {
        if (m_effects) {
            // Ready frames go first, and the position follows the frame handed out rather than the
            // one last read, as the effects may lag behind.
            if (Media::FramePtr ready = m_effects->Pull()) {
                m_position = ready->pts;
                return ready;
            }
            // Tested only once the queue is empty, so that the frames released by the final push
            // are all handed out before null.
            if (m_ended)
                return nullptr;
        }
        Media::FramePtr frame = m_source->Read();
        if (!frame) {
            if (!m_effects)
                return nullptr;
            // What the effects still hold comes out before the end.
            m_effects->Push(nullptr);
            m_ended = true;
            continue;
        }
        const int64_t duration = av_rescale(frame->nb_samples, AV_TIME_BASE, kAudioSampleRate);
        // The new time keeps the frame's offset from the kept part. For a frame at 1990000 whose
        // kept part starts at 2000000 and maps to output 0, the result is 0 - 10000 = -10000.
        int64_t keptStart = 0, keptEnd = 0, outputStart = 0;
        if (!m_timeline.Cuts().Map(frame->pts, frame->pts + duration, keptStart, keptEnd, outputStart)) {
            if (m_timeline.Cuts().IsPastEnd(frame->pts)) {
                if (!m_effects)
                    return nullptr;
                // Past the last kept interval the sound ends as at the end of the file: the
                // effects are flushed, and the next rounds hand out what they held.
                m_effects->Push(nullptr);
                m_ended = true;
            }
            continue;
        }
        // A frame that a cut touches is kept whole: the preview is off by less than a frame there.
        frame->pts = outputStart - (keptStart - frame->pts);
        if (!m_effects) {
            m_position = frame->pts;
            return frame;
        }
        // This may make no frame ready yet; the loop then reads on until Pull has one.
        m_effects->Push(std::move(frame));
    }
}

} // namespace Player
} // namespace Brenic
