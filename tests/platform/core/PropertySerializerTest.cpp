/*
 * Checks that a Property tree written as JSON reads back equal, that malformed text is refused,
 * and that the serializer's two ways of reading agree. Trees travel through in-memory outputs and
 * inputs. To compare readers, a text is turned into its re-serialized tree or the word
 * "malformed", once as it stands and once behind a byte order mark that sends it to nlohmann's
 * parser. The last tests cover DataInputFile, which must return a file's exact bytes. One test
 * needs REELSMITH_TEST_DATA in the environment to find the program's own JSON files.
 */
#include "core/PropertySerializer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <limits>
#include <stdlib.h>
#include <unistd.h>

using namespace Brenic;
using Core::Property;
using Core::PropertySerializer;

namespace {
// The result starts as a default Property, so its name, type and value can only come from the
// text.
Property RoundTrip(const Property& p, bool pretty)
{
    auto out = Core::DataOutputString::Create();
    PropertySerializer::Serialize(p, out, pretty);
    Property back;
    PropertySerializer::Deserialize(back, Core::DataInputString::Create(out->GetString()), true);
    return back;
}

// A text's tree, or the error it gives.
std::string Outcome(const std::string& text)
{
    // Only the serializer's own exception counts as malformed; another type escapes and fails the
    // test.
    try {
        return PropertySerializer::ToString(PropertySerializer::FromString(text), true);
    } catch (const Core::PropertySerializerException&) {
        return "malformed";
    }
}

// The same text behind a byte order mark, which only nlohmann's parser reads (it skips the mark).
std::string FullParserOutcome(const std::string& text)
{
    return Outcome("\xEF\xBB\xBF" + text);
}
}

TEST(PropertySerializer, EveryTypeRoundTrips)
{
    struct Case { const char* what; Property p; };
    Property array("list");
    array.SetArrayType(true);
    array.Add(Property("", 1LL));
    array.Add(Property("", std::string("two")));
    array.Add(Property("named", true));
    Property nested("node");
    nested.Add(Property("a", 1LL));
    nested.Add(Property("a", 2LL));  // repeated names keep their order
    nested.Add(array);
    Property emptyArray("none");
    emptyArray.SetArrayType(true);

    // Several values are ones a simple writer would lose. 9007199254740993 is 2^53 + 1, which a
    // double would round to 9007199254740992; 3.0 must not return as an integer; infinity has no
    // JSON literal; and the path holds bytes that are not UTF-8, though the JSON must be.
    const Case cases[] = {
        {"string", Property("s", std::string("h\xC3\xA9llo \"quoted\" \\ \n\t\x01"))},
        {"empty string", Property("s", std::string())},
        {"string that is not UTF-8", Property("path", std::string("/films/caf\xE9 \xFF.mp4"))},
        {"int64 max", Property("i", std::numeric_limits<long long>::max())},
        {"int64 min", Property("i", std::numeric_limits<long long>::min())},
        {"int64 beyond double precision", Property("i", 9007199254740993LL)},
        {"bool", Property("b", false)},
        {"double", Property("d", 0.1)},
        {"whole double stays double", Property("d", 3.0)},
        {"tiny double", Property("d", 5e-324)},
        {"infinity", Property("d", std::numeric_limits<double>::infinity())},
        {"ratio", Property("r", Core::Ratio{30000, 1001})},
        {"empty node", Property("n")},
        {"empty array", emptyArray},
        {"nested", nested},
    };
    for (const Case& c : cases) {
        for (bool pretty : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (pretty ? " (indented)" : ""));
            // Other programs can read the text too: it is JSON to the letter.
            EXPECT_TRUE(nlohmann::json::accept(PropertySerializer::ToString(c.p, pretty)));
            const Property back = RoundTrip(c.p, pretty);
            EXPECT_EQ(back, c.p) << PropertySerializer::ToString(back);
            EXPECT_EQ(back.GetType(), c.p.GetType());
        }
    }
    // NaN is unequal to itself, so it cannot stand in the table, whose cases are compared for
    // equality.
    const Property nan = RoundTrip(Property("d", std::nan("")), false);
    EXPECT_TRUE(std::isnan(nan.GetDouble()));
}

TEST(PropertySerializer, MalformedTextThrowsAndLeavesTargetUnchanged)
{
    const char* bad[] = {
        "", "{", "[]", "{}", "{\"a\":1,\"b\":2}", "{\"a\":}", "{\"a\":1} trailing", "{\"a\":\"unterminated}",
        "{\"a\":tru}", "{\"a\":99999999999999999999}", "{\"a\":-}", "{\"a\":\"\\uD800\"}", "{\"a\":[1,]}",
        "{\"a\":{\"b\" 1}}", "{\"a\":\"bad \\q escape\"}", "\xFF\xFE", "{\"a\":9223372036854775808}",
        "{\"a\":1e999}", "[{\"a\":1}]", "{\"a\":1}{\"b\":2}", "{\"a\":\"caf\xE9\"}",
        "{\"a\":01}", "{\"a\":1.}", "{\"a\":.5}", "{\"a\":1e}", "{\"a\":+1}", "{\"a\":[1 2]}",
        "{\"a\":{\"b\":1,}}", "{\"a\":\"raw\ttab\"}", "{\"a\":nul}", "{\"a\":truex}", "{\"a\" 1}",
        "{\"a\":[1,2", "{\"a\":\"\\", "{a:1}", "{\"a\":1,}",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The target has both a name and a value beforehand, so a reader that filled in either
        // before failing would be caught.
        Property target("kept", 7LL);
        EXPECT_THROW(PropertySerializer::Deserialize(target, Core::DataInputString::Create(text)),
                     Core::PropertySerializerException);
        EXPECT_EQ(target, Property("kept", 7LL));
    }
}

// The common form of the text is read apart from nlohmann's parser: both give the same trees, for
// every kind of value, and for the program's own files.
TEST(PropertySerializer, TheCommonFormGivesTheTreesOfTheFullParser)
{
    // Refusals must agree as well as trees, so some texts here are malformed. The last two are
    // 2^64 - 1 and 2^64: the first still fits nlohmann's unsigned integer, the second makes it
    // fall back to a double.
    const char* texts[] = {
        "{\"a\":{}}",
        "{\"a\":[]}",
        " \t\r\n{ \"a\" : [ 1 , -2 , 0 , -0 , 9223372036854775807 , -9223372036854775808 ] } \n",
        "{\"a\":{\"i\":9223372036854775807,\"neg\":-1,\"t\":true,\"f\":false,\"n\":null}}",
        "{\"a\":[1.5,-2e3,1E+2,0.0,-0.25e-2,123456789.125,1e308,4.9e-324]}",
        "{\"a\":\"q\\\"b\\\\s\\/ \\b\\f\\n\\r\\t end\"}",
        "{\"a\":[{\"@name\":\"x\",\"@value\":{\"@ratio\":[30000,1001]}},{\"@double\":\"-inf\"},{\"@bytes\":\"ff00\"}]}",
        "{\"a\":{\"k\":\"1\",\"k\":[[],[{}],{\"d\":[[[\"deep\"]]]}]}}",
        "{\"\":\"\"}",
        "{\"a\":1,\"b\":2}",
        "[{\"a\":1}]",
        "{\"a\":18446744073709551615}",
        "{\"a\":18446744073709551616}",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Outcome(text), FullParserOutcome(text));
    }
    // Child 4, counted from 0, is 9223372036854775807. The comparison above would also pass if
    // both readers made it a double, so its type is checked separately.
    EXPECT_EQ(PropertySerializer::FromString(texts[2]).GetChild(4).GetType(), Property("", 0LL).GetType())
        << "an integer stays an integer";

    const char* data = std::getenv("REELSMITH_TEST_DATA");
    // An unset variable fails the test here, before the null pointer could reach the path below.
    ASSERT_NE(data, nullptr);
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(data) / "../../resources")) {
        if (entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // Two "malformed" outcomes would compare equal, so a refusal by both readers has to be
        // ruled out first.
        EXPECT_NE(Outcome(text.str()), "malformed");
        EXPECT_EQ(Outcome(text.str()), FullParserOutcome(text.str()));
        ++files;
    }
    // Without a minimum, a wrong or empty folder would pass with nothing compared.
    EXPECT_GE(files, 4u);
}

TEST(PropertySerializer, DeepNestingIsRejectedNotOverflowed)
{
    // The brackets are never closed, so the text is malformed in any case. What matters is that
    // the reader throws: one that recursed for each of the 100000 levels could exhaust the stack
    // and end the whole test program.
    std::string text = "{\"a\":";
    for (int i = 0; i < 100000; ++i)
        text += "[";
    EXPECT_THROW(PropertySerializer::FromString(text), Core::PropertySerializerException);
}

TEST(PropertySerializer, ReadsHandWrittenJson)
{
    const Property p = PropertySerializer::FromString(
        "{ \"devices\" : [ {\"vendorID\": \"05AC\", \"productIDs\": [\"12A8\"], \"presetID\": \"iphone\"} ] }");
    // The only key of the top object becomes the root's name, and that key's value becomes the
    // root itself, here an array.
    EXPECT_EQ(p.GetName(), "devices");
    ASSERT_TRUE(p.IsArray());
    ASSERT_EQ(p.Count(), 1u);
    EXPECT_EQ(p[0]["vendorID"].GetString(), "05AC");
    EXPECT_EQ(p[0]["productIDs"][0].GetString(), "12A8");

    // Repeated names stay, in order, where a JSON object type would keep only one of them.
    const Property repeated = PropertySerializer::FromString("{\"tags\": {\"tag\": \"a\", \"tag\": \"b\", \"x\": 1}}");
    ASSERT_EQ(repeated.Count(), 3u);
    EXPECT_EQ(repeated[0].GetName(), "tag");
    EXPECT_EQ(repeated[1].GetName(), "tag");
    EXPECT_EQ(repeated[1].GetString(), "b");
}

TEST(DataInputFile, MissingFileThrowsIOException)
{
    EXPECT_THROW(Core::DataInputFile::Create(ioPath("/nonexistent/file.json")), Core::IOException);
}

// A file's bytes come back exactly, whether the file tells its size (a regular one, empty or not)
// or not (a kernel file that reports none).
TEST(DataInputFile, GivesEveryByteOfRegularAndSizelessFiles)
{
    // mkdtemp writes the chosen name over the X's, so it needs a writable array and not a string
    // literal.
    char folder[] = "/tmp/datainputfile-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string path = std::string(folder) + "/bytes.bin";
    // The explicit length keeps the bytes after the embedded zero. Eight are written out and the
    // ninth is the literal's own terminator; with the loop's 5000 the content is 5009 bytes.
    std::string bytes("{\"a\":\0\xff\n", 9);
    // 7 is odd, so i * 7 passes through all 256 byte values before it repeats.
    for (int i = 0; i < 5000; ++i)
        bytes += char(i * 7);
    for (const std::string& content : {bytes, std::string()}) {
        {
            // The inner block closes the stream, so the content is on disk before it is read.
            // Truncating makes the second, empty round really empty.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(content.data(), std::streamsize(content.size()));
        }
        EXPECT_EQ(Core::DataInputFile::Create(ioPath(path))->GetData(), content) << content.size();
    }
    std::remove(path.c_str());
    rmdir(folder);

    // Files under /proc report size 0, so a reader that relied on the size would return nothing.
    const std::string status = Core::DataInputFile::Create(ioPath("/proc/self/status"))->GetData();
    EXPECT_NE(status.find("VmRSS:"), std::string::npos);
}
