/*
 * Checks how a font is stored in an ini file, either as one comma-separated value or as five
 * numbered keys. Each font is written and read back into a font whose fields all differ, and
 * hand-written values show which items are taken, which are cleared and which are left alone.
 */
#include "settings/fontpersist.h"
#include "platform/exceptions.h"
#include "platform/memini.h"
#include "platform/stringlist.h"

#include <gtest/gtest.h>

namespace {
TMemIniFile emptyIni() { return TMemIniFile(QString()); }
} // namespace

TEST(FontPersist, OneKeyRoundTrip)
{
    TMemIniFile ini = emptyIni();
    struct Case {
        TFont font;
        const char* stored;
    };
    // The stored text lists name, charset, size, colour and style. A name or style containing a
    // blank is quoted, a colour without a name is written as $ and eight hex digits, and an empty
    // style leaves a trailing comma.
    const Case cases[] = {
        {{"Tahoma", 1, 9, clWindowText, 0}, "Tahoma,1,9,clWindowText,"},
        {{"MS UI Gothic", 128, 10, 0x123456, fsBold | fsItalic}, "\"MS UI Gothic\",128,10,$00123456,\"Bold Italic\""},
        {{"Arial", 0, 12, clRed, fsStrikeOut}, "Arial,0,12,clRed,StrikeOut"},
    };
    for (const Case& c : cases) {
        FontToCommaText(ini, c.font, "StrGridMP3", "font");
        EXPECT_EQ(ini.ReadString("StrGridMP3", "font", ""), QString::fromUtf8(c.stored));
        // Every field of this start value differs from the cases, so an equal result shows that
        // each field was read.
        TFont back{"x", 0, 1, clBlack, fsUnderline};
        CommaTextToFont(ini, back, "StrGridMP3", "font");
        EXPECT_EQ(back, c.font) << c.stored;
    }
}

TEST(FontPersist, OneKeyReadingRules)
{
    const TFont start{"Keep", 1, 8, clBlack, fsUnderline};
    struct Case {
        const char* stored;
        TFont expect;
    };
    // In the third case the unreadable charset reads as 0, the size 300 as 44 and $FF as 255, and
    // both style words joined by a hyphen are taken.
    const Case cases[] = {
        {"A,1,9", start},                                       // three items: unchanged
        {"A,2,9,clBlue", {"A", 2, 9, clBlue, 0}},               // four: style cleared
        {"A,x,300,$FF,Italic-Bold", {"A", 0, 44, 255, fsBold | fsItalic}},
        {"A,1,9,0,bold", {"A", 1, 9, 0, 0}},                    // style words are case-sensitive
        {"A,1,9,0,Bold Italic", {"A", 1, 9, 0, fsBold}},        // the blank ends the item
    };
    for (const Case& c : cases) {
        TMemIniFile ini = emptyIni();
        ini.WriteString("s", "font", c.stored);
        TFont f = start;
        EXPECT_EQ(CommaTextToFont(ini, f, "s", "font"), c.expect) << c.stored;
    }
    TMemIniFile ini = emptyIni();
    TFont f = start;
    EXPECT_EQ(CommaTextToFont(ini, f, "s", "missing"), start);

    ini.WriteString("s", "font", "Name,7,11,notacolour,Bold");
    EXPECT_THROW(CommaTextToFont(ini, f, "s", "font"), EConvertError);
    EXPECT_EQ(f.Name, "Name");   // set before the colour failed
    EXPECT_EQ(f.Size, 11);
    EXPECT_EQ(f.Style, fsUnderline);
}

TEST(FontPersist, FiveKeys)
{
    TMemIniFile ini = emptyIni();
    const TFont font{"Meiryo", 128, 10, clNavy, fsBold};
    // With number 2 the five keys are written in this order, each with the number as suffix.
    FontToIniKeys(ini, "s", font, 2);
    TStringList keys;
    ini.ReadSection("s", keys);
    EXPECT_EQ(keys.ToQStringList(), QStringList({"FontName2", "FontCharset2", "FontSize2", "FontColor2", "FontStyle2"}));
    TFont back;
    EXPECT_EQ(IniKeysToFont(ini, "s", back, 2), font);

    // Number 0: the writer leaves the suffix out, the reader does not.
    FontToIniKeys(ini, "z", font, 0);
    EXPECT_EQ(ini.ReadString("z", "FontName", ""), "Meiryo");
    TFont unchanged;
    EXPECT_EQ(IniKeysToFont(ini, "z", unchanged, 0), TFont());
    // A negative number reads the keys without suffix; an empty style clears it.
    ini.WriteString("z", "FontStyle", "");
    TFont styled;
    styled.Style = fsItalic;
    IniKeysToFont(ini, "z", styled, -1);
    EXPECT_EQ(styled.Name, "Meiryo");
    EXPECT_EQ(styled.Style, 0);
}
