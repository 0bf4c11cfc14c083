// Builds the processing chains of a conversion from its inputs and output settings: the picture
// (its frame, pixel format and rate, and the encoder that takes it), the sound tracks and the
// subtitles. The worker's pipeline and the preview player both build their chains here, so that
// the preview shows what the conversion writes.
#pragma once

#include "media/CompositionDecoder.h"
#include "media/CompositionGeometry.h"
#include "media/CompositionVideoChain.h"
#include "media/ConversionJob.h"
#include "media/CompositionVideoPlan.h"
#include "media/ConversionOutputs.h"
#include "media/FormatHandles.h"
#include "media/OutputSettings.h"

#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
}

namespace Brenic {
namespace Media {

// The subtitles chosen for an input: an embedded stream or the stream of a subtitle file.
struct CompositionSubtitleSource {
    InputFormatPtr file;              // the subtitle file, when the subtitles come from one
    const AVStream* stream = nullptr;  // null: no subtitles chosen
    bool text = false;                 // text subtitles (can be converted); else pictures
};

// A source picture as the plan sees it.
struct CompositionVideoPicture {
    int width = 0;
    int height = 0;
    AVRational sampleAspect{0, 1};
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{0, 1};  // 0/1 unknown
    bool still = false;          // a sound file's cover: one picture, no rate of its own
};

class CompositionChainBuilder {
public:
    // The output picture for a source picture stream (the first input's when joining). Throws
    // ConversionError when the preset's encoder is missing.
    static CompositionVideoPlan PlanVideo(AVFormatContext* input, int streamIndex, const OutputSettings& settings,
                                          bool join, const CompositionVideoEffects& effects = {});
    // The same for a picture as it reaches the chain (after effects that turn it, say).
    static CompositionVideoPlan PlanPicture(const CompositionVideoPicture& picture, const OutputSettings& settings,
                                            bool join);
    // What the video chain makes of a decoded picture of that stream (its size and pixel aspect).
    static CompositionVideoTarget VideoTarget(const CompositionVideoPlan& plan, const AVCodecParameters* stream,
                                              int width, int height, AVRational sampleAspect);

    // Whether the input has a stream of that index and type.
    static bool IsStream(const AVFormatContext* input, int index, AVMediaType type);
    // Whether the stream is a sound file's cover art (an attached picture with its data).
    static bool IsCover(const AVFormatContext* input, int index);
    // The chosen audio streams of an input that exist and are audio.
    static std::vector<int> AudioStreams(const AVFormatContext* input, const ConversionInput& choice);

    // The subtitles an input chose (an external file first). Throws ConversionError when the
    // subtitle file cannot be opened or holds none.
    static CompositionSubtitleSource FindSubtitles(AVFormatContext* input, const ConversionInput& choice);

    // The worker's ends of the chains, added to the outputs and their muxer (not yet open).
    // Video: the plan's encoder; throws when the decoder or the encoder is missing.
    static void AddVideoOutput(ConversionOutputs& outputs, AVFormatContext* input, int streamIndex,
                               const OutputSettings& settings, bool join, const CompositionVideoEffects& effects = {});
    // Audio: up to the output's track limit (one track when joining), from the first input with
    // sound; returns, per input, the streams feeding the encoded tracks. The first input's streams
    // named in copied become copied tracks (outputs.copiedStreams) instead of encoded ones.
    static std::vector<std::vector<int>> AddAudioOutputs(ConversionOutputs& outputs,
                                                         const std::vector<AVFormatContext*>& inputs,
                                                         const std::vector<ConversionInput>& choices,
                                                         const OutputSettings& settings, bool join,
                                                         const std::vector<int>& copied = {});
    // Subtitles of a single input: text ones into the container's kind, picture ones copied;
    // returns the decoder of text subtitles (null otherwise).
    static std::unique_ptr<CompositionDecoder> AddSubtitleOutput(ConversionOutputs& outputs, AVFormatContext* input,
                                                                 const ConversionInput& choice,
                                                                 const CompositionSubtitleSource& source,
                                                                 const OutputSettings& settings);
    // Picture subtitles copied as they are where the container holds them, with a DVD subtitle
    // stream's header (frame size, a DVD's colours) and language; the output stream, -1 where the
    // container does not hold them.
    static int AddCopiedPictureSubtitles(CompositionMuxer& muxer, const AVFormatContext* input,
                                         const ConversionInput& choice, const AVStream* source);
};

} // namespace Media
} // namespace Brenic
