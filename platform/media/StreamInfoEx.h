// A stream of one file: path, index, duration and codec facts; base of the video, audio and
// subtitle descriptions.
#pragma once

#include "media/IStreamInfoVisitor.h"
#include "media/StreamInfoBase.h"

#include <string>

namespace Brenic {
namespace ClientAPI {

class StreamInfoEx : public StreamInfoBase {
public:
    ioPath GetSourcePath() const override { return m_path; }
    int GetIndex() const override { return m_index; }
    int64_t GetDuration() const override { return m_duration; }
    Core::Property GetCodecInfo() const override { return m_info; }

    // FFmpeg codec short name ("h264", "aac", "subrip"), empty when unknown.
    std::string GetCodecName() const;
    int64_t GetBitrate() const;
    std::string GetLanguage() const;
    std::string GetTitle() const;
    bool IsMainStream() const;

protected:
    StreamInfoEx(ioPath path, int index, int64_t duration, Core::Property info);
    // Integer child of the codec facts, or fallback.
    int64_t GetInt(const char* key, int64_t fallback = 0) const;
    std::string GetText(const char* key) const;

private:
    ioPath m_path;
    int m_index;
    int64_t m_duration;
    Core::Property m_info;
};

// The media type, copy and visits of one kind of file stream (Kind derives from it).
template <class Kind, MediaType Type>
class StreamInfoOfKind : public StreamInfoEx {
public:
    MediaType GetMediaType() const override { return Type; }
    SP<StreamInfoBase> Clone() const override { return MakeSP<Kind>(static_cast<const Kind&>(*this)); }
    void Accept(IStreamInfoConstVisitor& visitor) const override { visitor.Visit(static_cast<const Kind&>(*this)); }
    void Accept(IStreamInfoVisitor& visitor) override { visitor.Visit(static_cast<Kind&>(*this)); }

protected:
    using StreamInfoEx::StreamInfoEx;
};

} // namespace ClientAPI
} // namespace Brenic
