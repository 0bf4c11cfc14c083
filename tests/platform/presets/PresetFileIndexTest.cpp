/*
 * Checks an index that gives the place, id and tags of each preset in a file's text, with the full
 * read by PropertySerializer as the judge. Build either takes a text, and then each entry must
 * agree with that read, or returns false. A refusal does not mean that the text is wrong: some of
 * the refused samples are valid JSON that the index leaves to the full read. The shipped catalogue
 * files have to be taken.
 */
#include "core/DataStream.h"
#include "core/PropertySerializer.h"
#include "presets/PresetFileIndex.h"
#include "presets/PresetFolders.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Brenic;
using ClientAPI::PresetFileIndex;

namespace {

// What the index says of a text it takes must be what reading the whole text says: every preset,
// read from its own place alone, is the element read whole, with the id and tags the element has.
void ExpectTheWholeReadAgrees(const std::string& text, const PresetFileIndex& index)
{
    // The ASSERT macros leave only this helper; the calling test goes on with its next text.
    Core::Property root;
    ASSERT_NO_THROW(Core::PropertySerializer::Deserialize(root, *Core::DataInputString::Create(text)));
    ASSERT_EQ(root.GetName(), "presetFile");
    const Core::Property* presets = root.FindChild("presets");
    ASSERT_TRUE(presets && presets->IsArray());
    ASSERT_EQ(index.presets.size(), presets->Count());
    for (size_t i = 0; i < presets->Count(); ++i) {
        const PresetFileIndex::Entry& entry = index.presets[i];
        const Core::Property& element = presets->GetChild(i);
        Core::Property alone;
        // The offsets are bytes into the text, with end just past the element. The slice is
        // wrapped in an array to be parsed as it stood in the file, so an offset wrong by one
        // would break the parse or change the value.
        Core::PropertySerializer::Deserialize(
            alone, *Core::DataInputString::Create("{\"p\": [" + text.substr(entry.begin, entry.end - entry.begin) + "]}"));
        EXPECT_EQ(alone.GetChild(0), element) << "preset " << i;
        const Core::Property* id = element.FindChild("id");
        // An id that is not a string counts as none. The sample with "id" given first as 3 and
        // later as "second" checks that both sides settle on the same one of two equal keys.
        EXPECT_EQ(entry.hasId, id && id->IsString()) << "preset " << i;
        if (entry.hasId) {
            EXPECT_EQ(entry.id, id->GetString());
        }
        // Entries that are not strings are passed over and the rest keep their order: 4, "a" and
        // {} leave just "a".
        std::vector<std::string> tags;
        if (const Core::Property* list = element.FindChild("tags"))
            for (const Core::Property& tag : list->GetChildren())
                if (tag.IsString())
                    tags.push_back(tag.GetString());
        EXPECT_EQ(entry.tags, tags) << "preset " << i;
    }
}

} // namespace

TEST(PresetFileIndex, TheShippedCatalogueIsIndexedAsItReads)
{
    const QDir folder(Conf::GetStandardPresetsFolder().ToQString());
    const QStringList files = folder.entryList({"*.json"}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        const std::string text = Core::DataInputFile::Create(ioPath().innerFrom(folder.absoluteFilePath(name)))->GetData();
        PresetFileIndex index;
        ASSERT_TRUE(PresetFileIndex::Build(text, index));
        // Guards against an index that takes a file but finds next to nothing in it.
        EXPECT_GT(index.presets.size(), 5u);
        ExpectTheWholeReadAgrees(text, index);
    }
}

TEST(PresetFileIndex, TakesTheCommonFormAndRefusesAllElse)
{
    // The "x" member is of no interest to the index, but it has to step over each kind of value in
    // it to find where the preset ends.
    const std::string preset = "{\"id\": \"p\", \"tags\": [\"format_mp4\", \"default_preset\"], \"x\": {\"y\": [1, -2, 0.5, 1e3, true, false, null]}}";
    // The extra members are put straight before "presets", so a caller has to end them with a
    // comma.
    auto file = [](const std::string& presets, const std::string& more = "") {
        return "{\"presetFile\": {" + more + "\"presets\": [" + presets + "]}}";
    };
    // These cover repeated keys, escapes, blanks around the text and numbers at the limits of 64
    // bits. 9223372036854775807 is taken; one more is refused in the list further down.
    const std::vector<std::string> taken = {
        file(""),
        file(preset + "," + preset),
        file(preset, "\"tagNames\": {\"a\": \"b\"}, \"group\": \"Format\", "),
        " \t\r\n" + file(preset) + "\n\n          ",
        "{\"presetFile\":{\"presets\":[{\"id\":\"a\\\"b\\\\c\\/d\\b\\f\\n\\r\\t\",\"tags\":[\"t\\\"\"]}]}}",
        file("{\"id\": 3, \"tags\": [4, \"a\", {}], \"id\": \"second\", \"tags\": [\"other\"]}"),
        file("{}, {\"tags\": []}, {\"n\": -9223372036854775808, \"m\": 9223372036854775807, \"f\": 4.9e-324}"),
        "{\"presetFile\": {\"presets\": [], \"presets\": [" + preset + "]}}",
        file("{\"id\": \"" + std::string(300, 'x') + "\"}"),
        // Long runs, read many bytes at a time where the processor can.
        file(std::string(37, ' ') + "{" + std::string(40, ' ') + "\t\"id\"\n" + std::string(17, ' ') + ":" +
             std::string(16, ' ') + "\"" + std::string(21, 'y') + "\\\"" + std::string(33, 'z') + "\"}"),
    };
    for (const std::string& text : taken) {
        SCOPED_TRACE(text);
        PresetFileIndex index;
        ASSERT_TRUE(PresetFileIndex::Build(text, index));
        ExpectTheWholeReadAgrees(text, index);
    }

    // Built from the inside out: "1", "[1]", "[[1]]" and so on up to 200 levels. The result is
    // valid JSON and is refused for its depth.
    std::string deep = "1";
    for (int i = 0; i < 200; ++i)
        deep = "[" + deep + "]";
    const std::vector<std::string> refused = {
        "", "{}", "[]", "{\"presetFile\": {}}", "{\"other\": {\"presets\": []}}",
        file(preset) + "x", file(preset) + "{}",
        "{\"presetFile\": {\"presets\": []}, \"second\": 1}",
        "{\"presetFile\": {\"presets\": {}}}", "{\"presetFile\": {\"presets\": \"none\"}}",
        file("1"), file("\"p\""), file("[" + preset + "]"),
        file("{\"@name\": \"n\", \"@value\": " + preset + "}"), file("{\"@ratio\": [1, 2]}"),
        file("{\"tags\": {\"a\": \"format_mp4\"}}"), file("{\"tags\": \"format_mp4\"}"),
        file("{\"id\": \"\\u0070\"}"), file("{\"id\": \"caf\xc3\xa9\"}"), file("{\"id\": \"tab\there\"}"),
        file("{\"id\": \"\\x\"}"), file("{\"id\": \"open}]}}"),
        file("{\"id\": \"" + std::string(23, 'x') + "\xc3\xa9" + std::string(30, 'x') + "\"}"),
        file("{\"id\": \"" + std::string(17, 'x') + "\x01" + std::string(30, 'x') + "\"}"),
        file("{\"id\": \"" + std::string(40, 'x') + "\x7f\\u0041" + std::string(30, 'x') + "\"}"),
        file(std::string(45, ' ') + "\x0b" + std::string(20, ' ') + preset),
        file("{\"n\": 01}"), file("{\"n\": 1.}"), file("{\"n\": .5}"), file("{\"n\": 1e}"), file("{\"n\": +1}"),
        file("{\"n\": -}"), file("{\"n\": 9223372036854775808}"), file("{\"n\": -9223372036854775809}"),
        file("{\"n\": 1e400}"), file("{\"n\": nul}"), file("{\"n\": truex}"), file("{\"n\": NaN}"),
        file("{\"a\": 1 \"b\": 2}"), file("{\"a\": 1,}"), file(preset + ","), file("{a: 1}"), file("{\"a\" 1}"),
        file("{\"deep\": " + deep + "}"), "\xef\xbb\xbf" + file(preset),
        "{\"presetFile\": {\"presets\": [" + preset,
    };
    for (const std::string& text : refused) {
        // Cut short because some of the texts run to hundreds of characters.
        SCOPED_TRACE(text.substr(0, 120));
        PresetFileIndex index;
        EXPECT_FALSE(PresetFileIndex::Build(text, index));
    }
}
