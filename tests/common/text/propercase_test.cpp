/*
 * Checks ProperCaseText, which capitalises words except those on an optional exception list, plus
 * the two helpers that strip a leading article or move it to the end. defaultExceptions and listOf
 * build the lists. check converts each UTF-8 pair and compares the result under a scoped trace, so
 * a failure names its input. Passing a null list means no exceptions, so every word is
 * capitalised.
 */
#include "common/propercase.h"
#include "common/printers.h"

#include <gtest/gtest.h>

namespace {

// The exception list the options start with.
TStringList defaultExceptions()
{
    TStringList l;
    // SetCommaText splits the list at each comma. As the cases show, a lowercase entry stays
    // lowercase inside a title ("of"), while an uppercase entry forces its own form ("bbc" becomes
    // "BBC").
    l.SetCommaText("in,into,on,of,off,for,at,as,with,up,to,from,and,or,a,an,the,by,aka,USA,UK,NY,NYC,TV,MTV,"
                   "BBC,DVD,CD,BD,I,II,III,IV,V,VI,VII,VIII,IX");
    return l;
}

TStringList listOf(const QString& word)
{
    TStringList l;
    l.Add(word);
    return l;
}

// Both strings are UTF-8 literals, converted with fromUtf8 in check so that non-ASCII inputs
// compare as the same text.
struct Case { const char* in; const char* out; };

void check(const Case* begin, const Case* end, const TStringList* list)
{
    for (const Case* c = begin; c != end; ++c) {
        // Adds the input to every failure reported in this iteration.
        SCOPED_TRACE(c->in);
        EXPECT_EQ(ProperCaseText(QString::fromUtf8(c->in), list), QString::fromUtf8(c->out));
    }
}

} // namespace

TEST(ProperCase, WithTheDefaultExceptions)
{
    const Case cases[] = {
        {"the end of the world", "The End of the World"},
        {"LOVE ME DO", "Love Me Do"},
        {"OF MICE", "Of Mice"},
        {"in a day", "In a Day"},
        {"side a", "Side A"},
        {"a-ha", "A-Ha"},
        {"live at the bbc", "Live at the BBC"},
        {"dvd-audio", "DVD-Audio"},
        {"song (with friends)", "Song (with Friends)"},
        {"(with x)", "(With X)"},
        {"song [of x]", "Song [Of X]"},
        {"x (w/ y)", "X (w/ Y)"},
        {"w/ y", "W/ Y"},
        {"hello world. of course", "Hello World. of Course"},
        {"mcDONALD's farm", "McDONALD's Farm"},
        {"'TIL TUESDAY", "'Til Tuesday"},
        {"rock'n'roll", "Rock'n'roll"},
        {"live in nyc\r\nthe end", "Live in NYC\r\nThe End"},   // after a line break: an opener
        {"", ""},
        {"  ", "  "},
    };
    const TStringList list = defaultExceptions();
    // The list goes by pointer, so it must outlive the call.
    check(std::begin(cases), std::end(cases), &list);
}

TEST(ProperCase, SpecialWords)
{
    // The listed "US" is used in the middle of a title, before ")" in the first case. As the first
    // word, "us" is capitalised as an opener instead.
    const Case us[] = {{"born in the us)", "Born In The US)"}, {"us and them", "Us And Them"}, {"us", "Us"}};
    const TStringList usList = listOf("US");
    check(std::begin(us), std::end(us), &usList);
    // Only the part after the hyphen keeps the listed lowercase "la"; the part before it is
    // capitalised.
    const Case la[] = {{"x la-la", "X La-la"}};
    const TStringList laList = listOf("la");
    check(std::begin(la), std::end(la), &laList);
    const Case none[] = {{"live at the bbc", "Live At The Bbc"}, {"x (w/ y)", "X (W/ Y)"}};
    // With no list, every word is capitalised, so "bbc" becomes "Bbc" and "w/" becomes "W/".
    check(std::begin(none), std::end(none), nullptr);
}

// Letters outside ASCII take their own capital, or stay when they have none of
// one code unit; nothing else changes and the length never does.
TEST(ProperCase, LettersOutsideAscii)
{
    const Case cases[] = {
        {"straße ärger", "Straße Ärger"},
        {"ßuper", "ßuper"},
        {"čaj ŁÓDŹ ёлка", "Čaj Łódź Ёлка"},
        {"ÿes āb", "Ÿes Āb"},
        {"ｆｕｌｌ ｗｉｄｔｈ", "Ｆｕｌｌ Ｗｉｄｔｈ"},
        {"ǆungla", "ǅungla"},                  // title case, not upper case
        {"𐐨ord x", "𐐀ord X"},                  // a letter outside the BMP
        {"日本 語", "日本 語"},
    };
    check(std::begin(cases), std::end(cases), nullptr);
}

TEST(ProperCase, Articles)
{
    // For one input, holds the expected results of both article functions.
    struct ArticleCase { const char* in; const char* stripped; const char* moved; };
    const ArticleCase cases[] = {
        {"The Beatles", "Beatles", "Beatles, The"},
        {"a flock", "flock", "flock, a"},
        {"A ", "", ", A"},
        {"a-ha", "a-ha", "a-ha"},
        {"Theatre", "Theatre", "Theatre"},
        {"the  x", " x", " x, the"},
        {"THE", "THE", "THE"},
        {"", "", ""},
    };
    for (const ArticleCase& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(StripLeadingArticle(c.in), QString(c.stripped));
        EXPECT_EQ(MoveArticleToEnd(c.in), QString(c.moved));
    }
}
