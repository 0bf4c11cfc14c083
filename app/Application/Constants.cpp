/*
 * Gives the effect ids and setting keys their texts. The caption and selection-frame keys take
 * theirs from Media::CaptionKeys, so that the code that edits a caption and the media code look
 * values up under the same text; the others are spelled out here.
 */
#include "Application/Constants.h"

#include "media/CompositionCaptions.h"

namespace Brenic {

// The extern declarations in the header give these const objects external linkage; without that
// include each would be private to this source file.
const GUIEffectId GUI_EFFECT_ROTATE = "$$GUI_EFFECT_ROTATE$$";
const GUIEffectId GUI_EFFECT_STABILIZER = "$$GUI_EFFECT_STABILIZER$$";
const GUIEffectId GUI_EFFECT_WATERMARK = "$$GUI_EFFECT_WATERMARK$$";
const GUIEffectId GUI_EFFECT_CAPTIONS = "$$GUI_EFFECT_CAPTIONS$$";
const GUIEffectId GUI_EFFECT_ADJUST_COLORS = "$$GUI_EFFECT_ADJUST_COLORS$$";
const GUIEffectId GUI_EFFECT_ADJUST_AUDIO = "$$GUI_EFFECT_ADJUST_AUDIO$$";
const GUIEffectId GUI_EFFECT_CROP = "$$GUI_EFFECT_CROP$$";
// The text does not follow the constant's name, so a search for one does not find the other.
const GUIEffectId GUI_EFFECT_TRIM = "$$FILTER_CUT_CONTROLLER$$";
// These two have no closing "$$"; stored effect lists use exactly these texts.
const GUIEffectId GUI_EFFECT_SUBTITLES = "$$GUI_EFFECT_SUBTITLES";
const GUIEffectId GUI_EFFECT_NONE = "$$GUI_EFFECT_NONE";

const std::string GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO = "$$WATERMARK_KEEP_ASPECT_RATIO$$";
const std::string GUI_EFFECT_WATERMARK_TRANSPARENCY = "$$WATERMARK_TRANSPARENCY$$";
const std::string GUI_EFFECT_WATERMARK_IMAGE_PATH = "$$WATERMARK_IMAGE_PATH$$";
// From here to the frame height a key is changed in Media::CaptionKeys, not here.
const std::string GUI_EFFECT_CAPTIONS_TEXT = Media::CaptionKeys::TEXT;
const std::string GUI_EFFECT_CAPTIONS_FONT = Media::CaptionKeys::FONT;
const std::string GUI_EFFECT_CAPTIONS_FILL_COLOR = Media::CaptionKeys::FILL_COLOR;
const std::string GUI_EFFECT_CAPTIONS_OUTLINE_COLOR = Media::CaptionKeys::OUTLINE_COLOR;
const std::string GUI_EFFECT_CAPTIONS_TRANSPARENCY = Media::CaptionKeys::TRANSPARENCY;
const std::string GUI_EFFECT_SELECTION_FRAME_X = Media::CaptionKeys::FRAME_X;
const std::string GUI_EFFECT_SELECTION_FRAME_Y = Media::CaptionKeys::FRAME_Y;
const std::string GUI_EFFECT_SELECTION_FRAME_WIDTH = Media::CaptionKeys::FRAME_WIDTH;
const std::string GUI_EFFECT_SELECTION_FRAME_HEIGHT = Media::CaptionKeys::FRAME_HEIGHT;
// The work rectangle's keys have no counterpart taken from Media::CaptionKeys.
const std::string GUI_EFFECT_WORK_RECT_WIDTH = "$$WORK_RECT_WIDTH$$";
const std::string GUI_EFFECT_WORK_RECT_HEIGHT = "$$WORK_RECT_HEIGHT$$";
const std::string GUI_EFFECT_WORK_RECT_ASPECT_RATIO = "$$WORK_RECT_ASPECT_RATIO$$";

} // namespace Brenic
