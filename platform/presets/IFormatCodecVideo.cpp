/*
 * Finds accelerated codecs by the suffix of the implementation names that the core's codec factory
 * reports. The public methods only pick a direction, then hand over to Collect for a list of codec
 * ids or to Find for one implementation name. Both run on ForEachAccelerated, which takes the
 * suffixes for the type and calls back for each match. Nothing is cached, so a query that has
 * suffixes to look for asks the factory again.
 */
#include "presets/IFormatCodecVideo.h"

#include "media/CoreManager.h"

namespace Brenic {
namespace Conf {

namespace {

// The name suffix FFmpeg gives the implementations of one accelerator.
std::vector<std::string> Suffixes(IFormatCodecVideo::AcceleratorType type, bool encoder)
{
    // The decoder-only type has no encoder suffix, so asking it for encoders finds nothing.
    // ACCELERATOR_INTEL_SW ends in the default branch.
    switch (type) {
    case IFormatCodecVideo::ACCELERATOR_NVIDIA:
        return encoder ? std::vector<std::string>{"_nvenc"} : std::vector<std::string>{"_cuvid"};
    case IFormatCodecVideo::ACCELERATOR_NVIDIA_DECODER:
        return encoder ? std::vector<std::string>{} : std::vector<std::string>{"_cuvid"};
    case IFormatCodecVideo::ACCELERATOR_INTEL_HW:
        return {"_qsv"};
    default:
        return {};
    }
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test keeps the subtraction from wrapping below zero and also rejects a bare suffix.
    // For "h264_cuvid" and "_cuvid" the comparison starts at 10 - 6 = 4.
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Walks the core's implementations of one direction and calls fn(codec id, implementation name)
// for each accelerated implementation of the type.
template <class Fn>
void ForEachAccelerated(IFormatCodecVideo::AcceleratorType type, bool encoder, Fn&& fn)
{
    const std::vector<std::string> suffixes = Suffixes(type, encoder);
    if (suffixes.empty())
        return;
    const SP<Core::ICodecFactory> factory = Core::CoreManager::Instance().GetCodecFactory();
    const std::vector<Core::CodecImplementation> all =
        encoder ? factory->GetEncoderImplementations() : factory->GetDecoderImplementations();
    for (const Core::CodecImplementation& implementation : all) {
        for (const std::string& suffix : suffixes) {
            if (EndsWith(implementation.name, suffix)) {
                fn(implementation.codecId, implementation.name);
                // Reports an implementation once even if several suffixes were to fit.
                break;
            }
        }
    }
}

void Collect(IFormatCodecVideo::AcceleratorType type, bool encoder, std::vector<std::string>& out)
{
    out.clear();
    ForEachAccelerated(type, encoder, [&](const std::string& codecId, const std::string&) {
        // Several implementations may share a codec id; the first one adds it. The return leaves
        // only the lambda, so the walk goes on.
        for (const std::string& known : out)
            if (known == codecId)
                return;
        out.push_back(codecId);
    });
}

std::string Find(IFormatCodecVideo::AcceleratorType type, bool encoder, const std::string& codecId)
{
    std::string found;
    ForEachAccelerated(type, encoder, [&](const std::string& id, const std::string& name) {
        // The first match wins; later ones are still visited but ignored.
        if (found.empty() && id == codecId)
            found = name;
    });
    return found;
}

} // namespace

void IFormatCodecVideo::GetAcceleratedDecoderCodecs(AcceleratorType type, std::vector<std::string>& out)
{
    Collect(type, false, out);
}

void IFormatCodecVideo::GetAcceleratedEncoderCodecs(AcceleratorType type, std::vector<std::string>& out)
{
    Collect(type, true, out);
}

std::string IFormatCodecVideo::GetAcceleratedDecoder(AcceleratorType type, const std::string& codecId)
{
    return Find(type, false, codecId);
}

std::string IFormatCodecVideo::GetAcceleratedEncoder(AcceleratorType type, const std::string& codecId)
{
    return Find(type, true, codecId);
}

} // namespace Conf
} // namespace Brenic
