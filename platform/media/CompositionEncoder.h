// One encoder of a conversion, opened from the output settings: the encoder found by name, its
// picture or sound format chosen among what it supports, threading on every core.
#pragma once

#include "media/CompositionAudioChain.h"
#include "media/FormatHandles.h"
#include "media/OutputSettings.h"
#include "proc/TranscodingErrors.h"

#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace Brenic {
namespace Media {

class CompositionMuxer;

struct CompositionVideoEncoderParams {
    int width = 0;
    int height = 0;
    AVRational sampleAspect{1, 1};
    AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;
    AVRational frameRate{25, 1};
    AVRational timeBase{1, 25};
    const AVCodecContext* colourSource = nullptr;  // the decoder whose colour description is kept
    bool globalHeader = false;
};

class CompositionEncoder {
public:
    CompositionEncoder(const CompositionEncoder&) = delete;
    CompositionEncoder& operator=(const CompositionEncoder&) = delete;

    // The encoder of that name; throws ConversionError 10 (encoder missing) with the codec name.
    static const AVCodec* Find(const std::string& name, AVMediaType type);
    // The wanted pixel format when the encoder takes it, else its first one.
    static AVPixelFormat ChoosePixelFormat(const AVCodec* codec, const std::string& wanted, AVPixelFormat source);
    // Rate, channels and sample format: the settings' or the source's, fitted to the encoder.
    static void ChooseAudioFormat(const AVCodec* codec, const AudioOutputSettings& settings,
                                  const CompositionAudioFormat& source, CompositionAudioFormat& out);

    // The code of an encoder that refuses to open: 34 out of memory; for a picture, 3 for a frame
    // rate outside the encoder's list, else a size it refuses (15, or 8 for MPEG-1/2 above
    // 3840x2160); for sound, 8 for AC3 (its own text), else 3 (rate or channels refused).
    static Proc::TranscodingErrors CodeForOpenError(const AVCodec* codec, const AVCodecContext* ctx, int averror);

    // Open the encoders; throw ConversionError with CodeForOpenError and the codec name when the encoder refuses.
    static std::unique_ptr<CompositionEncoder> OpenVideo(const AVCodec* codec, const VideoOutputSettings& settings,
                                                         const CompositionVideoEncoderParams& params);
    static std::unique_ptr<CompositionEncoder> OpenAudio(const AVCodec* codec, const AudioOutputSettings& settings,
                                                         const CompositionAudioFormat& format, bool globalHeader);
    // Subtitle encoders take the text decoder's style header.
    static std::unique_ptr<CompositionEncoder> OpenSubtitle(const AVCodec* codec, const AVCodecContext* decoder,
                                                            bool globalHeader);

    AVCodecContext* Get() const { return m_ctx.get(); }
    // Samples per frame the encoder needs; 0 when it takes any count.
    int FixedFrameSize() const;

    // Sends a frame (null ends the stream) and writes every packet the encoder gives into the
    // muxer's stream; returns how many it wrote. Throws ConversionError 24 naming the encoder.
    int64_t EncodeInto(AVFrame* frame, CompositionMuxer& muxer, int stream, AVPacket* packet);

private:
    // Allocates the codec's context; throws ConversionError 34 when memory is short.
    explicit CompositionEncoder(const AVCodec* codec);
    void Open(const AVCodec* codec, Dictionary& options);
    CodecContextPtr m_ctx;
};

} // namespace Media
} // namespace Brenic
