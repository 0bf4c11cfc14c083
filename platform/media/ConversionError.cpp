#include "media/ConversionError.h"

#include "media/SafeInput.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace Brenic {
namespace Media {

bool ConversionError::IsNoSpace(int averror)
{
    return averror == AVERROR(ENOSPC) || averror == AVERROR(EFBIG) || averror == AVERROR(EDQUOT);
}

Proc::TranscodingErrors ConversionError::CodeForWriteError(int averror)
{
    return IsNoSpace(averror) ? Proc::TE_NO_SPACE_ON_VOLUME : Proc::TE_INTERNAL_ERROR;
}

void ConversionError::ThrowIfWriteFailed(int averror, const std::string& what)
{
    if (averror < 0)
        throw ConversionError(CodeForWriteError(averror), what + ": " + AvErrorText(averror));
}

} // namespace Media
} // namespace Brenic
