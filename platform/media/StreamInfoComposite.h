// A stream made of the streams of several files one after another (the joined output).
#pragma once

#include "media/StreamInfoBase.h"

namespace Brenic {
namespace ClientAPI {

class StreamInfoComposite : public StreamInfoBase {
public:
    StreamInfoComposite(MediaType type, ConstStreamInfoList parts) : m_type(type), m_parts(std::move(parts)) {}

    MediaType GetMediaType() const override { return m_type; }
    SP<StreamInfoBase> Clone() const override;
    void Accept(IStreamInfoConstVisitor& visitor) const override;
    void Accept(IStreamInfoVisitor& visitor) override;
    // The first part's file and index; the parts themselves say the rest.
    ioPath GetSourcePath() const override;
    int GetIndex() const override;
    int64_t GetDuration() const override;
    Core::Property GetCodecInfo() const override;

    const ConstStreamInfoList& GetParts() const { return m_parts; }

private:
    MediaType m_type;
    ConstStreamInfoList m_parts;
};

} // namespace ClientAPI
} // namespace Brenic
