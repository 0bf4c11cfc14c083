// The effects of an item as the conversion applies them: read from the item's video and audio
// effect lists (the combined effect filters' entries, the volume entry), carried in the job, and
// added to a stream's filter graph through the libavfilter API (options are set one by one, never
// pasted into a graph text).
#pragma once

#include "core/Property.h"
#include "media/CompositionFilterGraph.h"
#include "media/StreamInfoBase.h"

extern "C" {
#include <libavutil/rational.h>
}

#include <string>
#include <vector>

namespace Brenic {
namespace Media {

struct CompositionVideoEffects {
    // Margins cut off the source picture, in its pixels.
    int cropLeft = 0, cropTop = 0, cropRight = 0, cropBottom = 0;
    int rotation = 0;  // clockwise quarter turns, 0..3
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool flipFirst = false;  // the flip comes before the turn
    // Colours: brightness -255..255 and contrast -127..127 (the colour page's scales, the whole
    // range of the filter's), saturation in per cent (-100..100), hue in degrees.
    bool colours = false;
    int brightness = 0, contrast = 0, saturation = 0, hue = 0;
    bool autoContrast = false;
    bool whiteBalance = false;
    // Denoising strengths (0 off).
    bool denoise = false;
    double lumaSpatial = 0, chromaSpatial = 0, lumaTemporal = 0, chromaTemporal = 0;
    // An image laid over the picture: its file, its frame relative to the picture, its opacity.
    std::string watermarkPath;
    double watermarkX = 0, watermarkY = 0, watermarkWidth = 0, watermarkHeight = 0;
    int watermarkAlpha = 255;          // 0 transparent .. 255 opaque
    bool watermarkKeepRatio = true;    // the image keeps its shape inside the frame

    bool IsIdentity() const;
    // The picture after the crop and the turn.
    void OutputSize(int width, int height, AVRational sampleAspect, int& outWidth, int& outHeight,
                    AVRational& outSampleAspect) const;
    // Appends the filters for a picture of that size to the chain (after its source).
    void AddFilters(CompositionFilterGraph& graph, std::vector<AVFilterContext*>& chain, int width, int height) const;

    // From an item's video effect list; entries it does not know are left out. The watermark's
    // image is the item's watermark file (its place is the list's watermark overlay entry).
    static CompositionVideoEffects FromEffectList(const ClientAPI::EffectList& effects, const std::string& watermarkFile = {});
    Core::Property ToProperty() const;
    static CompositionVideoEffects FromProperty(const Core::Property& property);
    friend bool operator==(const CompositionVideoEffects& a, const CompositionVideoEffects& b);
};

struct CompositionAudioEffects {
    int volume = 100;  // per cent
    bool normalize = false;
    bool noiseGate = false;
    double gateThreshold = -30.0;  // dB
    double gateAttack = 0.03, gateRelease = 0.08, gateRange = 0.01;

    bool IsIdentity() const { return volume == 100 && !normalize && !noiseGate; }
    void AddFilters(CompositionFilterGraph& graph, std::vector<AVFilterContext*>& chain) const;

    static CompositionAudioEffects FromEffectList(const ClientAPI::EffectList& effects);
    Core::Property ToProperty() const;
    static CompositionAudioEffects FromProperty(const Core::Property& property);
    friend bool operator==(const CompositionAudioEffects& a, const CompositionAudioEffects& b);
};

} // namespace Media
} // namespace Brenic
