// A stream description held by SP<const StreamInfoBase>: its media type, its own effect list and
// a Core::Property with the codec facts (keys in media/MediaInfoKeys.h).
#pragma once

#include "core/Property.h"
#include "core/RefCount.h"
#include "core/ioPath.h"

#include <cstdint>
#include <vector>

namespace Brenic {
namespace ClientAPI {

class IStreamInfoConstVisitor;
class IStreamInfoVisitor;

enum MediaType {
    MEDIA_TYPE_UNKNOWN = 0,
    MEDIA_TYPE_VIDEO = 1,
    MEDIA_TYPE_AUDIO = 2,
    MEDIA_TYPE_SUBTITLE = 3,
};

using EffectList = std::vector<Core::Property>;

class StreamInfoBase : public IRefCountable {
public:
    static const EffectList s_efxEmpty;

    virtual MediaType GetMediaType() const = 0;
    virtual SP<StreamInfoBase> Clone() const = 0;
    virtual void Accept(IStreamInfoConstVisitor& visitor) const = 0;
    virtual void Accept(IStreamInfoVisitor& visitor) = 0;
    // The file the stream is read from (an external subtitle file differs from the item's file).
    virtual ioPath GetSourcePath() const = 0;
    // Index of the stream in its file, -1 when it has none.
    virtual int GetIndex() const = 0;
    // Microseconds, 0 when unknown.
    virtual int64_t GetDuration() const = 0;
    // The codec facts; empty node when unknown.
    virtual Core::Property GetCodecInfo() const = 0;

    const EffectList& GetEffectList() const { return m_effects; }
    void SetEffectList(const EffectList& effects) { m_effects = effects; }
    void AddEffect(const Core::Property& effect) { m_effects.push_back(effect); }

protected:
    StreamInfoBase() = default;
    StreamInfoBase(const StreamInfoBase&) = default;
    StreamInfoBase& operator=(const StreamInfoBase&) = default;

private:
    EffectList m_effects;
};

using StreamInfoPtr = SP<const StreamInfoBase>;
using ConstStreamInfoList = std::vector<SP<const StreamInfoBase>>;

// The file a stream comes from; empty for a null stream.
ioPath GetSourceFilePath(const SP<const StreamInfoBase>& stream);

// "The same source stream": same file and same stream index (for streams without an index,
// the same stream id).
struct IsSourceStreamMatch {
    struct Predicate {
        bool operator()(const StreamInfoBase& a, const StreamInfoBase& b) const;
    };
};
bool IsEqualTo(const SP<const StreamInfoBase>& a, const SP<const StreamInfoBase>& b,
               IsSourceStreamMatch::Predicate predicate = {});

} // namespace ClientAPI
} // namespace Brenic
