// Visitors over the concrete stream descriptions.
#pragma once

namespace Brenic {
namespace ClientAPI {

// Lets an operation be chosen by the concrete type of a stream: Visit is overloaded for four
// types, in one interface for reading and in another for changing. The overloads are pure, so a
// visitor must handle each type before it can be instantiated.
class StreamInfoVideo;
class StreamInfoAudio;
class StreamInfoSubtt;
class StreamInfoComposite;

class IStreamInfoConstVisitor {
public:
    virtual ~IStreamInfoConstVisitor() = default;
    virtual void Visit(const StreamInfoVideo& stream) = 0;
    virtual void Visit(const StreamInfoAudio& stream) = 0;
    virtual void Visit(const StreamInfoSubtt& stream) = 0;
    virtual void Visit(const StreamInfoComposite& stream) = 0;
};

class IStreamInfoVisitor {
public:
    virtual ~IStreamInfoVisitor() = default;
    virtual void Visit(StreamInfoVideo& stream) = 0;
    virtual void Visit(StreamInfoAudio& stream) = 0;
    virtual void Visit(StreamInfoSubtt& stream) = 0;
    virtual void Visit(StreamInfoComposite& stream) = 0;
};

} // namespace ClientAPI
} // namespace Brenic
