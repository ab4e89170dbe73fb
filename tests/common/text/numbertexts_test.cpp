/*
 * Tests the number-text helpers: padded integers, lenient float parsing that follows the default
 * locale, float formatting to a width and INI floats written with a full stop. It also tests the
 * line-list helpers. LocaleScope makes a locale the process default for one block.
 */
#include "common/linehelpers.h"
#include "common/numbertexts.h"
#include "common/printers.h"
#include "platform/codepage.h"

#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <climits>

namespace {
// On exit the default becomes the C locale, not whatever was set before.
struct LocaleScope {
    explicit LocaleScope(const QLocale& l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};
const QLocale German(QLocale::German, QLocale::Germany);
} // namespace

TEST(NumberTexts, PadNumber)
{
    // With '0', the width counts digits after the sign: -5 at width 3 gives "-005", and INT_MIN at
    // width 12 gives 12 digits. Other pad characters count the sign too and go before it, so -5 at
    // width 3 gives " -5".
    struct Case { qint32 v; int width; char pad; const char* text; };
    const Case cases[] = {
        {7, 2, '0', "07"}, {-5, 3, '0', "-005"}, {12345, 3, '0', "12345"}, {-5, 3, ' ', " -5"},
        {0, 0, '0', "0"}, {-12, 2, '0', "-12"}, {INT_MIN, 12, '0', "-002147483648"}, {5, 3, '*', "**5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PadNumber(c.v, c.width, QChar(c.pad)), QString(c.text));
    }
}

// Surrounding whitespace, a sign, an exponent and a leading dot are accepted. The decimal
// separator comes from the default locale. Anything else, including grouping, hex or "inf",
// returns the default.
TEST(NumberTexts, StrToFloatLenient)
{
    const double def = -99;
    struct Case { const char* text; double value; };
    const Case dot[] = {
        {" 1.5 ", 1.5}, {"-2e-3", -0.002}, {"+4", 4}, {"1E5", 1e5}, {"\t12\r\n", 12}, {".5", 0.5},
        {"1,5", def}, {"1.2.3", def}, {"2-1", def}, {"", def}, {"-", def}, {"1e", def}, {".", def},
        {"1e2e3", def}, {"inf", def}, {"0x10", def}, {"1 000", def},
    };
    LocaleScope c(QLocale::c());
    for (const Case& k : dot) {
        SCOPED_TRACE(k.text);
        EXPECT_DOUBLE_EQ(StrToFloatLenient(k.text, def), k.value);
    }
    LocaleScope de(German);
    EXPECT_DOUBLE_EQ(StrToFloatLenient("1,5", def), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatLenient("1.5", def), def);
}

// 123456.789 at 2 decimals is "123456.79", which is 9 characters. That is too wide for 8, so
// exponent form is used.
TEST(NumberTexts, FormatFloatToWidth)
{
    LocaleScope c(QLocale::c());
    EXPECT_EQ(FormatFloatToWidth(3.5, 6, ffFixed, 15, 2), "  3.50");
    EXPECT_EQ(FormatFloatToWidth(123456.789, 8, ffFixed, 15, 2), "1.23E+05");
}

// Under the German locale the value is still stored as "0.75", and text that does not parse gives
// the default.
TEST(NumberTexts, IniFloatsUseAFullStop)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath("t.ini"));
    LocaleScope de(German);
    WriteIniFloat(ini, "s", "k", 0.75);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "0.75");
    EXPECT_DOUBLE_EQ(ReadIniFloat(ini, "s", "k", -1), 0.75);
    EXPECT_DOUBLE_EQ(ReadIniFloat(ini, "s", "missing", -1), -1);
    ini.WriteString("s", "bad", "0.7x");
    EXPECT_DOUBLE_EQ(ReadIniFloat(ini, "s", "bad", -1), -1);
}

// The prefix is case-sensitive and an empty list gives "". RemoveSpaces drops only space
// characters, so the tab stays.
TEST(LineHelpers, CommonPrefixAndSpaces)
{
    auto prefix = [](QStringList lines) { return CommonPrefixOfLines(TStringList::FromQStringList(lines)); };
    EXPECT_EQ(prefix({"abcdef", "abc"}), "abc");
    EXPECT_EQ(prefix({"abc", "abd"}), "ab");
    EXPECT_EQ(prefix({"abc", "ABC"}), "");
    EXPECT_EQ(prefix({}), "");
    EXPECT_EQ(prefix({"only"}), "only");
    EXPECT_EQ(RemoveSpaces("a b  c\t"), "abc\t");
}

// The result depends on the global ANSI code page. CP1252 holds é and €, but not the Japanese
// characters that CP932 holds. The last line restores the page from the locale.
TEST(LineHelpers, HasNonAnsiLine)
{
    SetAnsiCodePage(TAnsiCodePage::CP1252);
    EXPECT_FALSE(HasNonAnsiLine(TStringList()));
    EXPECT_FALSE(HasNonAnsiLine(TStringList::FromQStringList({"abc", QString::fromUtf8("café €")})));
    EXPECT_TRUE(HasNonAnsiLine(TStringList::FromQStringList({"abc", QString::fromUtf8("日本")})));
    SetAnsiCodePage(TAnsiCodePage::CP932);
    EXPECT_FALSE(HasNonAnsiLine(TStringList::FromQStringList({QString::fromUtf8("日本")})));
    SetAnsiCodePage(AnsiCodePageFromLocale());
}
