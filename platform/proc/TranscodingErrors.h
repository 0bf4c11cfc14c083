// Error codes of a failed item, and the error record the engine keeps with it.
#pragma once

#include <string>
#include <vector>

namespace Brenic {
namespace Proc {

// Int-based: a code read from a worker's reply may be one this build does not name, and stays a
// valid value of the type that way.
enum TranscodingErrors : int {
    TE_NO_ERROR = 0,
    TE_NO_ELIGIBLE_STREAMS = 1,           // e.g. audio into an image format
    TE_UNSUPPORTED_MEDIA_TYPE = 2,
    TE_INVALID_PRESET = 3,
    TE_STREAM_TYPE_NOT_SUPPORTED = 4,
    TE_TOO_MANY_STREAMS = 5,
    TE_CODEC_NOT_SUPPORTED_BY_FORMAT = 6,
    TE_NO_AUDIO_FOR_AUDIO_PRESET = 7,
    TE_ENCODER_NOT_FOUND = 8,
    TE_ALL_ENCODERS_DISABLED = 10,
    TE_ALL_DECODERS_DISABLED = 11,
    TE_RESOLUTION_NOT_SUPPORTED = 15,
    TE_CONVERSION_EXCEPTION = 21,         // the worker crashed or threw
    TE_NO_SPACE_ON_VOLUME = 22,           // the output volume is full (or the file size limit reached)
    TE_IPC_ERROR = 23,
    TE_INTERNAL_ERROR = 24,
    TE_OPERATION_ABORTED = 25,
    TE_COPY_PROTECTED = 26,
    TE_JOIN_VIDEO_MISSING = 27,
    TE_JOIN_AUDIO_MISSING = 28,
    TE_JOIN_MULTIPLE_AUDIO = 29,
    TE_JOIN_NO_VIDEO = 30,
    TE_JOIN_NO_AUDIO = 31,
    TE_JOIN_TOO_FEW_FILES = 32,
    TE_CANNOT_CREATE_OUTPUT = 33,         // the output folder is not writable
    TE_ENCODER_OUT_OF_MEMORY = 34,
    TE_SOURCE_INPUT_ERROR = 36,
    TE_CANNOT_OPEN_FILE = 37,
    TE_DVD_OPEN_FAILED = 43,
    TE_UNKNOWN_44 = 44,
};

// The error of one item: its code, the id of the failing codec (an FFmpeg codec name) when one
// is known, and the worker's last error lines.
class ProcessingError {
public:
    ProcessingError() = default;
    explicit ProcessingError(TranscodingErrors code, std::string codecId = std::string(),
                             std::vector<std::string> details = {})
        : m_code(code), m_codecId(std::move(codecId)), m_details(std::move(details))
    {
    }
    TranscodingErrors GetErrorCode() const { return m_code; }
    const std::string& GetCodecID() const { return m_codecId; }
    const std::vector<std::string>& GetDetails() const { return m_details; }
    bool IsError() const { return m_code != TE_NO_ERROR; }

private:
    TranscodingErrors m_code = TE_NO_ERROR;
    std::string m_codecId;
    std::vector<std::string> m_details;
};

} // namespace Proc
} // namespace Brenic
