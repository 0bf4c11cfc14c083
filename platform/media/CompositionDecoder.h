// The decoder of one input stream, with frame and slice threads on every core.
#pragma once

#include "media/FormatHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace Brenic {
namespace Media {

class CompositionDecoder {
public:
    // Throws ConversionError 11 (decoder missing) with the codec name, or 24. threads: how many
    // threads decode (0: as many as the machine has).
    explicit CompositionDecoder(const AVStream* stream, int threads = 0);
    CompositionDecoder(const CompositionDecoder&) = delete;
    CompositionDecoder& operator=(const CompositionDecoder&) = delete;

    AVCodecContext* Get() const { return m_ctx.get(); }
    const AVStream* Stream() const { return m_stream; }

private:
    const AVStream* m_stream;
    CodecContextPtr m_ctx;
};

} // namespace Media
} // namespace Brenic
