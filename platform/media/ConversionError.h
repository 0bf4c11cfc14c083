// A failed conversion step: the item error code, the failing codec's name when one is known,
// and a message for the worker's error line.
#pragma once

#include "proc/TranscodingErrors.h"

#include <stdexcept>
#include <string>

namespace Brenic {
namespace Media {

class ConversionError : public std::runtime_error {
public:
    ConversionError(Proc::TranscodingErrors code, const std::string& message, std::string codecId = std::string())
        : std::runtime_error(message), m_code(code), m_codecId(std::move(codecId))
    {
    }
    Proc::TranscodingErrors GetCode() const { return m_code; }
    const std::string& GetCodecId() const { return m_codecId; }

    // A write or create that failed for want of room: a full volume, a quota or the file size limit.
    static bool IsNoSpace(int averror);
    // The code of a failed write of the output: no space (22) or unknown (24).
    static Proc::TranscodingErrors CodeForWriteError(int averror);
    // Throws with the write code and FFmpeg's text when averror is negative.
    static void ThrowIfWriteFailed(int averror, const std::string& what);

private:
    Proc::TranscodingErrors m_code;
    std::string m_codecId;
};

} // namespace Media
} // namespace Brenic
