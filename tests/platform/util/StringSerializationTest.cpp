/*
 * Colours and fonts are turned into hex text and back, through SerializeToString and
 * DeserializeFromString. The tests pin the form of the text as well as the round trip, since text
 * stored earlier must stay readable: its length, its upper case and the stream version behind it.
 * Malformed text throws, while empty text gives a default value.
 */
#include "util/StringSerialization.h"

#include <QDataStream>
#include <QGuiApplication>
#include <algorithm>
#include <boost/algorithm/hex.hpp>
#include <cctype>
#include <gtest/gtest.h>

using namespace Brenic::Util;

TEST(StringSerialization, ColourRoundTripsAsUpperCaseHex)
{
    const QColor colour(10, 200, 30, 128);
    const std::string text = SerializeToString(colour);
    // Qt streams a colour as one byte for its spec and five 16-bit values, 1 + 5 * 2 = 11 bytes,
    // or 22 hex digits.
    EXPECT_EQ(text.size(), 22u);
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) { return std::islower(static_cast<unsigned char>(c)); }));
    EXPECT_EQ(DeserializeFromString<QColor>(text), colour);

    std::string lower = text;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return char(std::tolower(c)); });
    EXPECT_EQ(DeserializeFromString<QColor>(lower), colour);
}

TEST(StringSerialization, FontUsesTheFixedStreamVersion)
{
    QFont font("Sans Serif", 17);
    font.setBold(true);
    font.setItalic(true);
    const std::string text = SerializeToString(font);
    // Written at stream version Qt 5.6, not at this Qt's default version (which writes more).
    QByteArray atDefault;
    {
        QDataStream out(&atDefault, QIODevice::WriteOnly);
        out << font;
    }
    // Each byte becomes two hex digits, so the default version's bytes are doubled before the
    // lengths are compared.
    EXPECT_LT(text.size(), size_t(atDefault.size()) * 2);
    const QFont back = DeserializeFromString<QFont>(text);
    EXPECT_EQ(back.family(), font.family());
    EXPECT_EQ(back.pointSize(), 17);
    EXPECT_TRUE(back.bold());
    EXPECT_TRUE(back.italic());
}

TEST(StringSerialization, MalformedHexThrowsAndEmptyGivesDefaults)
{
    // "ABC" fails for its odd number of digits, "ZZ" for digits that are not hex.
    EXPECT_THROW(DeserializeFromString<QColor>("ABC"), boost::algorithm::not_enough_input);
    EXPECT_THROW(DeserializeFromString<QColor>("ZZ"), boost::algorithm::non_hex_input);
    EXPECT_FALSE(DeserializeFromString<QColor>("").isValid());
    EXPECT_EQ(DeserializeFromString<QFont>(""), QFont());
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
