// The built-in English texts of the core library's domains.
#include "List/MediaFileStreams.h"
#include "media/CoreManager.h"
#include "media/Localization.h"

#include <gtest/gtest.h>

using namespace Brenic;

TEST(Localization, DomainsTranslateTheirOwnTextsAndPassOthersThrough)
{
    const Core::DomainLocalizationManager& core = Core::GetLocalizationManagerForDomain(Core::CoreManager::MESSAGE_DOMAIN);
    const Core::DomainLocalizationManager& languages = Core::GetLocalizationManagerForDomain("languages");
    const Core::DomainLocalizationManager& other = Core::GetLocalizationManagerForDomain("somewhere");
    EXPECT_EQ(&core, &Core::GetLocalizationManagerForDomain("core"));

    struct Case {
        const Core::DomainLocalizationManager& domain;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {core, "h264", "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"},
        {core, "subrip", "SubRip subtitle"},
        {core, "stereo", "stereo"},
        {core, "5.1(side)", "5.1(side)"},
        {core, "not-a-codec", "not-a-codec"},
        {core, "", ""},
        {core, "pt_BR", "Portuguese (Brazil)"},
        {core, "zh_TW", "Chinese (Traditional)"},
        {core, "pt_PT", "pt_PT"},
        {languages, "eng", "English"},
        {languages, "ger", "German"},
        {languages, "deu", "German"},
        {languages, "FRE", "French"},
        {languages, "xyz", "xyz"},
        {other, "h264", "h264"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.domain.Translate(c.text), c.expected) << c.domain.GetDomain() << ": " << c.text;

    EXPECT_EQ(FormatLayout("mono"), "mono");
    EXPECT_EQ(FormatLayout(""), "");
}
