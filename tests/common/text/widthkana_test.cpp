#include "common/widthkana.h"
#include "common/printers.h"
#include "support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// Runs a text through one of ICU's transliterators, as an independent check.
QString icu(const QString& transform, const QString& text)
{
    const ProcessResult r = RunProcess("uconv", {"-f", "utf-8", "-t", "utf-8", "-x", transform}, text.toUtf8());
    // ICU leaves a few voiced letters decomposed (ク + U+3099): compare composed.
    return r.exitCode == 0 ? QString::fromUtf8(r.out).normalized(QString::NormalizationForm_C)
                           : QStringLiteral("<uconv failed>");
}

bool haveUconv() { return QFile::exists("/usr/bin/uconv"); }

} // namespace

// The characters whose mapping is a choice, pinned here.
TEST(WidthKana, FullAndHalfWidthTable)
{
    struct Case { const char* half; const char* full; };
    const Case pairs[] = {
        {"ABC xyz 019", "ＡＢＣ　ｘｙｚ　０１９"},
        {"\\", "＼"},            // backslash: the full-width reverse solidus, not the yen sign
        {"~", "～"},             // tilde: U+FF5E (the wave dash 〜 has no half-width form)
        {"'\"", "＇＂"},          // quotes: U+FF07/FF02, not the typographic ’ ”
        {"¥¢£¬¯¦₩", "￥￠￡￢￣￤￦"},
        {"ｶﾞﾊﾟｳﾞﾜﾞｦﾞﾂﾞ", "ガパヴヷヺヅ"},   // voiced and semi-voiced marks join
        {"｡｢｣､･ｰ", "。「」、・ー"},
        {"ｧｨｩｪｫｬｭｮｯｦﾝ", "ァィゥェォャュョッヲン"},
        {"ﾞﾟ", "゛゜"},           // a mark on its own becomes the spacing mark
    };
    for (const Case& c : pairs) {
        SCOPED_TRACE(c.half);
        EXPECT_EQ(ToFullWidth(u(c.half)), u(c.full));
        EXPECT_EQ(ToHalfWidthExcept(u(c.full), nullptr, QString()), u(c.half));
    }
    // One-way cases.
    EXPECT_EQ(ToFullWidth(u("ﾊﾞﾊﾟﾌﾞ")), u("バパブ"));
    EXPECT_EQ(ToFullWidth(u("ｱﾞﾟ")), u("ア゛゜"));          // no letter takes the mark: kept apart
    EXPECT_EQ(ToHalfWidthExcept(u("カ\u3099"), nullptr, {}), u("ｶﾞ"));   // combining mark
    EXPECT_EQ(ToFullWidth(u("ひらがな漢字’〜")), u("ひらがな漢字’〜"));
    EXPECT_EQ(ToHalfWidthExcept(u("ひらがな漢字ヵヶヮヰヱヸ〜’”"), nullptr, {}), u("ひらがな漢字ヵヶヮヰヱヸ〜’”"));
}

TEST(WidthKana, EmptyAndNulTexts)
{
    for (quint32 f : {LCMAP_FULLWIDTH, LCMAP_HALFWIDTH, LCMAP_KATAKANA, LCMAP_HIRAGANA})
        EXPECT_EQ(LCMapText(QString(), f), QString());
    EXPECT_EQ(LCMapText(QString("ab") + QChar(0) + "cd", LCMAP_FULLWIDTH), u("ａｂ"));
    EXPECT_EQ(LCMapText(u("あい"), LCMAP_KATAKANA | LCMAP_HALFWIDTH), u("ｱｲ"));
}

TEST(WidthKana, KanaScripts)
{
    EXPECT_EQ(ToKatakana(u("ひらがな、ゔゕゖゝゞぁ ABC漢ｶ")), u("ヒラガナ、ヴヵヶヽヾァ ABC漢ｶ"));
    EXPECT_EQ(ToHiragana(u("カタカナー、ヴヵヶヽヾァ ＡＢ漢ﾀヷ")), u("かたかなー、ゔゕゖゝゞぁ ＡＢ漢ﾀヷ"));
}

TEST(WidthKana, HalfWidthWithProtection)
{
    EXPECT_EQ(ToHalfWidthKeepKatakana(u("ＡＢＣガ")), u("ABCガ"));
    EXPECT_EQ(ToHalfWidthKeepKatakana(u("ヴ・～〜ー「ｶﾞ」１")), u("ｳﾞ･～〜ー「ｶﾞ」1"));
    EXPECT_EQ(KanaKeepingChars.size(), 86);

    TStringList words;
    words.Add(u("ＡＢ"));
    EXPECT_EQ(ToHalfWidthExcept(u("ＡＢＣＡＢ"), &words, QString()), u("ＡＢCＡＢ"));
    EXPECT_EQ(ToHalfWidthExcept(u("ＡＢＣ"), nullptr, u("ＡＣ")), u("ＡBＣ"));
    // More than nine protected characters: each comes back as itself.
    const QString ten = u("０１２３４５６７８９");
    EXPECT_EQ(ToHalfWidthExcept(u("９Ｘ０"), nullptr, ten), u("９X０"));
    // Text that looks like an internal marker is mapped like any other text.
    EXPECT_EQ(ToHalfWidthExcept(u("\\exceptStNo1\\ｘ"), nullptr, u("ｘ")), u("\\exceptStNo1\\ｘ"));
    // Earlier words win where two overlap.
    TStringList two;
    two.Add(u("ＢＣ"));
    two.Add(u("ＡＢ"));
    EXPECT_EQ(ToHalfWidthExcept(u("ＡＢＣ"), &two, QString()), u("AＢＣ"));
}

TEST(WidthKana, HalfKatakanaOnly)
{
    EXPECT_EQ(HalfKatakanaToFullWidth(u("ABCｶﾞ1")), u("ABCガ1"));
    EXPECT_EQ(HalfKatakanaToFullWidth(u("ｱｲ ｳｴ｡")), u("アイ ウエ。"));
    EXPECT_EQ(HalfKatakanaToFullWidth(u("plain ＡＢ")), u("plain ＡＢ"));
    EXPECT_EQ(HalfKatakanaToFullWidth(QString()), QString());
}

// ICU's transliterators agree with the tables wherever the mapping is not a
// choice of ours (those are pinned above).
TEST(WidthKana, AgreesWithIcu)
{
    if (!haveUconv()) GTEST_SKIP() << "uconv not installed";
    QString ascii;
    for (char16_t c = 0x20; c <= 0x7E; ++c) ascii += QChar(c);
    QString halfKana;
    for (char16_t c = 0xFF61; c <= 0xFF9D; ++c) halfKana += QChar(c);
    const QString voiced = u("ｶﾞｷﾞｸﾞｹﾞｺﾞｻﾞｼﾞｽﾞｾﾞｿﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾊﾞﾋﾞﾌﾞﾍﾞﾎﾞﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟｳﾞﾜﾞｦﾞ");
    const QString half = ascii + halfKana + voiced + u("¢£¬¯¦¥₩");
    EXPECT_EQ(ToFullWidth(half), icu("Halfwidth-Fullwidth", half));
    const QString full = ToFullWidth(half);
    EXPECT_EQ(ToHalfWidthExcept(full, nullptr, {}), icu("Fullwidth-Halfwidth", full));

    QString hira;
    for (char16_t c = 0x3041; c <= 0x3094; ++c) hira += QChar(c);   // ICU leaves ゕ ゖ alone
    hira += u("ゝゞ");
    EXPECT_EQ(ToKatakana(hira), icu("Hiragana-Katakana", hira));
    const QString kata = ToKatakana(hira);
    EXPECT_EQ(ToHiragana(kata), icu("Katakana-Hiragana", kata));
    EXPECT_EQ(ToHiragana(kata), hira);
}
