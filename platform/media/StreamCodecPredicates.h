// Predicates on the codec of a source stream, for choosing texts and modes by what the input holds.
#pragma once

#include "media/StreamInfoBase.h"

#include <string>

namespace Brenic {
namespace ClientAPI {

// The codec id (FFmpeg codec short name, e.g. "ac3") of a stream's source; empty when unknown
// or for a null stream.
std::string GetSourceCodecId(const StreamInfoBase& stream);
std::string GetSourceCodecId(const SP<const StreamInfoBase>& stream);

// True for a picture the file carries as cover art (an attached picture), which is never the
// input's video stream.
bool IsCoverPicture(const SP<const StreamInfoBase>& stream);

// True for a stream whose source codec is the given one (exact comparison); false for a null
// stream or an unknown codec.
class IsSameSourceCodecId {
public:
    explicit IsSameSourceCodecId(std::string codecId) : m_codecId(std::move(codecId)) {}
    bool operator()(const StreamInfoBase& stream) const;
    bool operator()(const SP<const StreamInfoBase>& stream) const;

private:
    std::string m_codecId;
};

} // namespace ClientAPI
} // namespace Brenic
