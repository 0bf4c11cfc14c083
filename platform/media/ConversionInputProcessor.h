// Runs one input through the composition: demuxes it, decodes the chosen streams, applies the cut
// list and the video and audio chains, and hands the frames to the shared outputs.
#pragma once

#include "media/CompositionAudioChain.h"
#include "media/CompositionCutList.h"
#include "media/CompositionDecoder.h"
#include "media/CompositionSubtitleConverter.h"
#include "media/CompositionVideoChain.h"
#include "media/ConversionJob.h"
#include "media/ConversionOutputs.h"
#include "media/FormatHandles.h"

#include <memory>
#include <vector>

namespace Brenic {
namespace Media {

class ConversionInputProcessor {
public:
    // audioStreams are the input's streams feeding outputs.audio[0..n-1], in that order.
    // subtitleDecoder (may be null) feeds the output subtitle encoder; picture subtitles that
    // outputs.copySubtitles copies need none. A joined part's time line
    // starts with its picture and its sound ends with it, so that the parts follow without drift.
    ConversionInputProcessor(AVFormatContext* input, const ConversionInput& choice, std::vector<int> audioStreams,
                             std::unique_ptr<CompositionDecoder> subtitleDecoder, ConversionOutputs& outputs,
                             bool joinedPart = false);
    ~ConversionInputProcessor();

    // Reads a subtitle file (the input's external subtitles) ahead, onto this input's time line.
    // A read error ends it early with a warning; run before Run.
    void ReadExternalSubtitles(AVFormatContext* file);

    // Throws ConversionError: 36 on a read error, 11 when a decoder is missing, 22/24 on write.
    void Run();

private:
    struct AudioTrack {
        std::unique_ptr<CompositionDecoder> decoder;
        std::unique_ptr<CompositionAudioChain> chain;
        int sampleRate = 0;
        AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
        AVChannelLayout layout{};
        int64_t nextTime = 0;  // source time after the last frame
        int output = 0;
        int64_t frames = 0;    // frames the decoder gave
        int64_t failures = 0;  // packets or frames it could not decode
    };

    void Decode(CompositionDecoder& decoder, const AVPacket* packet, bool video, AudioTrack* track);
    void OnVideoFrame(AVFrame* frame);
    void OnAudioFrame(AudioTrack& track, AVFrame* frame);
    void DrainVideo();
    void DrainAudio(AudioTrack& track);
    void FlushChains();
    void PrepareVideoChain(const AVFrame* frame);
    void PrepareAudioChain(AudioTrack& track, const AVFrame* frame);
    void Progress();
    void StartWithThePicture(int64_t firstPicture);
    void MendDiscontinuity(AVPacket* packet);
    void WriteCopied(AVPacket* packet);

    AVFormatContext* m_input;
    ConversionInput m_choice;
    ConversionOutputs& m_out;
    CompositionCutList m_cuts;
    int64_t m_start = 0;
    int64_t m_offset = 0;

    std::unique_ptr<CompositionDecoder> m_videoDecoder;
    std::unique_ptr<CompositionVideoChain> m_videoChain;
    CompositionVideoSource m_videoSource;
    int64_t m_videoFrameTime = 40000;
    bool m_still = false;        // the picture is a sound file's cover: one picture for the whole sound
    int64_t m_stillEnd = 0;      // output duration the still lasts
    bool m_alignFirstPicture = false;
    int64_t m_videoShift = 0;    // how far every picture moves back so that the first starts the output
    int64_t m_videoNext = 0;
    std::vector<AudioTrack> m_audio;
    std::vector<int> m_streamRole;  // per input stream: -1 none, -2 video, -3 subtitles, -4 copied, k >= 0 audio track k
    std::vector<int> m_copyTarget;  // per input stream: the output stream its packets are copied into, or -1
    std::unique_ptr<CompositionDecoder> m_subtitleDecoder;
    std::unique_ptr<CompositionSubtitleConverter> m_subtitles;
    FramePtr m_frame;
    FramePtr m_filtered;
    int m_decodeErrors = 0;
    std::vector<int64_t> m_clockShift;     // per stream: added to its times after clock restarts
    std::vector<int64_t> m_lastPacketEnd;  // per stream: its time after its latest packet
    int m_clockReference = -1;             // the stream whose clock shifts the subtitles' (the video, else sound)
};

} // namespace Media
} // namespace Brenic
