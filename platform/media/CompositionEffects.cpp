/*
 * Turns the effects of a list into plain values and those values into FFmpeg filters.
 * FromEffectList reads the list, ToProperty and FromProperty carry the values through a property
 * tree and back, and AddFilters appends filters to a chain in the order the frames pass them.
 * Watermark and caption places are fractions of the cropped and turned picture, so the size
 * arithmetic of OutputSize and of the crop filter has to agree. Burnt-in subtitles are set
 * separately by SetBurntSubtitles. Stabilising takes two graphs: one built from the DetectionPass
 * copy writes the motion file, the other reads it.
 */
#include "media/CompositionEffects.h"

#include "media/CompositionCaptions.h"
#include "media/CompositionCutList.h"
#include "media/EffectListHelpers.h"
#include "proc/FilterClassIds.h"
#include "media/SafeInput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace Brenic {
namespace Media {

namespace {

// The subtitles' distance from the edge where the drawer moves them nowhere.
constexpr int kSubtitleMargin = 10;

// Microseconds as seconds, exactly.
std::string Seconds(long long microseconds)
{
    // The sign is written apart because the whole seconds alone would lose it: -500000 / 1000000
    // is 0, yet the text must be "-0.500000".
    char text[64];
    std::snprintf(text, sizeof(text), "%s%lld.%06lld", microseconds < 0 ? "-" : "", std::llabs(microseconds) / 1000000,
                  std::llabs(microseconds) % 1000000);
    return text;
}

// Writes six significant digits, so 1.0 + 20 / 127.0 becomes "1.15748".
std::string Number(double v)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%.6g", v);
    return text;
}

// The one list of keys for both directions: f is a Writer or a Reader, and the type of the field
// picks the overload. A field left out here would be neither saved nor restored, and operator==
// would not notice it either, since it compares the saved trees.
template <class F>
void VideoFields(F&& f, CompositionVideoEffects& e)
{
    f("cropLeft", e.cropLeft);
    f("cropTop", e.cropTop);
    f("cropRight", e.cropRight);
    f("cropBottom", e.cropBottom);
    f("rotation", e.rotation);
    f("flipHorizontal", e.flipHorizontal);
    f("flipVertical", e.flipVertical);
    f("flipFirst", e.flipFirst);
    f("colours", e.colours);
    f("brightness", e.brightness);
    f("contrast", e.contrast);
    f("saturation", e.saturation);
    f("hue", e.hue);
    f("autoContrast", e.autoContrast);
    f("whiteBalance", e.whiteBalance);
    f("denoise", e.denoise);
    f("lumaSpatial", e.lumaSpatial);
    f("chromaSpatial", e.chromaSpatial);
    f("lumaTemporal", e.lumaTemporal);
    f("chromaTemporal", e.chromaTemporal);
    f("watermarkPath", e.watermarkPath);
    f("watermarkX", e.watermarkX);
    f("watermarkY", e.watermarkY);
    f("watermarkWidth", e.watermarkWidth);
    f("watermarkHeight", e.watermarkHeight);
    f("watermarkAlpha", e.watermarkAlpha);
    f("watermarkKeepRatio", e.watermarkKeepRatio);
    f("stabilise", e.stabilise);
    f("stabiliseShakiness", e.stabiliseShakiness);
    f("stabiliseAccuracy", e.stabiliseAccuracy);
    f("stabiliseStepSize", e.stabiliseStepSize);
    f("stabiliseMinContrast", e.stabiliseMinContrast);
    f("stabiliseSmoothing", e.stabiliseSmoothing);
    f("stabiliseOptimalZoom", e.stabiliseOptimalZoom);
    f("stabiliseInterpolation", e.stabiliseInterpolation);
    f("stabiliseCameraPath", e.stabiliseCameraPath);
    f("stabiliseTripod", e.stabiliseTripod);
    f("stabiliseRelative", e.stabiliseRelative);
    f("stabiliseCropBlack", e.stabiliseCropBlack);
    f("stabilisePass", e.stabilisePass);
    f("stabiliseFile", e.stabiliseFile);
    f("captionText", e.captionText);
    f("captionFont", e.captionFont);
    f("captionBold", e.captionBold);
    f("captionItalic", e.captionItalic);
    f("captionFill", e.captionFill);
    f("captionOutline", e.captionOutline);
    f("captionX", e.captionX);
    f("captionY", e.captionY);
    f("captionWidth", e.captionWidth);
    f("captionHeight", e.captionHeight);
    f("burntSubtitlesFile", e.burntSubtitlesFile);
    f("burntSubtitlesStream", e.burntSubtitlesStream);
    f("burntSubtitlesEncoding", e.burntSubtitlesEncoding);
    f("burntSubtitlesAlignment", e.burntSubtitlesAlignment);
    f("burntSubtitlesMargin", e.burntSubtitlesMargin);
    f("burntSubtitlesShift", e.burntSubtitlesShift);
    f("burntSubtitlesKept", e.burntSubtitlesKept);
    f("burntSubtitlesStart", e.burntSubtitlesStart);
}

// Does for the audio values what VideoFields does for the video ones. A new field needs a type
// that Reader has an overload for, because its references bind to the exact type only.
template <class F>
void AudioFields(F&& f, CompositionAudioEffects& e)
{
    f("volume", e.volume);
    f("normalize", e.normalize);
    f("noiseGate", e.noiseGate);
    f("gateThreshold", e.gateThreshold);
    f("gateAttack", e.gateAttack);
    f("gateRelease", e.gateRelease);
    f("gateRange", e.gateRange);
}

// Stores each field as a child of p under its key.
struct Writer {
    Core::Property& p;
    // Widened so that the tree holds a 64-bit integer, which is what Reader tests for.
    void operator()(const char* key, const int& v) { p.SetChildT(key, (long long)v); }
    void operator()(const char* key, const long long& v) { p.SetChildT(key, v); }
    void operator()(const char* key, const bool& v) { p.SetChildT(key, v); }
    void operator()(const char* key, const double& v) { p.SetChildT(key, v); }
    void operator()(const char* key, const std::string& v) { p.SetChildT(key, v); }
    // The numbers become children of one list node in their order. They all share the name "n",
    // because their place carries the meaning and Reader does not look at the name.
    void operator()(const char* key, const std::vector<long long>& v)
    {
        Core::Property list(key);
        for (const long long n : v)
            list.Add(Core::Property("n", n));
        p.SetChild(list);
    }
};

// A missing key or a value of an unexpected type leaves the field as it was. FromProperty starts
// from a default object, so a tree that lacks a field gives that field its default.
struct Reader {
    const Core::Property& p;
    void operator()(const char* key, int& v)
    {
        // A boolean is accepted for a number as well.
        if (const Core::Property* c = p.FindChild(key); c && (c->IsInt64() || c->IsBool()))
            v = int(c->GetInt64());
    }
    void operator()(const char* key, long long& v)
    {
        if (const Core::Property* c = p.FindChild(key); c && c->IsInt64())
            v = c->GetInt64();
    }
    void operator()(const char* key, bool& v)
    {
        if (const Core::Property* c = p.FindChild(key); c && c->IsBool())
            v = c->GetBool();
    }
    void operator()(const char* key, double& v)
    {
        // An integer is accepted too, so a whole number stored without a fraction still loads.
        if (const Core::Property* c = p.FindChild(key); c && (c->IsDouble() || c->IsInt64()))
            v = c->GetDouble();
    }
    void operator()(const char* key, std::string& v)
    {
        if (const Core::Property* c = p.FindChild(key); c && c->IsString())
            v = c->GetString();
    }
    void operator()(const char* key, std::vector<long long>& v)
    {
        const Core::Property* c = p.FindChild(key);
        if (!c || !c->IsNode())
            return;
        // Cleared only once the node is known to exist; before that the old contents stay.
        // Children that are not integers are skipped, which shifts the later ones forward.
        v.clear();
        for (const Core::Property& n : c->GetChildren())
            if (n.IsInt64())
                v.push_back(n.GetInt64());
    }
};

// 0xRRGGBBAA as the filters read a colour.
std::string Colour(long long rgba)
{
    // The mask keeps the low 32 bits, so even a negative value prints eight digits and fits the
    // buffer; 0xffff becomes "0x0000ffff".
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08llx", rgba & 0xffffffffLL);
    return text;
}

int Int(const Core::Property& p, const std::string& key)
{
    // A missing key or another type counts as 0, which for a crop edge means that nothing is cut
    // off.
    const Core::Property* c = p.FindChild(key);
    return c && (c->IsInt64() || c->IsBool()) ? int(c->GetInt64()) : 0;
}

} // namespace

// Tests the switches and not the values behind them, since AddFilters reads those only when the
// switch is on: a brightness of 20 with colours off is still an identity. flipFirst is left out
// because it only orders flips that are tested themselves.
bool CompositionVideoEffects::IsIdentity() const
{
    return cropLeft == 0 && cropTop == 0 && cropRight == 0 && cropBottom == 0 && rotation == 0 && !flipHorizontal &&
           !flipVertical && !colours && !autoContrast && !whiteBalance && !denoise && watermarkPath.empty() &&
           !stabilise && captionText.empty() && burntSubtitlesFile.empty();
}

// Gives the settings for the measuring run of the stabiliser. Crop, turn, colours and denoising
// stay as they are, so that the motions are measured on the same pictures the second run will
// move. That second run needs StabilisePass::Transform and the same file name.
CompositionVideoEffects CompositionVideoEffects::DetectionPass(const std::string& file) const
{
    CompositionVideoEffects e = *this;
    e.stabilisePass = int(StabilisePass::Detect);
    e.stabiliseFile = file;
    // What comes after the stabiliser does not change the motions it measures.
    e.watermarkPath.clear();
    e.captionText.clear();
    e.burntSubtitlesFile.clear();
    return e;
}

void CompositionVideoEffects::OutputSize(int width, int height, AVRational sar, int& outWidth, int& outHeight,
                                         AVRational& outSar) const
{
    // The size never falls below 2, however much is cut off. AddFilters applies the same limit to
    // its crop filter; changing one without the other would misplace the overlays.
    outWidth = std::max(width - cropLeft - cropRight, 2);
    outHeight = std::max(height - cropTop - cropBottom, 2);
    outSar = sar;
    // Odd values are quarter turns, which swap the sides: 1920x1080 with 100 cut left and right is
    // 1720x1080 and comes out as 1080x1720.
    if (rotation % 2 != 0) {
        std::swap(outWidth, outHeight);
        // The pixel shape turns with the picture, 4:3 becoming 3:4. An unknown ratio such as 0/1
        // is passed on as it is, because inverting it would put 0 in the denominator.
        if (sar.num > 0 && sar.den > 0)
            outSar = AVRational{sar.den, sar.num};
    }
}

// Appends in the order crop, flips and turn, colours, denoising, stabiliser, subtitles, watermark,
// caption. width and height are those of the picture before the crop. The overlays come after the
// turn and the stabiliser, so they stand upright and do not move with the correction.
void CompositionVideoEffects::AddFilters(CompositionFilterGraph& graph, std::vector<AVFilterContext*>& chain,
                                         int width, int height) const
{
    if (cropLeft || cropTop || cropRight || cropBottom) {
        const int w = std::max(width - cropLeft - cropRight, 2);
        const int h = std::max(height - cropTop - cropBottom, 2);
        // The position is limited so that the rectangle stays inside the picture: at a width of
        // 100 with cropLeft 120, w is 2 and x becomes 98. "exact" stops the filter from rounding
        // to the chroma grid, which would make the size differ from OutputSize.
        chain.push_back(graph.Add("crop", {{"w", std::to_string(w)},
                                           {"h", std::to_string(h)},
                                           {"x", std::to_string(std::clamp(cropLeft, 0, width - w))},
                                           {"y", std::to_string(std::clamp(cropTop, 0, height - h))},
                                           {"exact", "1"}}));
    }
    // Runs either before or after the turn, as flipFirst says. The order matters for quarter
    // turns: a horizontal flip before one gives the same picture as a vertical flip after it.
    const auto flips = [&] {
        if (flipHorizontal)
            chain.push_back(graph.Add("hflip"));
        if (flipVertical)
            chain.push_back(graph.Add("vflip"));
    };
    if (flipFirst)
        flips();
    switch (rotation) {
    case 1:
        chain.push_back(graph.Add("transpose", {{"dir", "clock"}}));
        break;
    // A half turn equals mirroring in both directions, so no transpose is needed.
    case 2:
        chain.push_back(graph.Add("hflip"));
        chain.push_back(graph.Add("vflip"));
        break;
    case 3:
        chain.push_back(graph.Add("transpose", {{"dir", "cclock"}}));
        break;
    default:
        break;
    }
    if (!flipFirst)
        flips();
    // With an independence of 0 the three colour channels are stretched together, so the contrast
    // changes without shifting the colours.
    if (autoContrast)
        chain.push_back(graph.Add("normalize", {{"independence", "0"}}));
    if (whiteBalance)
        chain.push_back(graph.Add("grayworld"));
    if (colours) {
        // The values are scaled to the filter's own ranges, where 0, 1 and 1 are neutral:
        // brightness 51 gives 0.2, contrast 127 gives 2 and saturation -100 gives 0, a grey
        // picture. When all three are zero the filter is left out.
        if (brightness || contrast || saturation)
            chain.push_back(graph.Add("eq", {{"brightness", Number(brightness / 255.0)},
                                             {"contrast", Number(1.0 + contrast / 127.0)},
                                             {"saturation", Number(1.0 + saturation / 100.0)}}));
        if (hue)
            chain.push_back(graph.Add("hue", {{"h", Number(hue)}}));
    }
    // The strengths go to the filter as they are; FromEffectList sets the switch only if at least
    // one of them is above zero.
    if (denoise)
        chain.push_back(graph.Add("hqdn3d", {{"luma_spatial", Number(lumaSpatial)},
                                             {"chroma_spatial", Number(chromaSpatial)},
                                             {"luma_tmp", Number(lumaTemporal)},
                                             {"chroma_tmp", Number(chromaTemporal)}}));
    // The values are clamped to what the filter's options accept, since an option out of range
    // would be refused. Here "tripod" is the number of the reference frame, so 1 compares every
    // picture with the first, and 0 turns that off.
    if (stabilise && stabilisePass == int(StabilisePass::Detect)) {
        chain.push_back(graph.Add("vidstabdetect", {{"result", stabiliseFile},
                                                    {"shakiness", std::to_string(std::clamp(stabiliseShakiness, 1, 10))},
                                                    {"accuracy", std::to_string(std::clamp(stabiliseAccuracy, 1, 15))},
                                                    {"stepsize", std::to_string(std::clamp(stabiliseStepSize, 1, 32))},
                                                    {"mincontrast", Number(std::clamp(stabiliseMinContrast, 0, 100) / 100.0)},
                                                    {"tripod", stabiliseTripod ? "1" : "0"}}));
        return;  // the detection only measures: nothing after it changes what it sees
    }
    // Needs the file that a finished detection run has written. If stabilise is on but
    // stabilisePass names neither run, no stabiliser is added.
    if (stabilise && stabilisePass == int(StabilisePass::Transform)) {
        // The order is that of the setting's values; the clamp below keeps the index within these
        // four names.
        static const char* const interpolations[] = {"no", "linear", "bilinear", "bicubic"};
        chain.push_back(graph.Add("vidstabtransform",
                                  {{"input", stabiliseFile},
                                   {"smoothing", std::to_string(std::clamp(stabiliseSmoothing, 0, 1000))},
                                   {"optalgo", stabiliseCameraPath == 0 ? "gauss" : "avg"},
                                   {"optzoom", std::to_string(std::clamp(stabiliseOptimalZoom, 0, 2))},
                                   {"interpol", interpolations[std::clamp(stabiliseInterpolation, 0, 3)]},
                                   {"crop", stabiliseCropBlack ? "black" : "keep"},
                                   {"relative", stabiliseRelative ? "1" : "0"},
                                   {"tripod", stabiliseTripod ? "1" : "0"}}));
    }
    if (!burntSubtitlesFile.empty()) {
        // The file is read by the filter itself (a file, never another protocol); its name, the
        // encoding and the style are option values. The filter draws at the picture's time, so a
        // shift moves the picture's clock back for it and forward again after.
        const bool shifted = burntSubtitlesShift != 0;
        // The same text is subtracted before the subtitles and added after them, so the two cancel
        // exactly.
        const std::string shift = Seconds(burntSubtitlesShift);
        // With cuts, the output's clock goes back onto the source's (and back again after):
        // in each kept part the two differ by where it starts in each.
        std::string toSource, toOutput;
        // The list is flat: start, end, start, end, in microseconds. With fewer than two numbers
        // there are no cuts and both expressions stay empty.
        if (burntSubtitlesKept.size() >= 2) {
            std::vector<KeptInterval> kept;
            for (size_t i = 0; i + 1 < burntSubtitlesKept.size(); i += 2)
                kept.push_back(KeptInterval{burntSubtitlesKept[i], burntSubtitlesKept[i + 1]});
            // Sorts and merges the parts, so that they lie in time order as the nested conditions
            // below require.
            const CompositionCutList cuts(kept);
            int64_t output = 0;
            std::vector<std::pair<int64_t, int64_t>> starts;  // output and source start of each part
            for (const KeptInterval& k : cuts.Intervals()) {
                starts.emplace_back(output, k.start);
                output += k.end - k.start;
            }
            // Builds a setpts expression that adds the difference of the part a picture lies in.
            // With [5 s, 10 s) and [20 s, 30 s) kept, the parts start at 0 and 5 in the output.
            // Toward the source this gives if(lt(T,5.000000),5.000000,15.000000), so 6 s becomes
            // 21 s; the way back gives if(lt(T,20.000000),-5.000000,-15.000000), and 21 s becomes
            // 6 s again.
            const auto piecewise = [&](bool fromOutput) {
                // if(lt(T,next start),difference,...): the difference of the part T lies in.
                std::string expr, close;
                for (size_t i = 0; i < starts.size(); ++i) {
                    const std::string difference =
                        Seconds((starts[i].second - starts[i].first) * (fromOutput ? 1 : -1));
                    // The last part needs no condition: whatever lies beyond the earlier
                    // boundaries takes its difference.
                    if (i + 1 == starts.size()) {
                        expr += difference;
                        break;
                    }
                    // The boundary must be on the clock that T shows at that point: output time on
                    // the way to the source, source time on the way back.
                    const std::string next = Seconds(fromOutput ? starts[i + 1].first : starts[i + 1].second);
                    expr += "if(lt(T," + next + ")," + difference + ",";
                    close += ")";
                }
                return "PTS+(" + expr + close + ")/TB";
            };
            toSource = piecewise(true);
            toOutput = piecewise(false);
        }
        const std::string start = Seconds(burntSubtitlesStart);
        // Start, cuts and shift are taken off in this order and put back in reverse, so each
        // picture leaves with the time it came with. With a start of 2 s, a shift of 1 s and no
        // cuts, a picture at 10 s gets the text of 7 s and leaves at 10 s again. A positive shift
        // thus shows the subtitles later.
        if (burntSubtitlesStart != 0)
            chain.push_back(graph.Add("setpts", {{"expr", "PTS-(" + start + ")/TB"}}));
        if (!toSource.empty())
            chain.push_back(graph.Add("setpts", {{"expr", toSource}}));
        if (shifted)
            chain.push_back(graph.Add("setpts", {{"expr", "PTS-(" + shift + ")/TB"}}));
        CompositionFilterGraph::Options options{
            {"filename", "file:" + burntSubtitlesFile},
            {"stream_index", std::to_string(std::max(burntSubtitlesStream, 0))},
            {"force_style", "Alignment=" + std::to_string(std::clamp(burntSubtitlesAlignment, 1, 11)) +
                                ",MarginV=" + std::to_string(std::max(burntSubtitlesMargin, 0))}};
        // Without a known encoding the option is left out and the filter's own default applies.
        if (!burntSubtitlesEncoding.empty())
            options.push_back({"charenc", burntSubtitlesEncoding});
        chain.push_back(graph.Add("subtitles", options));
        if (shifted)
            chain.push_back(graph.Add("setpts", {{"expr", "PTS+(" + shift + ")/TB"}}));
        if (!toOutput.empty())
            chain.push_back(graph.Add("setpts", {{"expr", toOutput}}));
        // The start was taken off first, so it is added last.
        if (burntSubtitlesStart != 0)
            chain.push_back(graph.Add("setpts", {{"expr", "PTS+(" + start + ")/TB"}}));
    }
    if (!watermarkPath.empty() && watermarkWidth > 0 && watermarkHeight > 0) {
        // The image is read by the graph's own source; its name is an option value, and only a
        // file is opened. The last picture of the image stays over every picture of the video.
        int w = 0, h = 0;
        AVRational ignored{};
        // Only the size is needed here, so a square pixel shape stands in. For 1920x1080 turned by
        // a quarter the picture is 1080 wide, and a watermarkWidth of 0.25 gives 270 pixels.
        OutputSize(width, height, AVRational{1, 1}, w, h, ignored);
        const int frameWidth = std::max(int(std::lround(w * watermarkWidth)), 1);
        const int frameHeight = std::max(int(std::lround(h * watermarkHeight)), 1);
        // Read by the picture reader the file opens with safely. A file that is no longer a picture
        // (a playlist or a list put in its place since it was chosen) is not read: a transparent
        // picture takes its place, so the watermark is left out.
        const std::string format = SafePictureFormat(ioPath(watermarkPath.c_str()));
        AVFilterContext* image =
            format.empty() ? graph.Add("color", {{"color", "black@0"}, {"size", "2x2"}, {"duration", "0.04"}})
                           : graph.Add("movie", {{"filename", MakeFileUrl(ioPath(watermarkPath.c_str()))},
                                                 {"format_name", format}});
        CompositionFilterGraph::Options size{{"w", std::to_string(frameWidth)}, {"h", std::to_string(frameHeight)}};
        // The image then fits inside the frame instead of filling it: 200x100 in a frame of
        // 100x100 becomes 100x50. It is placed by its top left corner, so the spare room is on the
        // right or at the bottom.
        if (watermarkKeepRatio)
            size.push_back({"force_original_aspect_ratio", "decrease"});
        AVFilterContext* scaled = graph.Add("scale", size);
        // The image may come without an alpha channel, and the mixer after this needs one to
        // scale.
        AVFilterContext* rgba = graph.Add("format", {{"pix_fmts", "rgba"}});
        // Multiplies the image's own alpha, so its transparent parts stay transparent; 128 gives a
        // factor of 0.501961.
        AVFilterContext* opacity = graph.Add("colorchannelmixer", {{"aa", Number(std::clamp(watermarkAlpha, 0, 255) / 255.0)}});
        graph.Chain({image, scaled, rgba, opacity});
        AVFilterContext* overlay = graph.Add("overlay", {{"x", std::to_string(int(std::lround(w * watermarkX)))},
                                                         {"y", std::to_string(int(std::lround(h * watermarkY)))},
                                                         {"eof_action", "repeat"}});
        // The image filters form a side branch that ends in the overlay's second input. Only the
        // overlay joins the chain, which leaves its first input to the video.
        graph.LinkInput(opacity, overlay, 1);
        chain.push_back(overlay);
    }
    if (!captionText.empty() && captionWidth > 0 && captionHeight > 0) {
        // One renderer for the preview and the conversion: the text is an option value taken as
        // it stands (no expansion of its % sequences), drawn with the installed font that best
        // matches the caption's, centred in the frame.
        int w = 0, h = 0;
        AVRational ignored{};
        OutputSize(width, height, AVRational{1, 1}, w, h, ignored);
        // The caption's place in pixels of the cropped and turned picture; it is kept in fractions
        // of a pixel until the text is centred.
        const double left = w * captionX, top = h * captionY;
        const double frameWidth = w * captionWidth, frameHeight = h * captionHeight;
        // Each line break adds a line, so "a\nb" has two, and a break at the end counts as an
        // empty line.
        const int lines = 1 + int(std::count(captionText.begin(), captionText.end(), '\n'));
        const std::string font = FindFontFile(captionFont, captionBold, captionItalic);
        // The lines fill the frame's height, or its width where they are longer than it.
        int size = std::max(int(frameHeight / lines / 1.2), 4);
        // The height gives the first size: 120 pixels for two lines give 120 / 2 / 1.2 = 50. If
        // the text is then 800 wide in a frame of 400, the size is scaled to 25, as the width
        // grows roughly with the size. The division is only reached with a width above that of the
        // frame, so never with zero.
        if (const double textWidth = MeasureTextWidth(font, captionText, size); textWidth > frameWidth)
            size = std::max(int(size * frameWidth / textWidth), 4);
        // text_w and text_h are filled in by the filter from the text it really draws, so the
        // centring does not depend on the measured width: with left 100, a frame of 400 and a text
        // of 300, x is 150. The border grows with the text, 3 pixels at size 50, but is at least
        // 1.
        CompositionFilterGraph::Options options{
            {"text", captionText},
            {"expansion", "none"},
            {"fontsize", std::to_string(size)},
            {"fontcolor", Colour(captionFill)},
            {"bordercolor", Colour(captionOutline)},
            {"borderw", std::to_string(std::max(size / 16, 1))},
            {"line_spacing", "0"},
            {"x", Number(left) + "+(" + Number(frameWidth) + "-text_w)/2"},
            {"y", Number(top) + "+(" + Number(frameHeight) + "-text_h)/2"}};
        // If no font file was found, the choice is left to the filter.
        if (!font.empty())
            options.push_back({"fontfile", font});
        chain.push_back(graph.Add("drawtext", options));
    }
}

namespace {

// Looks only at the first child of the merge list. Null means that the entry has no such settings,
// and the caller then leaves its overlay out.
const Core::Property* CombiningSettings(const Core::Property& mixer)
{
    const Core::Property* merge = mixer.FindChild(Proc::MetaGraph::MERGE_WITH);
    return merge && merge->Count() > 0 ? merge->GetChild(0).FindChild(Proc::MetaGraph::MERGE_SETTINGS) : nullptr;
}

// Reads a number where the overload above writes one. A missing value is 0; for the width or the
// height of a caption this means that AddFilters draws none.
double Number(const Core::Property& p, const std::string& key)
{
    const Core::Property* c = p.FindChild(key);
    return c && (c->IsDouble() || c->IsInt64()) ? c->GetDouble() : 0.0;
}

// The captions overlay: its place from the list's entry, its text and style from the settings.
void ReadCaptions(CompositionVideoEffects& e, const ClientAPI::EffectList& effects, const Core::Property& captions)
{
    // Text and place are both needed. Nothing is written to e before both are found, so an
    // incomplete caption leaves the defaults.
    const Core::Property* text = captions.IsNode() ? captions.FindChild(CaptionKeys::TEXT) : nullptr;
    if (!text || !text->IsString() || text->GetString().empty())
        return;
    const Core::Property* place = nullptr;
    // The first mixer entry marked as captions decides, even if it turns out to have no settings.
    for (const Core::Property& entry : effects) {
        if (entry.GetName() == Proc::IFilterVideoMixer::CLASS_ID && entry.ChildExists(Proc::IFilterWatermark::IS_CAPTIONS)) {
            place = CombiningSettings(entry);
            break;
        }
    }
    if (!place)
        return;
    e.captionText = text->GetString();
    e.captionX = Number(*place, Proc::IFilterVideoMixer::SLAVE_RELATIVE_X);
    e.captionY = Number(*place, Proc::IFilterVideoMixer::SLAVE_RELATIVE_Y);
    e.captionWidth = Number(*place, Proc::IFilterVideoMixer::SLAVE_RELATIVE_WIDTH);
    e.captionHeight = Number(*place, Proc::IFilterVideoMixer::SLAVE_RELATIVE_HEIGHT);
    CaptionFont font;
    // Font and colours are optional: one that is missing or cannot be decoded keeps its default
    // and does not drop the caption.
    if (const Core::Property* f = captions.FindChild(CaptionKeys::FONT); f && f->IsString() && DecodeCaptionFont(f->GetString(), font)) {
        e.captionFont = font.family;
        // Reduced to yes or no, because the font search takes a bold flag and not a weight.
        e.captionBold = font.weight >= 63;
        e.captionItalic = font.italic;
    }
    uint32_t rgba = 0;
    if (const Core::Property* c = captions.FindChild(CaptionKeys::FILL_COLOR); c && c->IsString() && DecodeCaptionColour(c->GetString(), rgba))
        e.captionFill = rgba;
    if (const Core::Property* c = captions.FindChild(CaptionKeys::OUTLINE_COLOR); c && c->IsString() && DecodeCaptionColour(c->GetString(), rgba))
        e.captionOutline = rgba;
}

} // namespace

// Fills the subtitle fields from the drawer in the stream's effects. Without a drawer or a file
// name it returns false and changes nothing. burntSubtitlesKept and burntSubtitlesStart are not
// set here, so cuts and a start time have to be filled in separately.
bool CompositionVideoEffects::SetBurntSubtitles(const ClientAPI::EffectList& streamEffects, const std::string& file,
                                                int stream, const std::string& encoding)
{
    const auto drawer = ClientAPI::FindEffectInList(streamEffects, Proc::IFilterSubtitleDrawer::CLASS_ID);
    if (!drawer || file.empty())
        return false;
    // A drawer without stored settings is valid and draws with the defaults.
    Proc::SettingsSubtitleDrawer settings;
    if (const Core::Property* s = drawer->FindChild(Proc::SettingsSubtitleDrawer::CLASS_ID))
        settings = Proc::Property2SettingsSubtitleDrawer(*s);
    using D = Proc::SettingsSubtitleDrawer;
    // The style override takes the older placement codes: 1..3 bottom, 5..7 top, 9..11 middle,
    // each left to right.
    const int row = settings.verticalAlignment == D::V_TOP ? 4 : settings.verticalAlignment == D::V_CENTER ? 8 : 0;
    const int column = settings.horizontalAlignment == D::H_LEFT ? 1 : settings.horizontalAlignment == D::H_RIGHT ? 3 : 2;
    burntSubtitlesFile = file;
    burntSubtitlesStream = std::max(stream, 0);
    burntSubtitlesEncoding = encoding;
    // Top right is 4 + 3 = 7, bottom centre 0 + 2 = 2 and middle left 8 + 1 = 9.
    burntSubtitlesAlignment = row + column;
    // The position moves the subtitles up from where the alignment puts them.
    const int position = std::clamp(settings.verticalPosition, -100, 100);
    // At the top the margin is measured downward from the upper edge, so moving up means a smaller
    // one. A position of 20 gives 30 at the bottom, but at the top 10 - 20, which is limited to 0.
    burntSubtitlesMargin = std::max(kSubtitleMargin + (row == 4 ? -position : position), 0);
    // Used as microseconds, the unit in which AddFilters writes it.
    burntSubtitlesShift = settings.timeShift;
    return true;
}

// Collects the values in one pass over each list. The subtitle fields, stabilisePass and
// stabiliseFile keep their defaults, as they do not come from these effects.
CompositionVideoEffects CompositionVideoEffects::FromEffectList(const ClientAPI::EffectList& effects,
                                                                const std::string& watermarkFile,
                                                                const Core::Property& captionsSettings)
{
    CompositionVideoEffects e;
    ReadCaptions(e, effects, captionsSettings);
    for (const Core::Property& entry : effects) {
        // The image comes from watermarkFile and the entry only says where it goes, so without a
        // file name every entry is passed over.
        if (watermarkFile.empty() || entry.GetName() != Proc::IFilterVideoMixer::CLASS_ID ||
            !entry.ChildExists(Proc::IFilterWatermark::IS_WATERMARK))
            continue;
        const Core::Property* merge = entry.FindChild(Proc::MetaGraph::MERGE_WITH);
        const Core::Property* settings =
            merge && merge->Count() > 0 ? merge->GetChild(0).FindChild(Proc::MetaGraph::MERGE_SETTINGS) : nullptr;
        // The first marked entry decides; a later one is not tried in its place.
        if (!settings)
            break;
        const auto number = [&](const std::string& key) {
            const Core::Property* c = settings->FindChild(key);
            return c && (c->IsDouble() || c->IsInt64()) ? c->GetDouble() : 0.0;
        };
        e.watermarkPath = watermarkFile;
        e.watermarkX = number(Proc::IFilterVideoMixer::SLAVE_RELATIVE_X);
        e.watermarkY = number(Proc::IFilterVideoMixer::SLAVE_RELATIVE_Y);
        e.watermarkWidth = number(Proc::IFilterVideoMixer::SLAVE_RELATIVE_WIDTH);
        e.watermarkHeight = number(Proc::IFilterVideoMixer::SLAVE_RELATIVE_HEIGHT);
        // 0 is fully transparent and 255 leaves the image's own opacity.
        e.watermarkAlpha = Int(*settings, Proc::IBlend::BLENDING_ALPHA);
        break;
    }
    const auto applier = ClientAPI::FindEffectInList(effects, Proc::IFilterApplyEffectsVideo::CLASS_ID);
    // The overlays are entries of the list itself, while the effects below are nested in the
    // applier. Without an applier the overlays already read are therefore still returned.
    if (!applier)
        return e;
    // Remembers whether a turn has been met, since the order of the entries decides whether the
    // flips come before or after it.
    bool turned = false;
    // Where the same kind of effect occurs twice, the values of the later one replace those of the
    // earlier.
    for (const Core::Property& effect : Proc::IFilterApplyEffectsVideo::FilterSettings2SettingsEffects(*applier)) {
        const std::string& name = effect.GetName();
        if (name == Proc::IResize::CLASS_ID) {
            // A negative crop would mean a border around the picture; it is taken as no crop.
            e.cropLeft = std::max(Int(effect, Proc::IResize::CROP_LEFT), 0);
            e.cropTop = std::max(Int(effect, Proc::IResize::CROP_TOP), 0);
            e.cropRight = std::max(Int(effect, Proc::IResize::CROP_RIGHT), 0);
            e.cropBottom = std::max(Int(effect, Proc::IResize::CROP_BOTTOM), 0);
        } else if (name == Proc::SettingsEffectTranspose::CLASS_ID) {
            // Brings any count of quarter turns into 0..3. The remainder of a negative number is
            // negative in C++, hence the added 4: -1 becomes 3, a turn counter-clockwise, and 5
            // becomes 1.
            e.rotation = (Proc::Property2SettingsTranspose(effect).rotation % 4 + 4) % 4;
            turned = true;
        } else if (name == Proc::SettingsEffectFlip::CLASS_ID) {
            const Proc::SettingsEffectFlip flip = Proc::Property2SettingsFlip(effect);
            e.flipHorizontal = flip.horizontal;
            e.flipVertical = flip.vertical;
            e.flipFirst = !turned;
        } else if (name == Proc::IEffectMagicEnhance::CLASS_ID) {
            const Proc::SettingsEffectMagicEnhance c = Proc::IEffectMagicEnhance::Property2Settings(effect);
            // Set even if all values are neutral, so the presence of the effect alone makes
            // IsIdentity false.
            e.colours = true;
            e.brightness = c.brightness;
            e.contrast = c.contrast;
            e.saturation = c.saturation;
            e.hue = c.hue;
            e.autoContrast = c.autoContrast != 0;
            e.whiteBalance = c.whiteBalance != 0;
        } else if (name == Proc::SettingsEffectStabilizer::CLASS_ID) {
            const Proc::SettingsEffectStabilizer st = Proc::Property2SettingsStabilizer(effect);
            // Which of the two runs is meant is not known here; stabilisePass has to be set before
            // the filters are built.
            e.stabilise = true;
            e.stabiliseShakiness = st.shakiness;
            e.stabiliseAccuracy = st.accuracy;
            e.stabiliseStepSize = st.stepSize;
            e.stabiliseMinContrast = st.minContrast;
            e.stabiliseSmoothing = st.smoothing;
            e.stabiliseOptimalZoom = st.optimalZoom;
            e.stabiliseInterpolation = st.interpolation;
            e.stabiliseCameraPath = st.optimisation;
            e.stabiliseTripod = st.tripod;
            e.stabiliseRelative = st.relative;
            e.stabiliseCropBlack = st.cropBlack != 0;
        } else if (name == Proc::SettingsEffectDenoiseChromaLuma::CLASS_ID) {
            const Proc::SettingsEffectDenoiseChromaLuma d = Proc::Property2SettingsChromaLuma(effect);
            // With all four strengths at zero the effect would do nothing, so it does not count as
            // one.
            e.denoise = d.lumaSpatial > 0 || d.chromaSpatial > 0 || d.lumaTemporal > 0 || d.chromaTemporal > 0;
            e.lumaSpatial = d.lumaSpatial;
            e.chromaSpatial = d.chromaSpatial;
            e.lumaTemporal = d.lumaTemporal;
            e.chromaTemporal = d.chromaTemporal;
        }
    }
    // A flip entry without a turn has set flipFirst, although the order then makes no difference.
    // Clearing it makes settings that give the same picture compare equal.
    if (e.flipFirst && e.rotation == 0)
        e.flipFirst = false;
    return e;
}

Core::Property CompositionVideoEffects::ToProperty() const
{
    Core::Property p("videoEffects");
    // VideoFields takes a changeable object because Reader writes through it; the copy lets this
    // method stay const.
    CompositionVideoEffects copy = *this;
    VideoFields(Writer{p}, copy);
    return p;
}

CompositionVideoEffects CompositionVideoEffects::FromProperty(const Core::Property& property)
{
    CompositionVideoEffects e;
    // Anything but a node gives the defaults, which is no error.
    if (property.IsNode())
        VideoFields(Reader{property}, e);
    return e;
}

// Compares the saved trees, so the fields listed in VideoFields are the ones that count.
bool operator==(const CompositionVideoEffects& a, const CompositionVideoEffects& b)
{
    return a.ToProperty() == b.ToProperty();
}

// Appends gate, volume and normaliser in this order. The normaliser comes last, so that it levels
// the sound after the volume change.
void CompositionAudioEffects::AddFilters(CompositionFilterGraph& graph, std::vector<AVFilterContext*>& chain) const
{
    if (noiseGate) {
        // The gate works on the sound as it comes, before the level changes.
        chain.push_back(graph.Add("agate", {{"threshold", Number(std::pow(10.0, gateThreshold / 20.0))},
                                            {"attack", Number(gateAttack * 1000)},
                                            {"release", Number(gateRelease * 1000)},
                                            {"range", Number(gateRange)}}));
    }
    // 100 is the unchanged level and needs no filter; 150 gives a factor of 1.5. Floating-point
    // samples keep a raised level from being clipped before the normaliser.
    if (volume != 100)
        chain.push_back(graph.Add("volume", {{"volume", Number(volume / 100.0)}, {"precision", "float"}}));
    if (normalize) {
        // Short frames and a short window, so that clips of a few seconds are levelled too; the
        // boundary mode keeps the start and the end from fading toward the unlevelled sound.
        chain.push_back(graph.Add("dynaudnorm", {{"framelen", "200"}, {"gausssize", "5"}, {"altboundary", "1"}}));
    }
}

// The volume entry and the applier are independent of each other: either can be missing, and its
// values then stay at their defaults.
CompositionAudioEffects CompositionAudioEffects::FromEffectList(const ClientAPI::EffectList& effects)
{
    CompositionAudioEffects e;
    if (const auto volume = ClientAPI::FindEffectInList(effects, Proc::IFilterAudioVolume::CLASS_ID)) {
        // A negative volume is taken as 0, which is silence.
        if (const Core::Property* v = volume->FindChild(Proc::IFilterAudioVolume::VOLUME_VALUE); v && v->IsInt64())
            e.volume = std::max(int(v->GetInt64()), 0);
        if (const Core::Property* n = volume->FindChild(Proc::IFilterAudioVolume::NORMALIZE_MODE); n && n->IsBool())
            e.normalize = n->GetBool();
    }
    if (const auto applier = ClientAPI::FindEffectInList(effects, Proc::IFilterApplyEffectsAudio::CLASS_ID)) {
        for (const Core::Property& effect : Proc::IFilterApplyEffectsAudio::FilterSettings2SettingsEffects(*applier)) {
            // The gate is the only nested audio effect read here; others are passed over.
            if (effect.GetName() != Proc::SettingsAudioNoiseGate::CLASS_ID)
                continue;
            const Proc::SettingsAudioNoiseGate gate = Proc::Property2SettingsNoiseGate(effect);
            // Finding the effect is enough to switch the gate on, whatever its values. Attack and
            // release are taken as seconds, which AddFilters multiplies by 1000 for the filter.
            e.noiseGate = true;
            e.gateThreshold = gate.threshold;
            e.gateAttack = gate.attack;
            e.gateRelease = gate.release;
            e.gateRange = gate.range;
        }
    }
    return e;
}

Core::Property CompositionAudioEffects::ToProperty() const
{
    Core::Property p("audioEffects");
    // A copy for the same reason as in the video version: AudioFields needs an object it could
    // write to.
    CompositionAudioEffects copy = *this;
    AudioFields(Writer{p}, copy);
    return p;
}

CompositionAudioEffects CompositionAudioEffects::FromProperty(const Core::Property& property)
{
    CompositionAudioEffects e;
    // As with the video values, a property that is not a node gives the defaults.
    if (property.IsNode())
        AudioFields(Reader{property}, e);
    return e;
}

// Equal means equal in every field that AudioFields lists.
bool operator==(const CompositionAudioEffects& a, const CompositionAudioEffects& b)
{
    return a.ToProperty() == b.ToProperty();
}

} // namespace Media
} // namespace Brenic
