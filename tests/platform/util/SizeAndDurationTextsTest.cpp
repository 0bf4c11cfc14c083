// Size and duration texts and the file-name checks: the shapes the output size popup splits
// ("number unit"), the units' bytes, long durations, and names that are not one file.
#include "util/FilenameValidator.h"
#include "util/FormatDuration.h"
#include "util/FormatFileSize.h"

#include <QValidator>
#include <gtest/gtest.h>

using namespace Brenic;

TEST(FormatFileSize, NumberBlankUnitAndTheUnitsBytes)
{
    struct Case {
        long long bytes;
        int unit;
        int kilo;
        const char* text;
    };
    // Unit 0 lets the size choose its unit, while unit 1 holds it at kB: 5000000 / 1000 gives
    // "5000.00 kB" and not "5.00 MB". With a kilo of 1024, 1536 bytes are 1.50 kB. Plain bytes
    // carry no decimals, a negative size counts as 0, and past TB the number just grows.
    const Case cases[] = {
        {0, 0, 1000, "0 B"},           {999, 0, 1000, "999 B"},        {1000, 0, 1000, "1.00 kB"},
        {40000000, 0, 1000, "40.00 MB"}, {1234567890, 0, 1000, "1.23 GB"}, {1536, 0, 1024, "1.50 kB"},
        {5000000, 1, 1000, "5000.00 kB"}, {-7, 0, 1000, "0 B"},         {3000000000000000, 0, 1000, "3000.00 TB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::FormatFileSize(c.bytes, 2, c.unit, c.kilo).toStdString(), c.text) << c.bytes;

    // Case does not matter and the factors are decimal; an unknown suffix counts as bytes, factor
    // 1.
    EXPECT_EQ(Util::SizeSuffixToMultipler("B"), 1);
    EXPECT_EQ(Util::SizeSuffixToMultipler("kB"), 1000);
    EXPECT_EQ(Util::SizeSuffixToMultipler("KB"), 1000);
    EXPECT_EQ(Util::SizeSuffixToMultipler("MB"), 1000000);
    EXPECT_EQ(Util::SizeSuffixToMultipler("gb"), 1000000000);
    EXPECT_EQ(Util::SizeSuffixToMultipler("TB"), 1000000000000);
    EXPECT_EQ(Util::SizeSuffixToMultipler("furlong"), 1);
}

TEST(DurationInSecondsToString, HoursBeyondADay)
{
    EXPECT_EQ(Util::DurationInSecondsToString(0, "HH:mm:ss"), "00:00:00");
    EXPECT_EQ(Util::DurationInSecondsToString(3725, "HH:mm:ss"), "01:02:05");
    // 90000 / 3600 = 25: hours run on past 24 instead of wrapping into a new day.
    EXPECT_EQ(Util::DurationInSecondsToString(90000, "HH:mm:ss"), "25:00:00");
    EXPECT_EQ(Util::DurationInSecondsToString(-4, "HH:mm:ss"), "00:00:00");
}

TEST(FilenameValidator, OneFileNameOnly)
{
    QValidator* validator = Util::GetFilenameValidator(nullptr);
    int position = 0;
    // The validator looks at characters, so "..." passes here though IsSingleFileName refuses it
    // below.
    for (QString text : {QString("Movie.mp4"), QString("..."), QString("a b")})
        EXPECT_EQ(validator->validate(text, position), QValidator::Acceptable) << text.toStdString();
    for (QString text : {QString("a/b"), QString("/"), QString("x") + QChar(0)})
        EXPECT_EQ(validator->validate(text, position), QValidator::Invalid) << text.toStdString();
    delete validator;

    for (const char* name : {"Movie.mp4", "..x", ".hidden", "a.", "a b"})
        EXPECT_TRUE(Util::IsSingleFileName(name)) << name;
    // Blank names, names of dots alone and anything with a slash are refused; "..x" above passes
    // because something follows its dots.
    for (const char* name : {"", " ", "  \t", ".", "..", "...", "a/b", "../up", "/abs"})
        EXPECT_FALSE(Util::IsSingleFileName(name)) << name;
}
