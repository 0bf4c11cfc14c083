/*
 * Turns a job into a property tree and back, and keeps that tree as text in a file. Saving goes
 * from the job through one node per input to the serializer's text; loading takes the same path
 * backwards. The two directions share nothing but the key names and the mode names, so a change to
 * one must be made in the other. Reading is lenient: a plain value that is absent or of another
 * type becomes its default, and an unsuitable list entry is dropped.
 */
#include "media/ConversionJob.h"

#include <algorithm>

#include "core/PropertySerializer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace Brenic {
namespace Media {

namespace {

// These names are stored in job files, and ModeFromName must know each of them except "transcode",
// which it reaches as its default.
const char* ModeName(ConversionMode mode)
{
    switch (mode) {
    case ConversionMode::Transcode: return "transcode";
    case ConversionMode::Remux: return "remux";
    case ConversionMode::Join: return "join";
    }
    // Reached only by a value outside the enumeration.
    return "transcode";
}

// Any other text, the empty string of a missing key included, gives Transcode.
ConversionMode ModeFromName(const std::string& name)
{
    if (name == "remux")
        return ConversionMode::Remux;
    if (name == "join")
        return ConversionMode::Join;
    return ConversionMode::Transcode;
}

// An absent key and a value that is not a string both give the empty string, so callers cannot
// tell them from a stored empty one.
std::string ReadString(const Core::Property& node, const char* key)
{
    const Core::Property* p = node.FindChild(key);
    return p && p->IsString() ? p->GetString() : std::string();
}

// The fallback also replaces a value of another type, such as a number stored as text. Callers
// that need an int narrow the result themselves.
int64_t ReadInt(const Core::Property& node, const char* key, int64_t fallback)
{
    const Core::Property* p = node.FindChild(key);
    return p && p->IsInt64() ? p->GetInt64() : fallback;
}

Core::Property InputToProperty(const ConversionInput& input)
{
    Core::Property node("input");
    node.SetChildT("path", input.path.utf8string());
    node.SetChildT("videoStream", input.videoStream);
    node.SetChildT("coverStream", input.coverStream);
    Core::Property audio("audioStreams");
    // List entries have no names; their order carries the meaning, here the order of the output's
    // sound tracks.
    audio.SetArrayType();
    for (int index : input.audioStreams)
        audio.CreateChildT(std::string(), index);
    node.SetChild(audio);
    node.SetChildT("subtitleStream", input.subtitleStream);
    // Left out when empty, since the reader then leaves the vector empty as well.
    if (!input.audioStreamIds.empty()) {
        Core::Property ids("audioStreamIds");
        ids.SetArrayType();
        for (int id : input.audioStreamIds)
            ids.CreateChildT(std::string(), id);
        node.SetChild(ids);
    }
    // A negative id is not written; the reader's fallback of -1 restores "none".
    if (input.subtitleStreamId >= 0)
        node.SetChildT("subtitleStreamId", input.subtitleStreamId);
    node.SetChildT("externalSubtitles", input.externalSubtitles.utf8string());
    Core::Property kept("keptIntervals");
    kept.SetArrayType();
    for (const KeptInterval& interval : input.keptIntervals) {
        Core::Property item;
        // int64_t is long on some platforms and long long on others; the cast passes the same type
        // on all of them.
        item.SetChildT("start", (long long)interval.start);
        item.SetChildT("end", (long long)interval.end);
        kept.Add(item);
    }
    node.SetChild(kept);
    Core::Property parts("parts");
    parts.SetArrayType();
    for (const ioPath& part : input.parts)
        parts.CreateChildT(std::string(), part.utf8string());
    node.SetChild(parts);
    node.SetChildT("duration", (long long)input.duration);
    node.SetChildT("encodeVideo", input.encodeVideo);
    node.SetChildT("encodeAudio", input.encodeAudio);
    // Effects that change nothing are left out, and the reader keeps the default ones. The node
    // brings its own name, which must be the "videoEffects" the reader looks for.
    if (!input.videoEffects.IsIdentity())
        node.SetChild(input.videoEffects.ToProperty());
    if (!input.audioEffects.IsIdentity())
        node.SetChild(input.audioEffects.ToProperty());
    return node;
}

ConversionInput InputFromProperty(const Core::Property& node)
{
    ConversionInput input;
    input.path = ioPath(ReadString(node, "path"));
    input.videoStream = int(ReadInt(node, "videoStream", -1));
    input.coverStream = int(ReadInt(node, "coverStream", -1));
    if (const Core::Property* audio = node.FindChild("audioStreams"); audio && audio->IsNode()) {
        for (const Core::Property& child : audio->GetChildren()) {
            // A skipped entry moves the later ones up: 1, "x", 3 becomes 1, 3, so the stream 3
            // feeds the second output track.
            if (child.IsInt64())
                input.audioStreams.push_back(int(child.GetInt64()));
        }
    }
    input.subtitleStream = int(ReadInt(node, "subtitleStream", -1));
    if (const Core::Property* ids = node.FindChild("audioStreamIds"); ids && ids->IsNode()) {
        for (const Core::Property& child : ids->GetChildren()) {
            if (child.IsInt64())
                input.audioStreamIds.push_back(int(child.GetInt64()));
        }
    }
    input.subtitleStreamId = int(ReadInt(node, "subtitleStreamId", -1));
    input.externalSubtitles = ioPath(ReadString(node, "externalSubtitles"));
    if (const Core::Property* kept = node.FindChild("keptIntervals"); kept && kept->IsNode()) {
        for (const Core::Property& child : kept->GetChildren()) {
            if (!child.IsNode())
                continue;
            KeptInterval interval{ReadInt(child, "start", 0), ReadInt(child, "end", 0)};
            // Drops empty and reversed intervals. One stored with start 5000000 and no end reads
            // as 5000000 to 0 and goes too. If none remains, the list is empty, which stands for
            // the whole input.
            if (interval.end > interval.start)
                input.keptIntervals.push_back(interval);
        }
    }
    if (const Core::Property* parts = node.FindChild("parts"); parts && parts->IsNode()) {
        for (const Core::Property& child : parts->GetChildren()) {
            if (child.IsString())
                input.parts.push_back(ioPath(child.GetString()));
        }
    }
    // A negative duration becomes 0, so that it counts as unknown.
    input.duration = std::max<int64_t>(ReadInt(node, "duration", 0), 0);
    const Core::Property* encodeVideo = node.FindChild("encodeVideo");
    // True only for a stored boolean true; a number or text counts as false.
    input.encodeVideo = encodeVideo && encodeVideo->IsBool() && encodeVideo->GetBool();
    const Core::Property* encodeAudio = node.FindChild("encodeAudio");
    input.encodeAudio = encodeAudio && encodeAudio->IsBool() && encodeAudio->GetBool();
    if (const Core::Property* effects = node.FindChild("videoEffects"))
        input.videoEffects = CompositionVideoEffects::FromProperty(*effects);
    if (const Core::Property* effects = node.FindChild("audioEffects"))
        input.audioEffects = CompositionAudioEffects::FromProperty(*effects);
    return input;
}

} // namespace

Core::Property ConversionJob::ToProperty() const
{
    Core::Property root("conversionJob");
    Core::Property list("inputs");
    list.SetArrayType();
    for (const ConversionInput& input : inputs)
        list.Add(InputToProperty(input));
    root.SetChild(list);
    root.SetChildT("outputPath", outputPath.utf8string());
    root.SetChildT("temporaryOutputPath", temporaryOutputPath.utf8string());
    root.SetChildT("workFolder", workFolder.utf8string());
    root.SetChildT("mode", std::string(ModeName(mode)));
    root.SetChild(OutputSettingsToProperty(settings));
    return root;
}

ConversionJob ConversionJob::FromProperty(const Core::Property& property)
{
    ConversionJob job;
    // A tree that is a plain value gives a default job without inputs, not an error.
    if (!property.IsNode())
        return job;
    if (const Core::Property* list = property.FindChild("inputs"); list && list->IsNode()) {
        for (const Core::Property& child : list->GetChildren()) {
            if (child.IsNode())
                job.inputs.push_back(InputFromProperty(child));
        }
    }
    job.outputPath = ioPath(ReadString(property, "outputPath"));
    job.temporaryOutputPath = ioPath(ReadString(property, "temporaryOutputPath"));
    job.workFolder = ioPath(ReadString(property, "workFolder"));
    job.mode = ModeFromName(ReadString(property, "mode"));
    if (const Core::Property* settings = property.FindChild("outputSettings"))
        job.settings = OutputSettingsFromProperty(*settings);
    return job;
}

void ConversionJob::SaveToFile(const ioPath& path) const
{
    const std::string text = Core::PropertySerializer::ToString(ToProperty(), true);
    // The new name lies in the same folder as the final one, so the rename stays within one file
    // system. For "a.job" it is "a.job.new".
    const std::string partial = path.utf8string() + ".new";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << text;
        // Pushes the buffered text out now, so that a full disk shows in the stream's state before
        // the check. The enclosing block then closes the file ahead of the rename.
        out.flush();
        if (!out)
            throw Core::IOException("Cannot write the job file " + partial);
    }
    if (std::rename(partial.c_str(), path.utf8string().c_str()) != 0) {
        // After a failed rename the partial file is removed before the error is reported.
        std::remove(partial.c_str());
        throw Core::IOException("Cannot write the job file " + path.utf8string());
    }
}

ConversionJob ConversionJob::LoadFromFile(const ioPath& path)
{
    std::ifstream in(path.utf8string(), std::ios::binary);
    if (!in)
        throw Core::IOException("Cannot read the job file " + path.utf8string());
    std::ostringstream text;
    text << in.rdbuf();
    // Only an unreadable file or malformed text throws here; well-formed text with missing keys
    // loads with defaults.
    return FromProperty(Core::PropertySerializer::FromString(text.str()));
}

} // namespace Media
} // namespace Brenic
