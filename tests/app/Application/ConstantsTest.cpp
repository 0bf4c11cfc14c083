#include "Application/Constants.h"

#include <gtest/gtest.h>

using namespace Brenic;

TEST(ConstantsTest, TheIrregularEffectIdsKeepTheirExactTexts)
{
    EXPECT_EQ("$$FILTER_CUT_CONTROLLER$$", GUI_EFFECT_TRIM);
    EXPECT_NE(0u, GUI_EFFECT_TRIM.rfind("$$GUI_EFFECT_", 0));
    EXPECT_EQ(22u, GUI_EFFECT_SUBTITLES.size());
    EXPECT_EQ(17u, GUI_EFFECT_NONE.size());
    EXPECT_NE(GUI_EFFECT_SUBTITLES + "$$", GUI_EFFECT_SUBTITLES);
    EXPECT_NE("$$GUI_EFFECT_NONE$$", GUI_EFFECT_NONE);
    EXPECT_EQ(61, CHECK_FOR_UPDATES_URL);
}
