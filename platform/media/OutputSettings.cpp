/*
 * Turns OutputSettings into a property tree and back. Each settings struct has a table that pairs
 * a key with a pointer to member, and the generic WriteFields and ReadFields walk that table,
 * letting std::visit pick the ToProperty or FromProperty overload for the member's type. General
 * fields sit directly under the root node, while video and audio fields go into child nodes of
 * their own. Reading starts from a default-constructed struct and overwrites only what the tree
 * supplies in the expected type.
 */
#include "media/OutputSettings.h"

#include <variant>

namespace Brenic {
namespace Media {

namespace {

// These names are stored in the job file, so renaming one makes settings already written with it
// read back as Original.
const char* SizeModeName(FrameSizeMode mode)
{
    switch (mode) {
    case FrameSizeMode::Original: return "original";
    case FrameSizeMode::Fit: return "fit";
    case FrameSizeMode::UpTo: return "upTo";
    case FrameSizeMode::Custom: return "custom";
    case FrameSizeMode::Half: return "half";
    case FrameSizeMode::Quarter: return "quarter";
    }
    return "original";
}

FrameSizeMode SizeModeFromName(const std::string& name)
{
    // Comparing against SizeModeName keeps a single spelling for both directions, but a new mode
    // must be added to this list as well as to the switch. The match is case-sensitive: "upTo"
    // gives UpTo, while "upto" matches nothing and gives Original.
    for (FrameSizeMode mode : {FrameSizeMode::Original, FrameSizeMode::Fit, FrameSizeMode::UpTo, FrameSizeMode::Custom,
                               FrameSizeMode::Half, FrameSizeMode::Quarter}) {
        if (name == SizeModeName(mode))
            return mode;
    }
    return FrameSizeMode::Original;
}

using Options = std::map<std::string, std::string>;

// One entry of a settings table: the key in the job file and the member it holds.
template <class S>
struct Field {
    const char* key;
    // A field of a new type needs an alternative here and an overload of both ToProperty and
    // FromProperty, because std::visit must compile for every alternative.
    std::variant<std::string S::*, bool S::*, int S::*, int64_t S::*, Core::Ratio S::*, FrameSizeMode S::*,
                 Options S::*>
        member;
};

// The one list of what the job file holds; writing and reading both walk it.
const Field<OutputSettings> kOutputFields[] = {
    {"container", &OutputSettings::container},
    {"extension", &OutputSettings::extension},
    {"subtitles", &OutputSettings::subtitles},
    {"subtitleEncoder", &OutputSettings::subtitleEncoder},
    {"singleImage", &OutputSettings::singleImage},
};

const Field<VideoOutputSettings> kVideoFields[] = {
    {"enabled", &VideoOutputSettings::enabled},
    {"encoder", &VideoOutputSettings::encoder},
    {"sizeMode", &VideoOutputSettings::sizeMode},
    {"width", &VideoOutputSettings::width},
    {"height", &VideoOutputSettings::height},
    {"evenSize", &VideoOutputSettings::evenSize},
    {"frameRate", &VideoOutputSettings::frameRate},
    {"pixelFormat", &VideoOutputSettings::pixelFormat},
    {"bitrate", &VideoOutputSettings::bitrate},
    {"quality", &VideoOutputSettings::quality},
    {"encoderPreset", &VideoOutputSettings::encoderPreset},
    {"options", &VideoOutputSettings::options},
};

// Keys such as "enabled", "bitrate" and "options" repeat those of the video table without
// clashing, since each table is written to its own node.
const Field<AudioOutputSettings> kAudioFields[] = {
    {"enabled", &AudioOutputSettings::enabled},
    {"encoder", &AudioOutputSettings::encoder},
    {"sampleRate", &AudioOutputSettings::sampleRate},
    {"channels", &AudioOutputSettings::channels},
    {"bitrate", &AudioOutputSettings::bitrate},
    {"maxTracks", &AudioOutputSettings::maxTracks},
    {"options", &AudioOutputSettings::options},
};

Core::Property ToProperty(const char* key, const std::string& v) { return Core::Property(key, v); }
Core::Property ToProperty(const char* key, bool v) { return Core::Property(key, v); }
Core::Property ToProperty(const char* key, int v) { return Core::Property(key, v); }
Core::Property ToProperty(const char* key, int64_t v) { return Core::Property(key, (long long)v); }
Core::Property ToProperty(const char* key, Core::Ratio v) { return Core::Property(key, v); }
Core::Property ToProperty(const char* key, FrameSizeMode v) { return Core::Property(key, SizeModeName(v)); }
// Each option becomes a string child named after it, so {"crf": "18"} turns into a node with one
// child "crf" holding "18".
Core::Property ToProperty(const char* key, const Options& options)
{
    Core::Property node(key);
    for (const auto& [name, value] : options)
        node.CreateChildT(name, value);
    return node;
}

// Typed reads that keep the default when the key is missing or of another type.
void FromProperty(const Core::Property& p, std::string& out)
{
    if (p.IsString())
        out = p.GetString();
}
void FromProperty(const Core::Property& p, bool& out)
{
    if (p.IsBool())
        out = p.GetBool();
}
void FromProperty(const Core::Property& p, int64_t& out)
{
    if (p.IsInt64())
        out = p.GetInt64();
}
void FromProperty(const Core::Property& p, int& out)
{
    if (p.IsInt64())
        out = int(p.GetInt64());
}
void FromProperty(const Core::Property& p, Core::Ratio& out)
{
    if (p.IsRatio())
        out = p.GetRatio();
}
void FromProperty(const Core::Property& p, FrameSizeMode& out)
{
    if (p.IsString())
        out = SizeModeFromName(p.GetString());
}
// Entries are merged into the map, not swapped for it: names already in out stay unless the node
// has a string child of the same name. Children of other types are skipped.
void FromProperty(const Core::Property& p, Options& out)
{
    if (!p.IsNode())
        return;
    for (const Core::Property& child : p.GetChildren()) {
        if (child.IsString())
            out[child.GetName()] = child.GetString();
    }
}

template <class S, size_t N>
void WriteFields(Core::Property& node, const S& settings, const Field<S> (&fields)[N])
{
    // With maxTracks = 2 the visitor receives an int member pointer, settings.*member yields 2,
    // and the int overload of ToProperty builds the child.
    for (const Field<S>& field : fields)
        std::visit([&](auto member) { node.SetChild(ToProperty(field.key, settings.*member)); }, field.member);
}

template <class S, size_t N>
void ReadFields(const Core::Property& node, S& settings, const Field<S> (&fields)[N])
{
    if (!node.IsNode())
        return;
    for (const Field<S>& field : fields) {
        if (const Core::Property* p = node.FindChild(field.key))
            std::visit([&](auto member) { FromProperty(*p, settings.*member); }, field.member);
    }
}

} // namespace

Core::Property OutputSettingsToProperty(const OutputSettings& settings)
{
    Core::Property root("outputSettings");
    WriteFields(root, settings, kOutputFields);
    Core::Property video("video");
    WriteFields(video, settings.video, kVideoFields);
    root.SetChild(video);
    Core::Property audio("audio");
    WriteFields(audio, settings.audio, kAudioFields);
    root.SetChild(audio);
    return root;
}

OutputSettings OutputSettingsFromProperty(const Core::Property& property)
{
    // Defaults come first, so a job without "quality" keeps -1 and one without a "video" node
    // keeps all the video defaults.
    OutputSettings s;
    ReadFields(property, s, kOutputFields);
    if (property.IsNode()) {
        if (const Core::Property* video = property.FindChild("video"))
            ReadFields(*video, s.video, kVideoFields);
        if (const Core::Property* audio = property.FindChild("audio"))
            ReadFields(*audio, s.audio, kAudioFields);
    }
    return s;
}

} // namespace Media
} // namespace Brenic
