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

// Which pass of a stabilisation a conversion runs: the detection writes the picture's motions
// into a file, the transform reads them and steadies the picture. Without a pass (the preview,
// which has no motions) the picture is shown unsteadied.
enum class StabilisePass { None = 0, Detect = 1, Transform = 2 };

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
    // Stabilisation, with the stabiliser record's settings; the pass and the motions file are the
    // conversion's (set for each pass, never taken from the item).
    bool stabilise = false;
    int stabiliseShakiness = 5, stabiliseAccuracy = 15, stabiliseStepSize = 6, stabiliseMinContrast = 25;
    int stabiliseSmoothing = 15, stabiliseOptimalZoom = 1, stabiliseInterpolation = 2, stabiliseCameraPath = 1;
    bool stabiliseTripod = false, stabiliseRelative = true, stabiliseCropBlack = true;
    int stabilisePass = int(StabilisePass::None);
    std::string stabiliseFile;
    // Captions: a text drawn centred into its frame (relative to the picture), as large as the
    // frame's height or width allows; colours as 0xRRGGBBAA.
    std::string captionText;  // UTF-8; empty: no captions
    std::string captionFont;  // the family
    bool captionBold = false, captionItalic = false;
    long long captionFill = 0xffffffffLL, captionOutline = 0x000000ffLL;
    double captionX = 0, captionY = 0, captionWidth = 0, captionHeight = 0;
    // Subtitles burnt into the picture: a subtitle stream of a file (the input's own or an added
    // .srt/.ass), drawn with the drawer's alignment, margin and time shift.
    std::string burntSubtitlesFile;
    int burntSubtitlesStream = 0;       // among the file's subtitle streams
    std::string burntSubtitlesEncoding; // "" guesses
    int burntSubtitlesAlignment = 2;    // 1..3 bottom, 5..7 top, 9..11 middle, each left to right
    int burntSubtitlesMargin = 10;      // from the edge the alignment names
    long long burntSubtitlesShift = 0;  // microseconds the subtitles come later
    // The kept parts of the source, start and end in turn (microseconds; empty keeps all): the
    // picture's clock runs on the output's time line, the subtitles' on the source's.
    std::vector<long long> burntSubtitlesKept;
    // Where the input starts on the output's time line (a later input of a join); the conversion
    // sets it.
    long long burntSubtitlesStart = 0;

    bool IsIdentity() const;
    // The effects of the detection pass of a stabilisation that writes to the given file: those
    // before the stabiliser, which then only measures.
    CompositionVideoEffects DetectionPass(const std::string& file) const;
    // The picture after the crop and the turn.
    void OutputSize(int width, int height, AVRational sampleAspect, int& outWidth, int& outHeight,
                    AVRational& outSampleAspect) const;
    // Appends the filters for a picture of that size to the chain (after its source).
    void AddFilters(CompositionFilterGraph& graph, std::vector<AVFilterContext*>& chain, int width, int height) const;

    // From an item's video effect list; entries it does not know are left out. The watermark's
    // image is the item's watermark file (its place is the list's watermark overlay entry).
    // The captions are drawn where the list holds a captions overlay, with the text and style of
    // the item's captions settings.
    static CompositionVideoEffects FromEffectList(const ClientAPI::EffectList& effects, const std::string& watermarkFile = {},
                                                  const Core::Property& captionsSettings = {});
    // The subtitle drawer of a video stream's own effect list: the item's chosen subtitles burnt
    // in (file and stream as the item names them). False when the list holds no drawer.
    bool SetBurntSubtitles(const ClientAPI::EffectList& streamEffects, const std::string& file, int stream,
                           const std::string& encoding);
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
