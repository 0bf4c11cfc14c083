#include "media/ConversionError.h"

#include "media/SafeInput.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace Brenic {
namespace Media {

Proc::TranscodingErrors ConversionError::CodeForWriteError(int averror)
{
    if (averror == AVERROR(ENOSPC) || averror == AVERROR(EFBIG) || averror == AVERROR(EDQUOT))
        return Proc::TE_OUT_OF_MEMORY;
    return Proc::TE_INTERNAL_ERROR;
}

void ConversionError::ThrowIfWriteFailed(int averror, const std::string& what)
{
    if (averror < 0)
        throw ConversionError(CodeForWriteError(averror), what + ": " + AvErrorText(averror));
}

} // namespace Media
} // namespace Brenic
