#include "media/OutputSettings.h"

namespace Brenic {
namespace Media {

namespace {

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
    for (FrameSizeMode mode : {FrameSizeMode::Original, FrameSizeMode::Fit, FrameSizeMode::UpTo, FrameSizeMode::Custom,
                               FrameSizeMode::Half, FrameSizeMode::Quarter}) {
        if (name == SizeModeName(mode))
            return mode;
    }
    return FrameSizeMode::Original;
}

Core::Property OptionsToProperty(const std::map<std::string, std::string>& options)
{
    Core::Property node("options");
    for (const auto& [key, value] : options)
        node.CreateChildT(key, value);
    return node;
}

std::map<std::string, std::string> OptionsFromProperty(const Core::Property* node)
{
    std::map<std::string, std::string> options;
    if (!node || !node->IsNode())
        return options;
    for (const Core::Property& child : node->GetChildren()) {
        if (child.IsString())
            options[child.GetName()] = child.GetString();
    }
    return options;
}

// Typed reads that keep the default when the key is missing or of another type.
void Read(const Core::Property& node, const char* key, std::string& out)
{
    const Core::Property* p = node.FindChild(key);
    if (p && p->IsString())
        out = p->GetString();
}

void Read(const Core::Property& node, const char* key, bool& out)
{
    const Core::Property* p = node.FindChild(key);
    if (p && p->IsBool())
        out = p->GetBool();
}

void Read(const Core::Property& node, const char* key, int64_t& out)
{
    const Core::Property* p = node.FindChild(key);
    if (p && p->IsInt64())
        out = p->GetInt64();
}

void Read(const Core::Property& node, const char* key, int& out)
{
    int64_t v = out;
    Read(node, key, v);
    out = int(v);
}

void Read(const Core::Property& node, const char* key, Core::Ratio& out)
{
    const Core::Property* p = node.FindChild(key);
    if (p && p->IsRatio())
        out = p->GetRatio();
}

} // namespace

Core::Property OutputSettingsToProperty(const OutputSettings& settings)
{
    Core::Property root("outputSettings");
    root.SetChildT("container", settings.container);
    root.SetChildT("extension", settings.extension);
    root.SetChildT("subtitles", settings.subtitles);
    root.SetChildT("subtitleEncoder", settings.subtitleEncoder);
    root.SetChildT("singleImage", settings.singleImage);

    Core::Property video("video");
    video.SetChildT("enabled", settings.video.enabled);
    video.SetChildT("encoder", settings.video.encoder);
    video.SetChildT("sizeMode", std::string(SizeModeName(settings.video.sizeMode)));
    video.SetChildT("width", settings.video.width);
    video.SetChildT("height", settings.video.height);
    video.SetChildT("evenSize", settings.video.evenSize);
    video.SetChildT("frameRate", settings.video.frameRate);
    video.SetChildT("pixelFormat", settings.video.pixelFormat);
    video.SetChildT("bitrate", (long long)settings.video.bitrate);
    video.SetChildT("quality", settings.video.quality);
    video.SetChildT("encoderPreset", settings.video.encoderPreset);
    video.SetChild(OptionsToProperty(settings.video.options));
    root.SetChild(video);

    Core::Property audio("audio");
    audio.SetChildT("enabled", settings.audio.enabled);
    audio.SetChildT("encoder", settings.audio.encoder);
    audio.SetChildT("sampleRate", settings.audio.sampleRate);
    audio.SetChildT("channels", settings.audio.channels);
    audio.SetChildT("bitrate", (long long)settings.audio.bitrate);
    audio.SetChildT("maxTracks", settings.audio.maxTracks);
    audio.SetChild(OptionsToProperty(settings.audio.options));
    root.SetChild(audio);
    return root;
}

OutputSettings OutputSettingsFromProperty(const Core::Property& property)
{
    OutputSettings s;
    if (!property.IsNode())
        return s;
    Read(property, "container", s.container);
    Read(property, "extension", s.extension);
    Read(property, "subtitles", s.subtitles);
    Read(property, "subtitleEncoder", s.subtitleEncoder);
    Read(property, "singleImage", s.singleImage);
    if (const Core::Property* video = property.FindChild("video"); video && video->IsNode()) {
        Read(*video, "enabled", s.video.enabled);
        Read(*video, "encoder", s.video.encoder);
        std::string mode;
        Read(*video, "sizeMode", mode);
        s.video.sizeMode = SizeModeFromName(mode);
        Read(*video, "width", s.video.width);
        Read(*video, "height", s.video.height);
        Read(*video, "evenSize", s.video.evenSize);
        Read(*video, "frameRate", s.video.frameRate);
        Read(*video, "pixelFormat", s.video.pixelFormat);
        Read(*video, "bitrate", s.video.bitrate);
        Read(*video, "quality", s.video.quality);
        Read(*video, "encoderPreset", s.video.encoderPreset);
        s.video.options = OptionsFromProperty(video->FindChild("options"));
    }
    if (const Core::Property* audio = property.FindChild("audio"); audio && audio->IsNode()) {
        Read(*audio, "enabled", s.audio.enabled);
        Read(*audio, "encoder", s.audio.encoder);
        Read(*audio, "sampleRate", s.audio.sampleRate);
        Read(*audio, "channels", s.audio.channels);
        Read(*audio, "bitrate", s.audio.bitrate);
        Read(*audio, "maxTracks", s.audio.maxTracks);
        s.audio.options = OptionsFromProperty(audio->FindChild("options"));
    }
    return s;
}

} // namespace Media
} // namespace Brenic
