/*
 * Holds a preset in memory and converts it to and from its property node. Create makes the minimal
 * valid shape, a container id plus an empty stream list, and FromProperty builds on it, replacing
 * the description with the one it was given once its main keys are checked. The stream accessors
 * all go through the KEY_STREAMS child of m_description, so both factories make sure it is there.
 * Tags keep their order of insertion and hold no duplicates.
 */
#include "presets/Preset.h"

#include "presets/IFormatFile.h"
#include "presets/PresetException.h"

#include <algorithm>

namespace Brenic {
namespace Conf {

namespace {

const std::string KEY_ID = "id";
const std::string KEY_NAME = "name";
const std::string KEY_TAGS = "tags";

// The returned reference points into the node, so the node must outlive its use.
const std::string& ReadString(const Core::Property& node, const std::string& key)
{
    const Core::Property* child = node.FindChild(key);
    if (!child || !child->IsString())
        throw PresetException("\"" + key + "\" is missing or not a text");
    return child->GetString();
}

} // namespace

SP<Preset> Preset::Create(const std::string& id, const std::string& name, const std::string& container)
{
    SP<Preset> preset(new RefCountImpl<Preset>());
    preset->m_id = id;
    preset->m_name = name;
    preset->m_description.SetChildT(IFormatFile::TAG_CONTAINER, container);
    Core::Property streams(IPreset::KEY_STREAMS);
    // Marks the childless node as a list, so that a preset without streams still has a list to
    // count and add to.
    streams.SetArrayType();
    preset->m_description.SetChild(streams);
    return preset;
}

SP<Preset> Preset::FromProperty(Core::Property node)
{
    if (!node.IsNode())
        throw PresetException("a preset is not an object");
    // The empty container is a placeholder; the whole description is replaced further down.
    SP<Preset> preset = Create(ReadString(node, KEY_ID), ReadString(node, KEY_NAME), "");
    if (preset->m_id.empty())
        throw PresetException("the preset id is empty");

    const Core::Property* tags = node.FindChild(KEY_TAGS);
    if (!tags || !tags->IsNode())
        throw PresetException("\"tags\" is missing or not a list");
    for (const Core::Property& tag : tags->GetChildren()) {
        if (!tag.IsString() || tag.GetString().empty())
            throw PresetException("a tag is not a text");
        // Goes through AddTag, so a tag listed twice is kept once, at its first place.
        preset->AddTag(tag.GetString());
    }

    Core::Property* format = node.FindChild(IPreset::KEY_FORMAT);
    if (!format || !format->IsNode())
        throw PresetException("\"format\" is missing or not an object");
    // Called only for its check: it throws if the container is missing or not a text. The value
    // itself stays in the subtree.
    ReadString(*format, IFormatFile::TAG_CONTAINER);
    const Core::Property* streams = format->FindChild(IPreset::KEY_STREAMS);
    if (streams && !streams->IsNode())
        throw PresetException("\"streams\" is not a list");
    // Noted before the move, since the streams pointer refers into the subtree that is about to be
    // moved from.
    const bool hasStreams = streams != nullptr;
    // The node is this function's own: its format subtree moves into the description, keeping
    // the description's name.
    format->SetName(preset->m_description.GetName());
    preset->m_description = std::move(*format);
    if (!hasStreams) {
        Core::Property empty(IPreset::KEY_STREAMS);
        empty.SetArrayType();
        preset->m_description.SetChild(empty);
    }
    // Checks the streams in their final place. A throw here drops the half-built preset, so no
    // caller gets to see it.
    for (const Core::Property& stream : preset->Streams().GetChildren()) {
        if (!stream.IsNode())
            throw PresetException("a stream is not an object");
        ReadString(stream, IPreset::KEY_TYPE_ID);
    }
    return preset;
}

Core::Property Preset::ToProperty() const
{
    Core::Property node("");
    node.SetChildT(KEY_ID, m_id);
    node.SetChildT(KEY_NAME, m_name);
    Core::Property tags(KEY_TAGS);
    tags.SetArrayType();
    for (const std::string& tag : m_tags)
        tags.Add(Core::Property("", tag));
    node.SetChild(tags);
    // The description goes in under its own name, KEY_FORMAT, which is where FromProperty looks
    // for it.
    node.SetChild(m_description);
    return node;
}

std::string Preset::GetFormat() const
{
    const Core::Property* container = m_description.FindChild(IFormatFile::TAG_CONTAINER);
    return container && container->IsString() ? container->GetString() : std::string();
}

bool Preset::HasTag(const std::string& tag) const
{
    return std::find(m_tags.begin(), m_tags.end(), tag) != m_tags.end();
}

const Core::Property& Preset::Streams() const
{
    // Relies on the list being present, as Create and FromProperty both leave it.
    return m_description[IPreset::KEY_STREAMS];
}

size_t Preset::GetStreamCount() const
{
    return Streams().Count();
}

Core::Property Preset::GetStream(size_t index) const
{
    return Streams().GetChild(index);
}

std::vector<int> Preset::GetStreamIndexes(const std::string& type) const
{
    std::vector<int> indexes;
    const Core::Property& streams = Streams();
    for (size_t i = 0; i < streams.Count(); ++i) {
        const Core::Property* typeId = streams[i].FindChild(IPreset::KEY_TYPE_ID);
        // Positions count all streams, not just the matching ones: for video, audio, audio, the
        // type "audio" gives 1 and 2. They can be passed to GetStream and ReplaceStream.
        if (typeId && typeId->IsString() && typeId->GetString() == type)
            indexes.push_back(int(i));
    }
    return indexes;
}

SP<IPreset> Preset::Clone() const
{
    // Copies the members, so changes to the clone's id, name or tags leave this preset as it was.
    return SP<IPreset>(new RefCountImpl<Preset>(*this));
}

void Preset::AddTag(const std::string& tag)
{
    if (!HasTag(tag))
        m_tags.push_back(tag);
}

void Preset::RemoveTag(const std::string& tag)
{
    // Removing a tag the preset lacks changes nothing; the others keep their order.
    m_tags.erase(std::remove(m_tags.begin(), m_tags.end(), tag), m_tags.end());
}

void Preset::ReplaceStream(size_t index, const Core::Property& stream)
{
    Core::Property& streams = m_description[IPreset::KEY_STREAMS];
    Core::Property copy = stream;
    // List elements carry no name, so one the caller's node brought along is cleared on the copy.
    copy.SetName("");
    // Replaces in place, so the other streams keep their indexes. The index must be below
    // GetStreamCount().
    streams.GetChild(index) = copy;
}

void Preset::AddStream(const Core::Property& stream)
{
    Core::Property copy = stream;
    copy.SetName("");
    // Appends at the end, so existing stream indexes stay valid.
    m_description[IPreset::KEY_STREAMS].Add(copy);
}

} // namespace Conf
} // namespace Brenic
