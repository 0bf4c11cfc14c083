/*
 * Checks two groups of application constants, effect texts and link keys, against tables written
 * out by hand. Both tests walk their table once and put each value into a set, whose refused
 * insert reveals a repeat. The effect texts are also compared with the literals that saved data
 * holds, while of the link keys just one has its number pinned. A constant missing from its table
 * goes unchecked, so a new one needs a row here.
 */
#include "Application/Constants.h"

#include <gtest/gtest.h>

#include <set>

using namespace Brenic;

// Stored effect lists and effect settings name their entries by these texts, so a changed text
// loses what users saved; two entries with one text would read each other's settings.
TEST(ConstantsTest, StoredEffectTextsStayAsSavedAndDistinct)
{
    const struct {
        const std::string& constant;
        // Typed out again rather than derived from the constant, so that an edit to the constant
        // cannot change the expectation with it. The text need not follow the name:
        // GUI_EFFECT_TRIM is stored as FILTER_CUT_CONTROLLER between its dollar signs.
        const char* stored;
    } texts[] = {
        {GUI_EFFECT_ROTATE, "$$GUI_EFFECT_ROTATE$$"},
        {GUI_EFFECT_STABILIZER, "$$GUI_EFFECT_STABILIZER$$"},
        {GUI_EFFECT_WATERMARK, "$$GUI_EFFECT_WATERMARK$$"},
        {GUI_EFFECT_CAPTIONS, "$$GUI_EFFECT_CAPTIONS$$"},
        {GUI_EFFECT_ADJUST_COLORS, "$$GUI_EFFECT_ADJUST_COLORS$$"},
        {GUI_EFFECT_ADJUST_AUDIO, "$$GUI_EFFECT_ADJUST_AUDIO$$"},
        {GUI_EFFECT_CROP, "$$GUI_EFFECT_CROP$$"},
        {GUI_EFFECT_TRIM, "$$FILTER_CUT_CONTROLLER$$"},
        {GUI_EFFECT_SUBTITLES, "$$GUI_EFFECT_SUBTITLES"},
        {GUI_EFFECT_NONE, "$$GUI_EFFECT_NONE"},
        {GUI_EFFECT_WATERMARK_KEEP_ASPECT_RATIO, "$$WATERMARK_KEEP_ASPECT_RATIO$$"},
        {GUI_EFFECT_WATERMARK_TRANSPARENCY, "$$WATERMARK_TRANSPARENCY$$"},
        {GUI_EFFECT_WATERMARK_IMAGE_PATH, "$$WATERMARK_IMAGE_PATH$$"},
        {GUI_EFFECT_CAPTIONS_TEXT, "$$CAPTIONS_TEXT$$"},
        {GUI_EFFECT_CAPTIONS_FONT, "$$CAPTIONS_FONT$$"},
        {GUI_EFFECT_CAPTIONS_FILL_COLOR, "$$CAPTIONS_FILL_COLOR$$"},
        {GUI_EFFECT_CAPTIONS_OUTLINE_COLOR, "$$CAPTIONS_OUTLINE_COLOR$$"},
        {GUI_EFFECT_CAPTIONS_TRANSPARENCY, "$$CAPTIONS_TRANSPARENCY$$"},
        {GUI_EFFECT_SELECTION_FRAME_X, "$$SELECTION_FRAME_X$$"},
        {GUI_EFFECT_SELECTION_FRAME_Y, "$$SELECTION_FRAME_Y$$"},
        {GUI_EFFECT_SELECTION_FRAME_WIDTH, "$$SELECTION_FRAME_WIDTH$$"},
        {GUI_EFFECT_SELECTION_FRAME_HEIGHT, "$$SELECTION_FRAME_HEIGHT$$"},
        {GUI_EFFECT_WORK_RECT_WIDTH, "$$WORK_RECT_WIDTH$$"},
        {GUI_EFFECT_WORK_RECT_HEIGHT, "$$WORK_RECT_HEIGHT$$"},
        {GUI_EFFECT_WORK_RECT_ASPECT_RATIO, "$$WORK_RECT_ASPECT_RATIO$$"},
    };
    std::set<std::string> seen;
    for (const auto& t : texts) {
        EXPECT_EQ(t.constant, t.stored);
        // Still catches a repeat when constant and row were edited alike: with the ADJUST_AUDIO
        // text in both places for GUI_EFFECT_CROP, the comparison above passes, but the insert
        // returns false because the earlier row put that text in.
        EXPECT_TRUE(seen.insert(t.constant).second) << t.constant << " is used twice";
    }
}

// The framework turns these numbers into web addresses; a number used twice opens the wrong page.
TEST(ConstantsTest, LinkKeysAreDistinct)
{
    const int keys[] = {
        MULTIPLE_AUDIO_MORE_URL_other, FEEDBACK_URL, REVIEW_FOR_APPSTORE_URL, DEVICE_DETECT_MORE_URL,
        FORUM_URL_socialtab, FORUM_URL_menu, FACEBOOK_URL_socialtab, FACEBOOK_URL_menu,
        ODNOKLASSNIKI_URL_socialtab, ODNOKLASSNIKI_URL_menu, GOOGLE_PLUS_URL_socialtab, GOOGLE_PLUS_URL_menu,
        VKONTAKTE_URL_socialtab, VKONTAKTE_URL_menu, YOU_TUBE_URL_socialtab, YOU_TUBE_URL_menu,
        LOSSLESS_ENCODING_MORE_URL_settings, FAQ_URL_menu, HOMEPAGE_URL_menu, HOMEPAGE_URL_menuabout,
        HOMEPAGE_URL_socialtab, HOMEPAGE_URL, DOWNLOAD_URL_checkupdatest, UPGRADE_URL_checkupdatest, HELP_URL_menu,
        GET_LAME_URL, LIVECHAT_URL_menu, LIVECHAT_URL_other, BAD_CODECS_PAGE_other, CONTACT_SUPPORT_menu,
        GET_MORE_SOFTWARE_URL_menu, UPLOAD_ITUNES_URL_other, CUSTOM_ABOUT_URL, CUSTOM_ABOUT_CAPTION_URL,
        THANK_FOR_INSTALL_URL, THANK_FOR_REINSTALL_URL, DRIVER_UPDATE_GUIDE_URL_other, CHECK_FOR_UPDATES_URL,
        CHANGELOG_URL,
    };
    std::set<int> seen;
    for (int key : keys)
        EXPECT_TRUE(seen.insert(key).second) << "link key " << key << " is used twice";
    // Distinctness alone would miss a shift: if all keys moved up by one they would still differ,
    // but this one would be 62.
    EXPECT_EQ(61, CHECK_FOR_UPDATES_URL);
}
