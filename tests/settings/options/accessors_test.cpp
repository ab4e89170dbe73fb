/*
 * Tests the TOptions helpers that turn stored option values into what the program shows or uses:
 * swapping the multi-value delimiter, converting genres for display and back, the sort article
 * rule, the rating owner id, the genre choice list and file name character replacement. Most tests
 * are tables of cases run against a fresh TOptions, and the genre tests first install the fake
 * genre services so that the conversions have known results.
 */
#include "fakegenres.h"
#include "settings/optionstore.h"

#include <gtest/gtest.h>

namespace {

// The same character that CreateOptions gives as the default Delimiter.
const QString kMark = QString(QChar(0x23CE));
const QString kCrLf = QStringLiteral("\r\n");

// Installs the fake genre services before building the options, so GenreToDisplay and
// DisplayToGenre call the fake and not the ID3 table.
TOptions withDelimiter(const QString& d)
{
    InstallFakeGenres();
    TOptions o;
    o.Delimiter = d;
    return o;
}

} // namespace

TEST(OptionAccessors, MultiValueDelimiter)
{
    struct Case {
        QString delimiter, text, separator, toSeparator, toDelimiter;
    };
    // Each case is a round trip: ReplaceDelimiterWith turns text into toSeparator, then
    // ReplaceWithDelimiter turns that result back into toDelimiter. With delimiter "//", "a///b"
    // matches at index 1 and the scan goes on from "/b", so it gives "a;/b".
    const Case cases[] = {
        {kMark, "A" + kMark + "B" + kMark + "C", kCrLf, "A\r\nB\r\nC", "A" + kMark + "B" + kMark + "C"},
        {kMark, "", kCrLf, "", ""},
        {kMark, "A\r\nB", "", "A\r\nB", "A\r\nB"},   // empty separator: unchanged
        {"|", "A|B", kCrLf, "A\r\nB", "A|B"},
        {"//", "a///b", ";", "a;/b", "a///b"},       // left to right, no overlap
        {";", "x;y", kMark, "x" + kMark + "y", "x;y"},
    };
    for (const Case& c : cases) {
        const TOptions o = withDelimiter(c.delimiter);
        EXPECT_EQ(o.ReplaceDelimiterWith(c.text, c.separator), c.toSeparator) << c.text.toStdString();
        EXPECT_EQ(o.ReplaceWithDelimiter(c.toSeparator, c.separator), c.toDelimiter) << c.text.toStdString();
    }
}

TEST(OptionAccessors, GenreDisplayKeepsTheDelimiterOfTheValue)
{
    const TOptions o = withDelimiter(kMark);
    struct Case {
        QString value, display;
    };
    // A value that holds the delimiter is converted piece by piece and joined again with the
    // delimiter. Without one, the fake joins the names with CR LF. "Jazz" has no "(n)" reference,
    // so the fake returns it unchanged.
    const Case toDisplay[] = {
        {"(17)", "Rock"},
        {"(17)(13)", "Rock\r\nPop"},                          // no delimiter: names on lines
        {"(17)" + kMark + "(13)", "Rock" + kMark + "Pop"},   // delimiter in, delimiter out
        {"Jazz", "Jazz"},
    };
    for (const Case& c : toDisplay) EXPECT_EQ(o.GenreToDisplay(c.value), c.display) << c.value.toStdString();

    // Parenthesised input is kept as typed, except "()", which is too short and goes to the fake.
    // The fake finds no name in it and returns it. Names split by the delimiter or by CR LF become
    // joined references, as in "Rock" giving "(17)".
    const Case toGenre[] = {
        {"(Rock)", "(Rock)"},   // reference form stays as typed
        {"(255)", "(255)"},
        {"()", "()"},            // too short: converted (the fake leaves it)
        {"Rock", "(17)"},
        {"Rock" + kMark + "Pop", "(17)(13)"},   // the line breaks are gone, so is the delimiter
        {"Rock\r\nPop", "(17)(13)"},
    };
    for (const Case& c : toGenre) EXPECT_EQ(o.DisplayToGenre(c.value), c.display) << c.value.toStdString();
}

TEST(OptionAccessors, ArticleRule)
{
    struct Case {
        int choice;
        QString expect;
    };
    // Choice 0 keeps the article, 1 drops it and 2 moves it behind a comma. The out-of-range -1
    // leaves the text as it is.
    const Case cases[] = {{0, "The Beatles"}, {1, "Beatles"}, {2, "Beatles, The"}, {-1, "The Beatles"}};
    for (const Case& c : cases) {
        TOptions o;
        o.SortIgnoreThe = c.choice;
        EXPECT_EQ(o.ApplySortIgnoreThe("The Beatles"), c.expect) << c.choice;
    }
}

TEST(OptionAccessors, RatingOwner)
{
    // A choice outside 0..2 gives an empty owner id.
    const std::pair<int, QByteArray> cases[] = {
        {0, "no@email"}, {1, "rating@winamp.com"}, {2, "Windows Media Player 9 Series"}, {-1, ""}};
    for (const auto& [choice, id] : cases) {
        TOptions o;
        o.POPM_R = choice;
        EXPECT_EQ(o.GetPopmOwnerId(), id) << choice;
    }
}

TEST(OptionAccessors, GenreChoices)
{
    // Width counts characters, so the widest entry can be predicted by hand.
    const TTextWidthFunc width = [](const QString& s) { return int(s.size()); };
    TOptions o;
    // Only checked built-in genres are listed, followed by the user genres trimmed, with blank
    // ones dropped. A user duplicate of a built-in name is kept. The list is cleared first, so
    // "stale" is gone.
    o.GenreList = {{"Pop", true}, {"Blues", false}, {"Rock", true}};
    o.UserGenreList = {"  Jazz  ", "", "\t", "Rock"};
    TStringList list;
    list.Add("stale");
    EXPECT_EQ(o.GetGenreList(list, width), "Rock");   // "Rock" and "Jazz" tie at 4: the first wins
    EXPECT_EQ(list.ToQStringList(), QStringList({"Pop", "Rock", "Jazz", "Rock"}));

    // With nothing checked and no user genres, both the list and the widest name are empty.
    o.GenreList = {{"Pop", false}};
    o.UserGenreList.clear();
    EXPECT_EQ(o.GetGenreList(list, width), "");
    EXPECT_EQ(list.Count(), 0);
}

TEST(OptionAccessors, FileNameCharacterRules)
{
    TOptions o;   // the built-in table
    struct Case {
        QString text;
        bool keepPath;
        QString expect;
    };
    const Case builtin[] = {
        {"AC/DC: Live?", false, "AC-DC- Live_"},
        {"a<b>c|d\"e*f\\g", false, "a(b)c-d'e-f-g"},
        {"/music/AC:DC/a?b", true, "/music/AC-DC/a_b"},   // the path keeps its separators
        {"/music/a", false, "-music-a"},
    };
    for (const Case& c : builtin)
        EXPECT_EQ(o.ReplaceInvalidFileChars(c.text, c.keepPath), c.expect) << c.text.toStdString();

    // Rows act one after another; an empty replacement is the full-width form;
    // an empty row changes nothing.
    o.FilenameChar.SetRowCount(4);
    // Rows act in order, so "a/b" becomes "a-b" through row 1 and then "a_b" through row 2. Row 3
    // has an empty character and matches nothing.
    o.FilenameChar.Rows[1] = QStringList({"/", "-"});
    o.FilenameChar.Rows[2] = QStringList({"-", "_"});
    o.FilenameChar.Rows[3] = QStringList({"", "x"});
    EXPECT_EQ(o.ReplaceInvalidFileChars("a/b", false), "a_b");
    // With an empty replacement, "?" becomes its full-width form.
    o.FilenameChar.Rows[1] = QStringList({"?", ""});
    EXPECT_EQ(o.ReplaceInvalidFileChars("Why?", false), QString::fromUtf8("Why？"));
}
