/*
 * Checks string helpers against the class library's rules: trimming, ASCII-only versus full case
 * folding, integer parsing and format directives. It also covers conversions through the
 * process-wide ANSI code page and through the encoding objects. Tests that switch the code page
 * set it back to CP1252.
 */
#include "platform/codepage.h"
#include "platform/strutils.h"

#include <gtest/gtest.h>

TEST(StrUtils, TrimKeepsIdeographicSpace)
{
    // Spaces, the tab and line breaks are cut, but U+3000 on either side stays.
    EXPECT_EQ(Trim(QString::fromUtf8(" \t\u3000abc\u3000\r\n")), QString::fromUtf8("\u3000abc\u3000"));
    EXPECT_EQ(TrimLeft("  a "), "a ");
    EXPECT_EQ(TrimRight("  a "), "  a");
}

TEST(StrUtils, SameTextFoldsAsciiOnly)
{
    EXPECT_TRUE(SameText("Title", "TITLE"));
    EXPECT_FALSE(SameText(QString::fromUtf8("Ä"), QString::fromUtf8("ä")));
    EXPECT_TRUE(AnsiSameText(QString::fromUtf8("Ä"), QString::fromUtf8("ä")));
    EXPECT_EQ(AnsiLowerCase(QString::fromUtf8("ÄB")), QString::fromUtf8("äb"));
}

TEST(StrUtils, IntegerTextsAsTheClassLibraryReadsThem)
{
    struct Case { const char* in; bool ok; int value; };
    // Leading blanks are allowed but trailing ones are not. $ and 0x mark hex, and $FFFFFFFF wraps
    // to -1, while 2147483648 overflows and fails.
    const Case cases[] = {
        {"12", true, 12}, {"  -7", true, -7}, {"$ff", true, 255}, {"0x10", true, 16},
        {"$FFFFFFFF", true, -1}, {"12 ", false, 0}, {"", false, 0}, {"2147483648", false, 0},
        {"-2147483648", true, INT32_MIN}, {"1e3", false, 0},
    };
    for (const auto& c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(c.in, v), c.ok) << c.in;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.in;
        }
    }
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    // The width is a minimum: 0x12345 needs five digits and keeps them.
    EXPECT_EQ(IntToHex(0x12345, 2), "12345");
}

TEST(StrUtils, FormatDirectives)
{
    EXPECT_EQ(Format("%s has %d files (%.1f%%)", {"dir", 3, 12.345}), "dir has 3 files (12.3%)");
    // %5s pads on the left to width 5, %-4d pads on the right, %.3d pads with zeros to three
    // digits, and %x prints capitals.
    EXPECT_EQ(Format("[%5s|%-4d|%.3d|%x]", {"ab", 7, 5, 255}), "[   ab|7   |005|FF]");
    EXPECT_EQ(Format("%1:s %0:s", {"a", "b"}), "b a");
    EXPECT_EQ(Format("%n", {1234567.5}), "1,234,567.50");
    // Two %d directives with only one argument raise.
    EXPECT_ANY_THROW(Format("%d %d", {1}));
}

TEST(CodePage, AnsiFollowsTheChosenCodePage)
{
    SetAnsiCodePage(TAnsiCodePage::CP932);
    EXPECT_EQ(AnsiEncode(QString::fromUtf8("日本")), QByteArray("\x93\xfa\x96\x7b"));
    EXPECT_EQ(AnsiDecode("\x82\xa0"), QString::fromUtf8("あ"));
    EXPECT_EQ(AnsiDecode("\x87\x40"), QString::fromUtf8("①"));   // a code page 932 extension
    EXPECT_FALSE(IsAnsiEncodable(QString::fromUtf8("é")));
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    EXPECT_EQ(AnsiEncode(QString::fromUtf8("é€")), QByteArray("\xe9\x80"));
    EXPECT_EQ(AnsiDecode("\x80"), QString::fromUtf8("€"));
    EXPECT_FALSE(IsAnsiEncodable(QString::fromUtf8("日")));
}

#include "platform/encoding.h"

TEST(Encoding, ObjectsConvertBothWaysWithTheirMarks)
{
    EXPECT_EQ(TEncoding::UTF8()->GetBytes(QString::fromUtf8("é")), QByteArray("\xc3\xa9"));
    EXPECT_EQ(TEncoding::UTF8()->GetPreamble(), QByteArray("\xEF\xBB\xBF"));
    // Characters outside ASCII become ? in both directions.
    EXPECT_EQ(TEncoding::ASCII()->GetBytes(QString::fromUtf8("aé")), QByteArray("a?"));
    EXPECT_EQ(TEncoding::ASCII()->GetString("a\xe9"), "a?");
    EXPECT_EQ(TEncoding::Unicode()->GetBytes("A"), QByteArray("A\0", 2));
    EXPECT_EQ(TEncoding::BigEndianUnicode()->GetString(QByteArray("\0B", 2)), "B");
    EXPECT_EQ(TEncoding::Latin1()->GetString("\xe9"), QString::fromUtf8("é"));
    EXPECT_EQ(TEncoding::GetEncoding(1201)->CodePage(), 1201);
    // An unknown code page gives nullptr rather than a default encoding.
    EXPECT_EQ(TEncoding::GetEncoding(12345), nullptr);
    SetAnsiCodePage(TAnsiCodePage::CP932);
    // Default follows the ANSI code page set just before.
    EXPECT_EQ(TEncoding::Default()->CodePage(), 932);
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    EXPECT_EQ(TEncoding::Default()->CodePage(), 1252);
}
