// The built-in English texts of the core library's domains.
#include "List/MediaFileStreams.h"
#include "media/CoreManager.h"
#include "media/Localization.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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
        // The names users know, not FFmpeg's lists of aliases and spelt-out names.
        {core, "h264", "H.264"},
        {core, "aac", "AAC"},
        {core, "mjpeg", "JPEG"},
        {core, "hevc", "HEVC"},
        {core, "subrip", "SubRip"},
        // A codec without a name of its own here: FFmpeg's first name for it.
        {core, "cinepak", "Cinepak"},
        {core, "h261", "H.261"},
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
        // Undetermined: no language to show.
        {languages, "und", ""},
        {other, "h264", "h264"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.domain.Translate(c.text), c.expected) << c.domain.GetDomain() << ": " << c.text;

    EXPECT_EQ(FormatLayout("mono"), "mono");
    // Containers by the names users know, the demuxer shared by several told apart by extension.
    EXPECT_EQ(Core::ContainerDisplayName("mov,mp4,m4a,3gp,3g2,mj2", "QuickTime / MOV", ".mp4"), "MP4");
    EXPECT_EQ(Core::ContainerDisplayName("mov,mp4,m4a,3gp,3g2,mj2", "QuickTime / MOV", ".MOV"), "QuickTime (MOV)");
    EXPECT_EQ(Core::ContainerDisplayName("matroska,webm", "Matroska / WebM", ".webm"), "WebM");
    EXPECT_EQ(Core::ContainerDisplayName("jpeg_pipe", "piped jpeg sequence", ".jpg"), "JPEG");
    EXPECT_EQ(Core::ContainerDisplayName("xyz", "Some / Other", ".xyz"), "Some");
    EXPECT_EQ(FormatLayout(""), "");
}

extern "C" {
#include <libavutil/channel_layout.h>
}

// The layout names the core domain answers without FFmpeg are exactly FFmpeg's standard layouts, each
// described by FFmpeg by its own name; capitalised words (the presets' frame-size modes) stay as they are.
TEST(Localization, TheLayoutNamesKnownWithoutFfmpegAreFfmpegsOwn)
{
    std::set<std::string> ffmpegs;
    void* opaque = nullptr;
    while (const AVChannelLayout* layout = av_channel_layout_standard(&opaque)) {
        char name[128] = {};
        ASSERT_GT(av_channel_layout_describe(layout, name, sizeof name), 0);
        ffmpegs.insert(name);
    }
    for (const std::string& name : Core::StandardLayoutNames()) {
        EXPECT_EQ(1u, ffmpegs.count(name)) << name << " is not one of FFmpeg's standard layouts";
        AVChannelLayout layout{};
        ASSERT_EQ(0, av_channel_layout_from_string(&layout, name.c_str())) << name;
        char described[128] = {};
        av_channel_layout_describe(&layout, described, sizeof described);
        av_channel_layout_uninit(&layout);
        EXPECT_EQ(name, described);
    }
    const Core::DomainLocalizationManager& core = Core::GetLocalizationManagerForDomain(Core::CoreManager::MESSAGE_DOMAIN);
    for (const char* text : {"Original", "Half of original", "Quarter of original", "Custom"})
        EXPECT_EQ(text, core.Translate(text));
}
