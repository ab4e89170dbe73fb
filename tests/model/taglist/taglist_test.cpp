/*
 * Tests for the tag list model and the helpers that read it. The covered behaviour is status
 * marks, channel text, word search over values, sort-frame relations, separator matching,
 * trimming, pipe lists, value fallbacks, album keys and date and integer parsing. Each test builds
 * its own TTagList from "NAME=value" lines, so no test depends on another.
 */
#include "model/framerelations.h"
#include "model/taglist.h"
#include "model/valuelookups.h"

#include <gtest/gtest.h>

// Wraps a QStringList into the TStringList that search and the helpers take, so cases can be
// written as brace lists.
static TStringList words(const QStringList& w) { return TStringList::FromQStringList(w); }

TEST(TagList, StatusMarkAndChannelMode)
{
    TTagList t;
    // An empty list with no edit flags shows a single space as its mark.
    EXPECT_EQ(t.GetStatusMark(), " ");
    // A flag value of 0x10 gives "*", while 0x1001 gives "S", so the mark depends on which bits
    // are set and not only on whether any is.
    t.EditFlags = 0x10;
    EXPECT_EQ(t.GetStatusMark(), "*");
    t.EditFlags = 0x1001;
    EXPECT_EQ(t.GetStatusMark(), "S");
    // Counts 1 and 2 get names; 6 and 0 are written as the number followed by "ch".
    struct { quint32 ch; const char* text; } cases[] = {{1, "mono"}, {2, "stereo"}, {6, "6ch"}, {0, "0ch"}};
    for (auto c : cases) {
        t.SetChannelMode(c.ch);
        EXPECT_EQ(t.Values("ChannelMode"), c.text);
    }
}

TEST(TagList, SearchWordsAnyOrAll)
{
    TTagList t;
    t.Add("TIT2=Blue Moon");
    t.Add("TCON=Jazz");
    // True asks for every word. JAZZ is found in TCON and MOON in TIT2, so the words may sit in
    // different values, and upper-case words match mixed-case values.
    EXPECT_TRUE(t.MatchesSearchWords(words({"JAZZ", "MOON"}), true, nullptr));   // in different values
    EXPECT_FALSE(t.MatchesSearchWords(words({"JAZZ", "ROCK"}), true, nullptr));
    // With false one found word is enough, so ROCK's absence does not matter; an empty word list
    // matches nothing.
    EXPECT_TRUE(t.MatchesSearchWords(words({"JAZZ", "ROCK"}), false, nullptr));
    EXPECT_FALSE(t.MatchesSearchWords(words({}), false, nullptr));
    TStringList keys = words({"TIT2", "TPE1"});
    // The keys list limits the search to those names, and TCON is not among them, so JAZZ is not
    // found.
    EXPECT_FALSE(t.MatchesSearchWords(words({"JAZZ"}), false, &keys));   // only the chosen columns
    QStringList many;
    for (int i = 0; i < 64; ++i) many << "MOON";
    // Sixty-four copies of MOON fill the limit, so ABSENT is dropped and the all-words search
    // still succeeds.
    many << "ABSENT";   // a 65th word is ignored
    EXPECT_TRUE(t.MatchesSearchWords(words(many), true, nullptr));
}

// What a value is searched as: the value of each line (after its first
// separator, none for a line without one), upper-cased as the words are, also
// where that changes its length; a chosen key searches only its first line.
TEST(TagList, SearchReadsValuesAsUpperCase)
{
    TTagList t;
    t.Add(QString::fromUtf8("TIT2=Straße café"));
    t.Add("tit2=Second line");
    // A line without "=" has no value, so its text is never searched.
    t.Add("NOSEP");
    // Only the first "=" separates, so this line's value is "a=b" and the word A=B matches it.
    t.Add("COMM=a=b");
    struct { QStringList words; bool chosenKey; bool found; } cases[] = {
        {{"STRASSE"}, false, true},                    // ß upper-cases to SS
        {{QString::fromUtf8("CAFÉ")}, false, true},
        {{"SECOND"}, false, true},
        {{"SECOND"}, true, false},                     // TIT2 names its first line only
        {{QString::fromUtf8("STRASSE CAFÉ")}, true, true},
        {{"NOSEP"}, false, false},
        {{"A=B"}, false, true},
        {{"COMM"}, false, false},                      // names are not searched
    };
    // With TIT2 chosen, only "Straße café" is read. SECOND from the second line is missed, while
    // the phrase STRASSE CAFÉ, containing a space, matches as one word.
    TStringList keys = words({"TIT2"});
    for (const auto& c : cases)
        EXPECT_EQ(t.MatchesSearchWords(words(c.words), true, c.chosenKey ? &keys : nullptr), c.found)
            << c.words.join(' ').toStdString();
}

TEST(FrameRelations, RelatedFramesAndSeparators)
{
    // A frame with no relations comes back as itself, in the case it was given.
    EXPECT_EQ(GetRelatedSortFrames("TIT2"), "TIT2");
    EXPECT_EQ(GetRelatedSortFrames("tso2"), "tso2");
    // The related list starts with TDOR and names it again among the date frames; the text is
    // compared exactly as returned.
    EXPECT_EQ(GetRelatedSortFrames("TDOR"), "TDOR|TORY|TDOR|TYER|TDRC");
    EXPECT_EQ(GetSortBaseFrame("TSO2"), "TPE2|TPE1");
    EXPECT_EQ(GetSortBaseFrame("TIT2"), "");
    const QString pattern = "yyyy/mm/dd hh:nn:ss";
    // Separators are replaced position by position with the pattern's: "-" becomes "/" and "T"
    // becomes a space.
    EXPECT_EQ(MatchDateTimeSeparators("2020-01-02T03:04:05", pattern), "2020/01/02 03:04:05");
    // The space before the seconds stays even though the pattern has ":" there.
    EXPECT_EQ(MatchDateTimeSeparators("2020/01/02 03:04 05", "yyyy-mm-ddThh:nn:ss"), "2020-01-02T03:04 05");
    EXPECT_EQ(TrimSpaces("   "), "");
    // Plain spaces are stripped, while the ideographic space and the tab stay.
    EXPECT_EQ(TrimSpaces(QString::fromUtf8(" \u3000a\t ")), QString::fromUtf8("\u3000a\t"));
    TStringList l;
    l.Add(" a ");
    l.Add(" b ");
    // Lines are joined with CRLF and only the ends of the whole text are trimmed, so the spaces
    // next to the break remain.
    EXPECT_EQ(StringsToTrimmedText(l), "a \r\n b");
    // Items are compared without case. A needle containing "|" matches no item, an empty item
    // between pipes matches "", and an empty list has no items.
    EXPECT_TRUE(PipeListContains("COMMENT|DESCRIPTION", "description"));
    EXPECT_FALSE(PipeListContains("A|B", "A|B"));
    EXPECT_TRUE(PipeListContains("A||B", ""));
    EXPECT_FALSE(PipeListContains("", ""));
}

TEST(ValueLookups, FallBacksAndAlbumKey)
{
    TTagList t;
    t.Add("TSO2=S");
    t.Add("TALB=B");
    t.Add("TPOS=2");
    // Names are tried left to right and the first present value wins, so TSO2 answers while TPE2
    // is missing.
    EXPECT_EQ(GetFirstValue(t, "TPE2|TSO2"), "S");
    // Artist, album and, with true, the disc number are joined with "#".
    EXPECT_EQ(GetAlbumKey(t, true), "S#B#2");
    t.Insert(0, "TPE2=A");
    EXPECT_EQ(GetFirstValue(t, "TPE2|TSO2"), "A");
    // With false the disc number is left out, and the artist is now taken from TPE2.
    EXPECT_EQ(GetAlbumKey(t, false), "A#B");
    EXPECT_EQ(GetFirstValue(t, "TXXX||"), "");
    t.Add("TYER=2019-07-14");
    // The stored "2019-07-14" is answered as "2019".
    EXPECT_EQ(GetFrameValueOrRelated(t, "TYER"), "2019");
    EXPECT_EQ(GetFrameValueOrRelated(t, "TSOA"), "B");   // falls back to the frame it sorts
}

TEST(TagList, DateTimeAndIntegerValues)
{
    TTagList t;
    const double jan2 = 43832;   // 2020-01-02 counted from 1899-12-30
    struct { const char* value; double dateTime; int integer; } cases[] = {
        {"2020/01/02 12:00:00", jan2 + 0.5, 0},
        {"2020/1/2", jan2, 0},
        {"2020/01/02 06:00", jan2 + 0.25, 0},
        {"42", 0, 42},
        {"-7", 0, -7},
        {"0x10", 0, 0},   // decimal only
        {"12a", 0, 0},
        {"2020/13/01", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : cases) {
        t.Clear();
        // An empty value adds no line, so the lookups meet a missing key.
        if (*c.value) t.Add(QStringLiteral("KEY=") + c.value);
        EXPECT_DOUBLE_EQ(t.GetDateTimeValue("KEY"), c.dateTime) << c.value;
        // The name is stored as "KEY" but read as "key", so lookups ignore case. Invalid dates and
        // non-decimal integers give 0.
        EXPECT_EQ(t.GetIntValue("key"), c.integer) << c.value;
    }
}
