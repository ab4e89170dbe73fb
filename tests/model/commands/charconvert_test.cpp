// The character conversions of one cell's text.
#include "model/commands/charconvert.h"

#include "common/regfindrep.h"

#include <gtest/gtest.h>

namespace {

// The context defaults to empty, so only the pair-list and user-replace tests pass one.
QString conv(TCharConversion c, const QString& text, const TCharConvertContext& context = {})
{
    return ConvertCellText(c, text, context);
}

} // namespace

// ToUpperFirst also lowers the rest of each word ("THE ROAD" gives "The Road"). ToHanABC narrows
// only letters and digits, leaving "ガ" and "、". ToZenKata joins "ｶ" and its voiced mark into "ガ".
// ToHira leaves half-width kana alone. Swapprefix moves a leading "The" or "A" word behind a comma
// and keeps its case, but only when it is a whole word followed by more text, so "Theory",
// "Another" and a lone "A" stay. Stripprefix drops such a word, yet "An" is kept.
TEST(CharConvert, CaseWidthAndKana)
{
    using C = TCharConversion;
    struct Row {
        C conversion;
        const char* in;
        const char* out;
    } rows[] = {
        {C::ToUpper, "abc Déjà vu", "ABC DÉJÀ VU"},
        {C::ToLower, "ABC DÉJÀ VU", "abc déjà vu"},
        {C::ToUpper, "straße 𐐨", "STRAßE 𐐀"},       // no one-letter capital of ß; Deseret by code point
        {C::ToUpperFirst, "the end of THE ROAD", "The End Of The Road"},
        {C::ToZen, "AB 12!ｶﾞ", "ＡＢ　１２！ガ"},
        {C::ToHan, "ＡＢ　１２！ガ", "AB 12!ｶﾞ"},
        {C::ToHanABC, "ＡＢ１２ガ、", "AB12ガ、"},
        {C::ToZenKata, "ｶﾞｷﾞ AB", "ガギ AB"},
        {C::ToKata, "ひらがなカナ", "ヒラガナカナ"},
        {C::ToHira, "カタカナｶﾅ", "かたかなｶﾅ"},
        {C::Swapprefix, "The Beatles", "Beatles, The"},
        {C::Swapprefix, "a day", "day, a"},
        {C::Swapprefix, "THE END", "END, THE"},
        {C::Swapprefix, "Theory", "Theory"},
        {C::Swapprefix, "Another", "Another"},
        {C::Swapprefix, "A", "A"},
        {C::Stripprefix, "The Beatles", "Beatles"},
        {C::Stripprefix, "a day", "day"},
        {C::Stripprefix, "An apple", "An apple"},
        {C::None, "abc", "abc"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(conv(r.conversion, QString::fromUtf8(r.in)), QString::fromUtf8(r.out)) << r.in;
}

// In a pair list each line and each value after "=" starts a new word.
TEST(CharConvert, ProperCaseOfPairListsStartsAWordAtEveryValue)
{
    TCharConvertContext pairs;
    pairs.PairList = true;
    EXPECT_EQ(conv(TCharConversion::ToUpperFirst, "guitar=john smith\r\nbass=paul", pairs),
              QStringLiteral("Guitar=John Smith\r\nBass=Paul"));
    // A TAB in a value is no "=" afterwards.
    EXPECT_EQ(conv(TCharConversion::ToUpperFirst, "a\tb=c", pairs), QStringLiteral("A\tB=C"));
}

// DeleteKakko removes one outer pair per line only when the opening bracket's partner is the
// line's last character. Each line ending, whether CRLF, LF or a trailing CR, is kept.
TEST(CharConvert, OuterBracketsGoOnlyWhenTheyBelongTogether)
{
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"(Live)", "Live"},
        {"()", "()"},
        {"(Live", "(Live"},
        {"(a)(b)", "(a)(b)"},           // two bracket pairs, not one around "a)(b"
        {"((a))", "(a)"},
        {"(a(b)", "(a(b)"},
        {"x (Live)", "x (Live)"},
        {"(one)\r\n(two)\r\nthree", "one\r\ntwo\r\nthree"},
        {"(one)\n(two)\r", "one\ntwo\r"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(conv(TCharConversion::DeleteKakko, QString::fromUtf8(r.in)), QString::fromUtf8(r.out)) << r.in;
}

// The expected text comes from two regular replacements in turn: a space before each slash that
// follows a non-space, then a space after each slash that precedes one. For "AC/DC" the first
// gives "AC /DC" and the second "AC / DC".
TEST(CharConvert, SpacesAroundSlashesAsTheTwoReplacementsGiveThem)
{
    // The list covers an empty text, runs of slashes, line breaks and characters outside the BMP.
    const char* texts[] = {"AC/DC", "A / B", "a//b", "/x/", "a/ b", "a /b", "x/\r\ny/z", "𝄞/𝄞", "", "///", "a/b/c"};
    for (const char* t : texts) {
        const QString text = QString::fromUtf8(t);
        QString engine = text;
        ReplaceAllMatches(engine, QStringLiteral("(\\S)/"), QStringLiteral("$1 /"), rfRegular | rfMultiLine);
        ReplaceAllMatches(engine, QStringLiteral("/(\\S)"), QStringLiteral("/ $1"), rfRegular | rfMultiLine);
        EXPECT_EQ(conv(TCharConversion::SlashSpace, text), engine) << t;
    }
    EXPECT_EQ(conv(TCharConversion::SlashSpace, "AC/DC"), QStringLiteral("AC / DC"));
    EXPECT_EQ(conv(TCharConversion::SlashSpace, "A / B"), QStringLiteral("A / B"));
}

// The find pattern is a regular expression matched ignoring case, so "FT." matches "ft\.". The
// replacement accepts both "$2" and "\1", and the anchors work per line across CRLF.
TEST(CharConvert, UserReplacementsAreRegularExpressionsIgnoringCase)
{
    TCharConvertContext c;
    c.FindPattern = QStringLiteral("feat\\.|ft\\.");
    c.Replacement = QStringLiteral("feat.");
    EXPECT_EQ(conv(TCharConversion::UserReplace, "FT. Someone", c), QStringLiteral("feat. Someone"));
    c.FindPattern = QStringLiteral("^(\\w+) - (\\w+)$");
    c.Replacement = QStringLiteral("$2 - \\1");
    EXPECT_EQ(conv(TCharConversion::UserReplace, "one - two\r\nthree - four", c),
              QStringLiteral("two - one\r\nfour - three"));
    c.FindPattern = QStringLiteral("(");   // does not compile: nothing changes
    EXPECT_EQ(conv(TCharConversion::UserReplace, "a (b)", c), QStringLiteral("a (b)"));
    // An empty pattern leaves the text unchanged.
    c.FindPattern.clear();
    EXPECT_EQ(conv(TCharConversion::UserReplace, "abc", c), QStringLiteral("abc"));
}
