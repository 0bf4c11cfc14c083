/*
 * Checks that a preset built from JSON text exposes its id, name, tags and streams, that malformed
 * text is rejected with a message pointing at the fault, and that a clone can be edited without
 * changing its source. Text is first parsed into a property tree and the preset is then built from
 * that tree, so these tests exercise both steps. They share only a constant sample and a parsing
 * helper, so they can run in any order.
 */
#include "core/PropertySerializer.h"
#include "presets/IFormatFile.h"
#include "presets/Preset.h"
#include "presets/PresetException.h"

#include <gtest/gtest.h>

using namespace Brenic;
using Conf::IPreset;

namespace {

// Stream order matters: video sits at index 0 and the two audio streams at 1 and 2, and the tests
// below rely on those positions.
const char* const kPreset =
    R"({"p": {"id": "a", "name": "A", "tags": ["format_mp4", "default_preset"], "format": {"container": "mp4",
        "streams": [{"type": "video", "videoCodec": {"codecId": "h264", "encoder": "libx264"}},
                    {"type": "audio", "audioCodec": {"codecId": "aac", "encoder": "aac"}},
                    {"type": "audio", "audioCodec": {"codecId": "mp3", "encoder": "libmp3lame"}}]}}})";

SP<Conf::Preset> Parse(const std::string& text)
{
    return Conf::Preset::FromProperty(Core::PropertySerializer::FromString(text));
}

} // namespace

TEST(Preset, ReadsItsTextForm)
{
    SP<Conf::Preset> p = Parse(kPreset);
    EXPECT_EQ(p->GetId(), "a");
    EXPECT_EQ(p->GetName(), "A");
    EXPECT_EQ(p->GetFormat(), "mp4");
    EXPECT_EQ(p->GetTags(), (std::vector<std::string>{"format_mp4", "default_preset"}));
    EXPECT_TRUE(p->HasTag(IPreset::KEY_DEFAULT_PRESET));
    EXPECT_EQ(p->GetStreamCount(), 3u);
    // Indexes are positions in the whole stream list, not counts within one type, so audio starts
    // at 1 here.
    EXPECT_EQ(p->GetStreamIndexes(IPreset::STREAM_TYPE_AUDIO), (std::vector<int>{1, 2}));
    EXPECT_EQ(p->GetStreamIndexes(IPreset::STREAM_TYPE_VIDEO), (std::vector<int>{0}));
    EXPECT_EQ(p->GetDescription()[Conf::IFormatFile::TAG_CONTAINER].GetString(), "mp4");
    EXPECT_EQ(p->GetDescription()[IPreset::KEY_STREAMS].Count(), 3u);
    // Three streams make 0 to 2 valid, so 3 is the first index past the end.
    EXPECT_THROW(p->GetStream(3), Core::PropertyException);
    // The text form reads back to the same preset.
    SP<Conf::Preset> again = Conf::Preset::FromProperty(p->ToProperty());
    EXPECT_EQ(again->GetDescription(), p->GetDescription());
    EXPECT_EQ(again->GetTags(), p->GetTags());
}

TEST(Preset, MalformedTextNamesTheProblem)
{
    struct Case {
        const char* text;
        const char* reason;
    };
    // Each reason is a fragment searched for in the exception message; the escaped quotes require
    // the key to appear there in quotes.
    for (const Case& c : {Case{R"({"p": {"name": "A", "tags": [], "format": {"container": "mp4"}}})", "\"id\""},
                          Case{R"({"p": {"id": "", "name": "A", "tags": [], "format": {"container": "mp4"}}})", "id is empty"},
                          Case{R"({"p": {"id": "a", "name": "A", "tags": "x", "format": {"container": "mp4"}}})", "\"tags\""},
                          Case{R"({"p": {"id": "a", "name": "A", "tags": [1], "format": {"container": "mp4"}}})", "tag"},
                          Case{R"({"p": {"id": "a", "name": "A", "tags": []}})", "\"format\""},
                          Case{R"({"p": {"id": "a", "name": "A", "tags": [], "format": {"streams": []}}})", "\"container\""},
                          Case{R"({"p": {"id": "a", "name": "A", "tags": [], "format": {"container": "mp4", "streams": [{}]}}})",
                               "\"type\""},
                          Case{R"({"p": 5})", "not an object"}}) {
        try {
            Parse(c.text);
            // Reached only if parsing succeeded; it records the failure without leaving the loop,
            // so the remaining cases still run.
            ADD_FAILURE() << c.text;
        } catch (const Conf::PresetException& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(Preset, CloneIsAnIndependentModifiableCopy)
{
    SP<Conf::Preset> original = Parse(kPreset);
    SP<const IPreset> held = original;
    SP<IPreset> copy = held->Clone();
    copy->SetName("B");
    copy->SetId("b");
    copy->AddTag(IPreset::IS_TEMPORARY);
    // Adding the same tag twice must leave a single entry, as the tag list below expects.
    copy->AddTag(IPreset::IS_TEMPORARY);
    copy->RemoveTag(IPreset::KEY_DEFAULT_PRESET);
    // The change is made deep inside a nested codec node, so a clone that shared nodes with its
    // source would show the bitrate in both.
    Core::Property stream = copy->GetStream(0);
    stream[IPreset::KEY_FILTER_VIDEO_CODEC].SetChildT("bitrate", 1000000LL);
    copy->ReplaceStream(0, stream);

    EXPECT_EQ(copy->GetTags(), (std::vector<std::string>{"format_mp4", IPreset::IS_TEMPORARY}));
    EXPECT_EQ(copy->GetStream(0)[IPreset::KEY_FILTER_VIDEO_CODEC]["bitrate"].GetInt64(), 1000000);
    EXPECT_EQ(held->GetName(), "A");
    EXPECT_EQ(held->GetId(), "a");
    EXPECT_TRUE(held->HasTag(IPreset::KEY_DEFAULT_PRESET));
    EXPECT_FALSE(held->GetStream(0)[IPreset::KEY_FILTER_VIDEO_CODEC].ChildExists("bitrate"));
    // Replacing needs an existing index; 7 lies outside 0 to 2 and must throw rather than append.
    EXPECT_THROW(copy->ReplaceStream(7, stream), Core::PropertyException);
}
