/*
 * Table-driven checks of the find-and-replace helpers over the option flags: FindMatchFrom returns
 * the position just after a match or 0 when nothing is found, CountMatches counts, and
 * ReplaceAllMatches rewrites the text in place and returns the number of replacements. Plain
 * searches and regular expressions share the folding flags for case, width and kana, with
 * positions reported in the original text. Errors are read through RegFindRepLastError, and the
 * word-separator set is global state that one test changes and restores.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "common/regexreplacement.h"
#include "common/regfindrep.h"

// Lets googletest print QString values as quoted text in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// ML alone selects a plain search; RE adds regular-expression mode.
const RegFindRepFlags ML = rfMultiLine;
const RegFindRepFlags RE = rfRegular | rfMultiLine;

struct FindCase {
    const char* text;
    const char* pattern;
    RegFindRepFlags flags;
    // Where the search begins; the -5 in the table gives the same result as a start of 0.
    int start;
    int end;                  // FindMatchFrom's result
    const char* matched;      // regular expressions: the matched text
};

TEST(RegFindRep, FindsOverTheOptionFlags)
{
    // Worked: in xabc abc the first abc touches x, so only the second counts and 8 is returned; in
    // abc_1 the underscore joins the word, so nothing is found with the default separators; in xa
    // a a the candidate at 1 fails and the overlapping one at 3 gives 6.
    const FindCase cases[] = {
        // plain: case, start, whole words
        {"xabcx", "ABC", ML, 0, 4, nullptr},
        {"xabcx", "ABC", ML | rfMatchCase, 0, 0, nullptr},
        {"abc abc", "abc", ML, 3, 7, nullptr},
        {"xabc abc", "abc", ML | rfWholeWord, 0, 8, nullptr},
        {"abc_1", "abc", ML | rfWholeWord, 0, 0, nullptr},
        {"abc1 abc", "abc", ML | rfWholeWord, 0, 8, nullptr},
        {"\xE6\x97\xA5" "abc\xE6\x9C\xAC", "abc", ML | rfWholeWord, 0, 4, nullptr},   // 日abc本
        {"xa a a", "a a", ML | rfWholeWord, 0, 6, nullptr},   // the overlapping candidate is found
        {"abc", "abc", ML, -5, 3, nullptr},
        // plain: kana and width, positions in the text as written
        {"x\xE3\x81\x8B\xE3\x81\x9F\xE3\x81\x8B\xE3\x81\xAA" "y", "\xE3\x82\xAB\xE3\x82\xBF\xE3\x82\xAB\xE3\x83\x8A",
         ML | rfIgnoreKana, 0, 5, nullptr},   // かたかな / カタカナ
        {"\xEF\xBD\x98\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3y", "abc", ML | rfIgnoreWidth, 0, 4, nullptr},   // ｘＡＢＣy
        {"a\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB7\xEF\xBE\x9E" "b", "\xE3\x82\xAC\xE3\x82\xAE", ML | rfIgnoreWidth, 0, 5, nullptr},   // aｶﾞｷﾞb / ガギ
        {"x\xE3\x82\xAC" "y", "\xEF\xBD\xB6\xEF\xBE\x9E", ML | rfIgnoreWidth, 0, 2, nullptr},   // xガy / ｶﾞ
        {"\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB6\xEF\xBE\x9E", "\xE3\x81\x8C", ML | rfIgnoreWidth | rfIgnoreKana, 1, 4, nullptr},   // ｶﾞｶﾞ / が
        {"\xEF\xBC\xA1\xEF\xBC\xA2 ab", "ab", ML | rfIgnoreWidth | rfWholeWord, 0, 2, nullptr},   // ＡＢ ab
        // regular expressions
        {"abbbc", "b+", RE, 0, 4, "bbb"},
        {"abc", "x*", RE, 0, 0, nullptr},
        {"abc", "x*", RE, 2, 2, ""},
        {"a\r\nb", "^b", RE, 0, 3, "b"},
        {"xABC", "abc", RE, 0, 4, "ABC"},
        {"xABC", "abc", RE | rfMatchCase, 0, 0, nullptr},
        {"abc abc", "abc", RE, 1, 7, "abc"},
        {"xabc", "abc", RE | rfWholeWord, 0, 4, "abc"},   // no whole-word rule for expressions
        {"a\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB7\xEF\xBE\x9E" "b", "\xE3\x82\xAC.", RE | rfIgnoreWidth, 0, 5,
         "\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB7\xEF\xBE\x9E"},   // ガ. finds ｶﾞｷﾞ
        {"\xEF\xBC\x88\xEF\xBC\x91\xEF\xBC\x89", "\xEF\xBC\x88\\d\xEF\xBC\x89", RE | rfIgnoreWidth, 0, 3,
         "\xEF\xBC\x88\xEF\xBC\x91\xEF\xBC\x89"},   // （１） by （\d）: the folded brackets stay literal
        {"\xE3\x82\xAB\xE3\x82\xAD", "[\xE3\x81\x8B-\xE3\x81\x93]+", RE | rfIgnoreKana, 0, 2,
         "\xE3\x82\xAB\xE3\x82\xAD"},   // カキ by [か-こ]+
        {"\xEF\xBC\xA1\xEF\xBC\xA2" "C", "\\Q\xEF\xBC\xA1\xEF\xBC\xA2\\E[A-Z]", RE | rfIgnoreWidth | rfMatchCase, 0, 3,
         "\xEF\xBC\xA1\xEF\xBC\xA2" "C"},
    };
    for (const FindCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        // Preset so the test can see whether matched was written at all; the plain cases must
        // leave it alone.
        QString matched = QStringLiteral("untouched");
        EXPECT_EQ(FindMatchFrom(text, QString::fromUtf8(c.pattern), c.flags, true, c.start, &matched), c.end)
            << c.text << " / " << c.pattern;
        if (c.matched) EXPECT_EQ(matched, QString::fromUtf8(c.matched)) << c.pattern;
        else EXPECT_EQ(matched, QStringLiteral("untouched")) << c.pattern;
    }
}

struct CountCase {
    const char* text;
    const char* pattern;
    RegFindRepFlags flags;
    int count;
};

TEST(RegFindRep, CountsOverTheOptionFlags)
{
    // Worked: baaac with a* counts 4, while the replace table below replaces it only once, giving
    // bXc, so empty matches are counted but not replaced. In the three rows on the half-width,
    // katakana and hiragana forms, each fold alone reaches two of them and both together all
    // three. An empty or broken pattern counts 0.
    const CountCase cases[] = {
        {"aaaa", "aa", ML, 2},
        {"a a_a a", "a", ML | rfWholeWord, 2},
        {"Abc ABC abc", "abc", ML, 3},
        {"Abc ABC abc", "abc", ML | rfMatchCase, 1},
        {"\xEF\xBD\xB1\xE3\x82\xA2\xE3\x81\x82", "\xE3\x82\xA2", ML | rfIgnoreWidth | rfIgnoreKana, 3},   // ｱアあ / ア
        {"\xEF\xBD\xB1\xE3\x82\xA2\xE3\x81\x82", "\xE3\x82\xA2", ML | rfIgnoreKana, 2},
        {"\xEF\xBD\xB1\xE3\x82\xA2\xE3\x81\x82", "\xE3\x82\xA2", ML | rfIgnoreWidth, 2},
        {"baaac", "a*", RE, 4},
        {"a\r\nb\r\nc", "^.$", RE, 3},
        {"\xEF\xBD\xB1\xE3\x82\xA2\xE3\x81\x82", "\xE3\x81\x82", RE | rfIgnoreWidth | rfIgnoreKana, 3},
        {"abc", "", ML, 0},
        {"abc", "", RE, 0},
        {"abc", "(", RE, 0},
    };
    for (const CountCase& c : cases)
        EXPECT_EQ(CountMatches(QString::fromUtf8(c.text), QString::fromUtf8(c.pattern), c.flags), c.count)
            << c.text << " / " << c.pattern;
}

struct ReplaceCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    RegFindRepFlags flags;
    int count;
    const char* result;
};

TEST(RegFindRep, ReplacesOverTheOptionFlags)
{
    // Worked: aaa with a replaced by aa gives six a's and a count of 3, so inserted text is never
    // searched again, and in plain mode $1\t goes in literally. For whole words, replacing -a- in
    // -a--a- by x leaves x before the second -a-, so that one no longer stands alone and only one
    // is replaced; with x- the replacement ends in a separator and both are.
    const ReplaceCase cases[] = {
        // plain: literal replacement, no second replacement of inserted text
        {"aaa", "a", "aa", ML, 3, "aaaaaa"},
        {"Cat cat CAT", "cat", "dog", ML, 3, "dog dog dog"},
        {"cat concat cat", "cat", "$1\\t", ML | rfWholeWord, 2, "$1\\t concat $1\\t"},
        {"a\xEF\xBD\xB6\xEF\xBE\x9E" "b\xE3\x82\xAC", "\xE3\x82\xAC", "G", ML | rfIgnoreWidth, 2, "aGbG"},   // aｶﾞbガ
        // plain whole words: the replaced text, folded, stands before the next candidate
        {"-a--a-", "-a-", "x", ML | rfWholeWord, 1, "x-a-"},
        {"-a--a-", "-a-", "x-", ML | rfWholeWord, 2, "x-x-"},
        {"-a-a", "-a", "", ML | rfWholeWord, 2, ""},
        {"-a-a", "-a", "\xEF\xBC\xA1", ML | rfWholeWord, 2, "\xEF\xBC\xA1\xEF\xBC\xA1"},   // Ａ ends a word
        {"-a--a-", "-a-", "\xEF\xBC\xA1", ML | rfWholeWord | rfIgnoreWidth, 1, "\xEF\xBC\xA1-a-"},   // folded, Ａ is a
        {"\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3/abc", "abc", "x", ML | rfIgnoreWidth, 2, "x/x"},
        // regular expressions: backslash groups, escapes, "$" references
        {"2020-01-02", "(\\d+)-(\\d+)", "\\2/\\1", RE, 1, "01/2020-02"},
        {"ab", "(a)(b)", "\\3", RE, 1, "3"},
        {"ab", "(a)(b)", "\\10", RE, 1, "10"},
        {"ab", "(a)(b)", "\\\\1", RE, 1, "\\1"},
        {"baaac", "a*", "X", RE, 1, "bXc"},
        {"abc", "b", "[$&|$`|$'|$_]", RE, 1, "a[b|a|c|abc]c"},
        {"abc", "(a)(x)?(b)", "$+$2$9$$$q", RE, 1, "b$qc"},
        {"abc", "(?<mid>b)", "<${mid}${1}${none}>", RE, 1, "a<bb>c"},
        {"a b", " ", "\\t\\x41\\x{3042}\\n\\101", RE, 1, "a\tA\xE3\x81\x82\n101b"},
        {"(a)/b", "(\\S)/", "$1 /", RE | rfMatchCase, 1, "(a) /b"},
        {"(title)", "^\\((.+?)\\)$", "$1", RE | rfMatchCase, 1, "title"},
        {"x\ny", "^", "> ", RE, 0, "x\ny"},   // empty matches only
        // regular expressions with folding: the text keeps its own characters
        {"\xEF\xBD\xB1 abc \xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3", "abc", "[$&]", RE | rfIgnoreWidth, 2,
         "\xEF\xBD\xB1 [abc] [\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3]"},
        {"\xE3\x82\xAB\xE3\x82\xAD \xE3\x81\x8B\xE3\x81\x8F", "\xE3\x81\x8B(.)", "$1", RE | rfIgnoreKana, 2,
         "\xE3\x82\xAD \xE3\x81\x8F"},   // カキ かく by か(.) → キ く
        {"\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB7\xEF\xBE\x9E!", "\xE3\x82\xAE", "-", RE | rfIgnoreWidth, 1,
         "\xEF\xBD\xB6\xEF\xBE\x9E-!"},   // ｶﾞｷﾞ! by ギ
        // nothing to do
        {"abc", "(", "x", RE, 0, "abc"},
        {"abc", "", "x", ML, 0, "abc"},
        {"abc", "", "x", RE, 0, "abc"},
    };
    for (const ReplaceCase& c : cases) {
        QString text = QString::fromUtf8(c.text);
        const QString replacement = QString::fromUtf8(c.replacement);
        // In the regex rows a backslash number above the group count stays as digits, so \3 with
        // two groups gives 3 and \101 gives 101; $+ takes the last group that took part, and
        // references to groups that did not match or do not exist, such as $2, $9 and ${none},
        // become empty.
        EXPECT_EQ(ReplaceAllMatches(text, QString::fromUtf8(c.pattern), replacement, c.flags), c.count)
            << c.text << " / " << c.pattern;
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.pattern;
    }
}

TEST(RegFindRep, PlainReplaceOfAWholeLongCell)
{
    QString text;
    for (int i = 0; i < 20000; ++i) text += QStringLiteral("ab ");
    // Built with QString::replace as an independent expectation for 20000 separate replacements in
    // one long text.
    const QString expected = QString(text).replace(u' ', u'_');
    EXPECT_EQ(ReplaceAllMatches(text, QStringLiteral(" "), QStringLiteral("_"), ML), 20000);
    EXPECT_EQ(text, expected);
}

TEST(RegFindRep, ReplaceTextCrLfWritesLineBreaksAsCrLf)
{
    QString text = QStringLiteral("x\r\ny\nz");
    EXPECT_EQ(ReplaceTextCRLF(text, QStringLiteral("y"), QStringLiteral("Y"), ML), 1);
    EXPECT_EQ(text, QStringLiteral("x\r\nY\r\nz"));
    text = QStringLiteral("x\r\ny\nz");
    // With no match the lone \n is left as it was: line breaks are rewritten only when something
    // is replaced.
    EXPECT_EQ(ReplaceTextCRLF(text, QStringLiteral("q"), QStringLiteral("Q"), ML), 0);
    EXPECT_EQ(text, QStringLiteral("x\r\ny\nz"));
    text = QStringLiteral("a b");
    // In regex mode the \n escape in the replacement also comes out as CR LF.
    EXPECT_EQ(ReplaceTextCRLF(text, QStringLiteral(" "), QStringLiteral("\\n"), RE), 1);
    EXPECT_EQ(text, QStringLiteral("a\r\nb"));
}

TEST(RegFindRep, BadPatternsEndWithAMessageAndNoChange)
{
    QString text = QStringLiteral("abc");
    // The error text comes from the regex engine and names the problem.
    EXPECT_EQ(FindMatchFrom(text, QStringLiteral("("), RE, true, 0), 0);
    EXPECT_TRUE(RegFindRepLastError().contains(u"missing closing parenthesis")) << RegFindRepLastError().toStdString();
    EXPECT_EQ(ReplaceAllMatches(text, QStringLiteral("[a"), QStringLiteral("x"), RE), 0);
    EXPECT_EQ(text, QStringLiteral("abc"));
    EXPECT_FALSE(RegFindRepLastError().isEmpty());
    // An empty plain pattern also leaves an error, and the next successful search clears it.
    EXPECT_EQ(FindMatchFrom(text, QString(), ML, true, 0), 0);
    EXPECT_FALSE(RegFindRepLastError().isEmpty());
    EXPECT_EQ(FindMatchFrom(text, QStringLiteral("b"), ML, true, 0), 2);
    EXPECT_TRUE(RegFindRepLastError().isEmpty());

    // Catastrophic backtracking stops at the engine's limit.
    const QString pattern = QStringLiteral("^(\\w+\\s?)*$");
    // 4000 word characters and a final ! can never match, so the nested repetition tries every way
    // of splitting the run before failing.
    QString longText = QString(4000, u'x') + u'!';
    EXPECT_EQ(FindMatchFrom(longText, pattern, RE, true, 0), 0);
    EXPECT_FALSE(RegFindRepLastError().isEmpty());
    EXPECT_EQ(CountMatches(longText, pattern, RE), 0);
    EXPECT_FALSE(RegFindRepLastError().isEmpty());
    const QString before = longText;
    EXPECT_EQ(ReplaceAllMatches(longText, pattern, QStringLiteral("y"), RE), 0);
    EXPECT_EQ(longText, before);
    EXPECT_FALSE(RegFindRepLastError().isEmpty());

    // A pattern cannot lift that limit with a start setting of its own.
    for (const QString& p : {QStringLiteral("(*LIMIT_MATCH=2000000000)") + pattern,
                             QStringLiteral("(*UCP)(*LIMIT_MATCH=10)x")}) {
        // Worked: a limit set at the pattern's start, raised or lowered, is refused with an error
        // naming LIMIT_MATCH, and the replace leaves the text alone; a LIMIT_DEPTH setting is
        // still accepted below.
        EXPECT_EQ(FindMatchFrom(QStringLiteral("x"), p, RE, true, 0), 0);
        EXPECT_TRUE(RegFindRepLastError().contains(u"LIMIT_MATCH")) << RegFindRepLastError().toStdString();
        EXPECT_EQ(ReplaceAllMatches(longText, p, QStringLiteral("y"), RE), 0);
        EXPECT_EQ(longText, before);
    }
    EXPECT_EQ(FindMatchFrom(QStringLiteral("xay"), QStringLiteral("(*UCP)(*LIMIT_DEPTH=1000)a"), RE, true, 0), 2);
    EXPECT_TRUE(RegFindRepLastError().isEmpty());
}

TEST(RegFindRep, PlainFindOnAFoldedTextAndSeparators)
{
    const QString folded = NormalizeForCompare(QStringLiteral("X\uFF21B c"), ML | rfIgnoreWidth);
    EXPECT_EQ(folded, QStringLiteral("xab c"));
    // The false fourth argument is passed with a text NormalizeForCompare has already folded; AB
    // is found at 1 and 3 is returned.
    EXPECT_EQ(FindMatchFrom(folded, QStringLiteral("AB"), ML | rfIgnoreWidth, false, 0), 3);

    EXPECT_EQ(WordSeparators, DefaultWordSeparators);
    // The default set has 35 characters and no underscore, which is why abc_1 failed as a whole
    // word earlier.
    EXPECT_EQ(DefaultWordSeparators.size(), 35);
    // Only characters not already present are added: - is a default, so just _ joins, and it also
    // becomes the active set, as the next line shows.
    EXPECT_EQ(AddWordSeparators(QStringLiteral("_-")), DefaultWordSeparators + u'_');
    EXPECT_EQ(FindMatchFrom(QStringLiteral("abc_1"), QStringLiteral("abc"), ML | rfWholeWord, true, 0), 3);
    // Removing _ and space works on the current set, so the result is the defaults without the
    // space.
    EXPECT_EQ(RemoveWordSeparators(QStringLiteral("_ ")), QString(DefaultWordSeparators).remove(u' '));
    SetWordSeparators(QStringLiteral(","));
    EXPECT_EQ(WordSeparators, QStringLiteral(","));
    // WordSeparators is global; InitWordSeparators restores the defaults so later tests see them.
    InitWordSeparators();
    EXPECT_EQ(WordSeparators, DefaultWordSeparators);
    EXPECT_TRUE(IsRegExpAvailable());
    EXPECT_FALSE(RegFindRepVersion().isEmpty());
    // A backslash escape counts; a $ reference does not.
    EXPECT_TRUE(HasEscapeSequences(QStringLiteral("a\\tb")));
    EXPECT_FALSE(HasEscapeSequences(QStringLiteral("a$1b")));
}

TEST(RegexReplacement, RewritesBackslashGroupsAndDecodesEscapes)
{
    // Worked: with 2 groups, \2 and \1 become $2 and $1; \3 and \12 exceed the count and an
    // escaped backslash protects \1, so the second string is unchanged; a lone trailing backslash
    // stays.
    EXPECT_EQ(RewriteGroupBackslashes(QStringLiteral("\\2/\\1"), 2), QStringLiteral("$2/$1"));
    EXPECT_EQ(RewriteGroupBackslashes(QStringLiteral("\\3\\12\\\\1"), 2), QStringLiteral("\\3\\12\\\\1"));
    EXPECT_EQ(RewriteGroupBackslashes(QStringLiteral("\\"), 9), QStringLiteral("\\"));
    EXPECT_EQ(DecodeEscape(QStringLiteral("\\t\\r\\f\\a\\e\\cA\\x4a\\x{1F600}\\o{101}\\$\\\\\\")),
              QStringLiteral("\t\r\f\x07\x1B\x01J") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("A$\\\\"));
    // An out-of-range code point or \x without hex digits loses only its backslash.
    EXPECT_EQ(DecodeEscape(QStringLiteral("\\x{110000}\\xZ")), QStringLiteral("x{110000}xZ"));
    // \0 gives a NUL character and \012 is read as octal, a newline.
    EXPECT_EQ(DecodeEscape(QStringLiteral("a\\0b\\012")), QStringLiteral("a") + QChar(0) + QStringLiteral("b\n"));
}

} // namespace
