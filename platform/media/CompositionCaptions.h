// The captions settings tree as the conversion reads it (text, font, colours, frame) and the
// font file a caption is drawn with. The tree's font and colours are Qt's serialised forms in
// hex; they are read here without the GUI library, which the conversion does not link.
#pragma once

#include "core/Property.h"

#include <cstdint>
#include <string>

namespace Brenic {
namespace Media {

struct CaptionKeys {
    inline static const std::string TEXT = "$$CAPTIONS_TEXT$$";
    inline static const std::string FONT = "$$CAPTIONS_FONT$$";
    inline static const std::string FILL_COLOR = "$$CAPTIONS_FILL_COLOR$$";
    inline static const std::string OUTLINE_COLOR = "$$CAPTIONS_OUTLINE_COLOR$$";
    inline static const std::string TRANSPARENCY = "$$CAPTIONS_TRANSPARENCY$$";
    // The frame of an overlay relative to its picture (captions, a watermark, a crop).
    inline static const std::string FRAME_X = "$$SELECTION_FRAME_X$$";
    inline static const std::string FRAME_Y = "$$SELECTION_FRAME_Y$$";
    inline static const std::string FRAME_WIDTH = "$$SELECTION_FRAME_WIDTH$$";
    inline static const std::string FRAME_HEIGHT = "$$SELECTION_FRAME_HEIGHT$$";
};

struct CaptionFont {
    std::string family;
    double pointSize = -1;
    int weight = 50;  // Qt's scale: 50 normal, 75 bold
    bool italic = false;
};

// The captions overlay entry of a video effect list (a video mixer marked as the captions) that
// places the captions of these settings: false when they hold no text.
bool MakeCaptionsOverlay(const Core::Property& settings, Core::Property& entry);
// Whether the two settings hold the same caption frame (all four keys, exactly).
bool SameCaptionsFrame(const Core::Property& a, const Core::Property& b);

// From the hex forms; false (the result untouched) when the text is not one.
bool DecodeCaptionFont(const std::string& hex, CaptionFont& font);
// 0xRRGGBBAA.
bool DecodeCaptionColour(const std::string& hex, uint32_t& rgba);

// The file of the installed font that best matches (fontconfig's choice); empty when there is none.
std::string FindFontFile(const std::string& family, bool bold, bool italic);
// The width in pixels of the widest line of the text (UTF-8) at that pixel size: the advances of
// its glyphs. 0 when the font cannot be read.
double MeasureTextWidth(const std::string& fontFile, const std::string& text, int pixelSize);

} // namespace Media
} // namespace Brenic
