// Constants shared by the whole application: link keys, effect ids and effect-property keys, the
// after-conversion modes and the watch-folder start key.
#pragma once

#include <string>

namespace Brenic {

// Keys of the links that the framework turns into web addresses; the framework knows them by number.
enum URLKeys : int {
    MULTIPLE_AUDIO_MORE_URL_other = 2,
    FEEDBACK_URL = 3,
    REVIEW_FOR_APPSTORE_URL = 11,
    DEVICE_DETECT_MORE_URL = 12,
    FORUM_URL_socialtab = 13,
    FORUM_URL_menu = 14,
    FACEBOOK_URL_socialtab = 15,
    FACEBOOK_URL_menu = 16,
    ODNOKLASSNIKI_URL_socialtab = 17,
    ODNOKLASSNIKI_URL_menu = 18,
    GOOGLE_PLUS_URL_socialtab = 19,
    GOOGLE_PLUS_URL_menu = 20,
    VKONTAKTE_URL_socialtab = 21,
    VKONTAKTE_URL_menu = 22,
    YOU_TUBE_URL_socialtab = 23,
    YOU_TUBE_URL_menu = 24,
    LOSSLESS_ENCODING_MORE_URL_settings = 25,
    FAQ_URL_menu = 26,
    HOMEPAGE_URL_menu = 34,
    HOMEPAGE_URL_menuabout = 35,
    HOMEPAGE_URL_socialtab = 36,
    HOMEPAGE_URL = 37,
    DOWNLOAD_URL_checkupdatest = 38,
    UPGRADE_URL_checkupdatest = 39,
    HELP_URL_menu = 40,
    GET_LAME_URL = 41,
    LIVECHAT_URL_menu = 42,
    LIVECHAT_URL_other = 43,
    BAD_CODECS_PAGE_other = 48,
    CONTACT_SUPPORT_menu = 51,
    GET_MORE_SOFTWARE_URL_menu = 52,
    UPLOAD_ITUNES_URL_other = 53,
    CUSTOM_ABOUT_URL = 54,
    CUSTOM_ABOUT_CAPTION_URL = 55,
    THANK_FOR_INSTALL_URL = 56,
    THANK_FOR_REINSTALL_URL = 57,
    DRIVER_UPDATE_GUIDE_URL_other = 60,
    CHECK_FOR_UPDATES_URL = 61,
    CHANGELOG_URL = 62,
};

// What happens after a conversion run.
enum WhenCompleteMode { WHEN_COMPLETE_DO_NOTHING = 0, WHEN_COMPLETE_SHUT_DOWN = 1, WHEN_COMPLETE_HIBERNATE = 2 };

// The effect being edited.
using GUIEffectId = std::string;

extern const GUIEffectId GUI_EFFECT_ROTATE;
extern const GUIEffectId GUI_EFFECT_STABILIZER;
extern const GUIEffectId GUI_EFFECT_WATERMARK;
extern const GUIEffectId GUI_EFFECT_CAPTIONS;
extern const GUIEffectId GUI_EFFECT_ADJUST_COLORS;
extern const GUIEffectId GUI_EFFECT_ADJUST_AUDIO;
extern const GUIEffectId GUI_EFFECT_CROP;
extern const GUIEffectId GUI_EFFECT_TRIM;
extern const GUIEffectId GUI_EFFECT_SUBTITLES;
extern const GUIEffectId GUI_EFFECT_NONE;

// Children of an effect's settings tree.
extern const std::string GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO;
extern const std::string GUI_EFFECT_WATERMARK_TRANSPARENCY;
extern const std::string GUI_EFFECT_WATERMARK_IMAGE_PATH;
extern const std::string GUI_EFFECT_CAPTIONS_TEXT;
extern const std::string GUI_EFFECT_CAPTIONS_FONT;
extern const std::string GUI_EFFECT_CAPTIONS_FILL_COLOR;
extern const std::string GUI_EFFECT_CAPTIONS_OUTLINE_COLOR;
extern const std::string GUI_EFFECT_CAPTIONS_TRANSPARENCY;
extern const std::string GUI_EFFECT_SELECTION_FRAME_X;
extern const std::string GUI_EFFECT_SELECTION_FRAME_Y;
extern const std::string GUI_EFFECT_SELECTION_FRAME_WIDTH;
extern const std::string GUI_EFFECT_SELECTION_FRAME_HEIGHT;
extern const std::string GUI_EFFECT_WORK_RECT_WIDTH;
extern const std::string GUI_EFFECT_WORK_RECT_HEIGHT;
extern const std::string GUI_EFFECT_WORK_RECT_ASPECT_RATIO;

} // namespace Brenic
