/*
 * Tests the cue sheet list: reading values at disc and track level, writing them back to the right
 * lines, and keeping a sheet file's encoding and line ends. Each test builds a TVkCueList from
 * lines with Sheet or loads a file, calls the getters and setters, and compares the resulting
 * lines from ToQStringList. Per-track values travel as one string with a CRLF after each track's
 * value, so the expected strings are built from CRLF. The encoding test sets the process-wide ANSI
 * code page for each case and puts the old one back at its end.
 */
#include "tag/flac/cuelist.h"
#include "platform/codepage.h"
#include "support/testsupport.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Separator between per-track values in the strings that GetValue and GetCommandValues return and
// that SetValue and SetCommandValue take.
const QString CRLF = QStringLiteral("\r\n");

// Adds each line in order, indentation included, so a test's expected lines can be compared with
// what it put in.
TVkCueList Sheet(const QStringList& lines)
{
    TVkCueList cue;
    for (const QString& l : lines) cue.Add(l);
    return cue;
}

QStringList Lines(const TVkCueList& cue)
{
    return cue.ToQStringList();
}

// Disc TITLE X, three audio tracks, only track 2 with its own title.
TVkCueList ThreeTracks()
{
    // Each TRACK line is followed by its own INDEX line, so a write can be seen to land between
    // the TRACK line and the INDEX line; REM GENRE comes before TITLE, which lets the disc-value
    // test show that a new title moves to the top.
    return Sheet({"REM GENRE Rock", "TITLE \"X\"", "FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "    INDEX 01 00:00:00",
                  "  TRACK 02 AUDIO", "    TITLE \"Y\"", "    INDEX 01 01:00:00", "  TRACK 03 AUDIO",
                  "    INDEX 01 02:00:00"});
}

} // namespace

// With no x.flac.cue beside it the name is x.cue. Once x.flac.cue exists, even empty, that name
// wins.
TEST(CueList, CueFileNameForPrefersNameWithCueAppended)
{
    QTemporaryDir dir;
    const QString flac = dir.filePath("x.flac");
    EXPECT_EQ(CueFileNameFor(flac), dir.filePath("x.cue"));
    WriteAll(dir.filePath("x.flac.cue"), "");
    EXPECT_EQ(CueFileNameFor(flac), dir.filePath("x.flac.cue"));
    // The dot of a folder name is no extension.
    EXPECT_EQ(CueFileNameFor(dir.filePath("v1.0/track")), dir.filePath("v1.0/track.cue"));
}

TEST(CueList, CommandForTagTable)
{
    // Rows cover mixed case and several kinds of name: TITLE and ALBUM both give TITLE; ARTIST,
    // ALBUM ARTIST and ALBUMARTISTSORT give PERFORMER; GENRE and SONGWRITER get a REM prefix; a
    // name already starting with "rem" keeps the prefix once; an empty name gives a bare "REM ".
    const struct { const char* tag; const char* cmd; } cases[] = {
        {"Title", "TITLE "},          {"ALBUM ARTIST", "PERFORMER "}, {"artist", "PERFORMER "},
        {"ALBUMARTISTSORT", "PERFORMER "}, {"album", "TITLE "},     {"rem date", "REM DATE "},
        {"SONGWRITER", "REM SONGWRITER "}, {"genre", "REM GENRE "}, {"", "REM "},
        {"CATALOG", "CATALOG "},      {"isrc", "ISRC "},             {"REM COMMENT ", "REM COMMENT "},
    };
    // Streaming c.tag names the failing row in the test output.
    for (const auto& c : cases) EXPECT_EQ(CueCommandForTag(c.tag), QString(c.cmd)) << c.tag;
}

TEST(CueList, QuotedValueWithDoubledQuotesRoundTrips)
{
    // Inside the quotes a doubled quote stands for one quote, and the words after the closing
    // quote are not part of the value.
    TVkCueList cue = Sheet({"TITLE \"Say \"\"hi\"\" now\" trailing", "FILE \"a.wav\" WAVE"});
    EXPECT_EQ(cue.GetCommandValues("TITLE", true), QString("Say \"hi\" now"));
    // The written line replaces the old one whole, so " trailing" is gone and each quote inside
    // the value is doubled again.
    cue.SetCommandValue("TITLE", "Say \"hi\" now", true);
    EXPECT_EQ(Lines(cue), QStringList({"TITLE \"Say \"\"hi\"\" now\"", "FILE \"a.wav\" WAVE"}));
}

TEST(CueList, GetValueCombinesTrackAndDiscValues)
{
    TVkCueList cue = ThreeTracks();
    TStringList list;
    // Tracks 1 and 3 have no title of their own and take the disc title X. Track 2 gives Y. Each
    // value ends with CRLF, and the list gets the same three values, one per track.
    EXPECT_EQ(cue.GetValue("TITLE", &list), "X" + CRLF + "Y" + CRLF + "X" + CRLF);
    EXPECT_EQ(list.ToQStringList(), QStringList({"X", "Y", "X"}));
    // TrackCount is set as a side effect of the read.
    EXPECT_EQ(cue.TrackCount, 3);
    // A command only at disc level gives one plain value.
    EXPECT_EQ(cue.GetValue("genre", &list), QString("Rock"));
    EXPECT_EQ(list.ToQStringList(), QStringList({"Rock"}));
}

TEST(CueList, GapsInTrackNumbersCountAsSlotsAndDataTracksAreNoTracks)
{
    // Track 4 is missing and track 3 is a data track (MODE1/2352). The title under the data track
    // is read as track 2's.
    TVkCueList cue = Sheet({"FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "  TRACK 02 AUDIO", "    TITLE \"two\"",
                            "  TRACK 03 MODE1/2352", "    TITLE \"data\"", "  TRACK 05 AUDIO"});
    TStringList list;
    cue.GetCommandValues("TITLE", false, &list);
    // The title under the data track belongs to track 2, read later, so it wins.
    EXPECT_EQ(list.ToQStringList(), QStringList({"", "data", "", "", ""}));
    // The count follows the highest track number, 5, not the four TRACK lines.
    EXPECT_EQ(cue.TrackCount, 5);
}

// Track numbers beyond 99 get no slot: a number written in the sheet never
// makes the reader allocate or loop per number.
TEST(CueList, TrackNumbersBeyondNinetyNineGetNoSlot)
{
    // 99 is the highest number that gets a slot. 100, numbers past the int range and a negative
    // number get none, so only track 1 counts.
    struct Case { const char* number; int expected; };
    const Case cases[] = {{"99", 99}, {"100", 0}, {"3000000", 0}, {"2147483647", 0}, {"99999999999", 0}, {"-1", 0}};
    for (const Case& c : cases) {
        TVkCueList cue = Sheet({"FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"one\"",
                                QStringLiteral("  TRACK %1 AUDIO").arg(c.number), "    TITLE \"big\""});
        // Worked: "100" expects 0 and qMax(1, 0) gives 1 slot; "99" gives 99 slots.
        EXPECT_EQ(cue.TrackSlots(), qMax(1, c.expected)) << c.number;
        TStringList list;
        cue.GetCommandValues("TITLE", false, &list);
        EXPECT_EQ(list.Count(), qMax(1, c.expected)) << c.number;
        // Whatever the big number, the "big" title never overwrites track 1's value.
        EXPECT_EQ(list[0], "one") << c.number;
        EXPECT_EQ(cue.TrackCount, qMax(1, c.expected)) << c.number;
        // Writing per-track values reaches only the numbered slots.
        cue.SetCommandValue("TITLE", "a" + CRLF + "b", false);
        EXPECT_EQ(Lines(cue), QStringList({"FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"a\"",
                                           QStringLiteral("  TRACK %1 AUDIO").arg(c.number)}))
            << c.number;
    }
}

TEST(CueList, OneDigitTrackNumbersAreRead)
{
    // TRACK lines without indentation and with one-digit numbers still start tracks, and the TITLE
    // lines after them belong to them.
    TVkCueList cue = Sheet({"FILE \"a.wav\" WAVE", "TRACK 1 AUDIO", "TITLE \"one\"", "TRACK 2 AUDIO", "TITLE \"two\""});
    EXPECT_EQ(cue.GetCommandValues("TITLE", false), "one" + CRLF + "two" + CRLF);
}

TEST(CueList, SetDiscValueGoesToTopAndClearsEveryOtherTitle)
{
    TVkCueList cue = ThreeTracks();
    // A value without CRLF is a disc value. It is written as the sheet's first line, and track 2's
    // own TITLE line is removed, so every track now reads New.
    cue.SetValue("TITLE", "New");
    EXPECT_EQ(Lines(cue), QStringList({"TITLE \"New\"", "REM GENRE Rock", "FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO",
                                       "    INDEX 01 00:00:00", "  TRACK 02 AUDIO", "    INDEX 01 01:00:00",
                                       "  TRACK 03 AUDIO", "    INDEX 01 02:00:00"}));
    EXPECT_EQ(cue.GetValue("TITLE"), QString("New"));
}

TEST(CueList, SetPerTrackValuesWritesUnderTrackLinesWithDoubledIndent)
{
    TVkCueList cue = ThreeTracks();
    // Track 4 is added after the fixture with no lines under it.
    cue.Add("  TRACK 04 AUDIO");
    // Three values for four tracks: track 4 gets no TITLE line and reads back as an empty value.
    cue.SetValue("TITLE", "a" + CRLF + "b" + CRLF + "c");
    // Each title goes right below its TRACK line, indented twice as deep as the two-space TRACK
    // line. Track 2's old title is replaced in place.
    EXPECT_EQ(Lines(cue), QStringList({"REM GENRE Rock", "FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"a\"",
                                       "    INDEX 01 00:00:00", "  TRACK 02 AUDIO", "    TITLE \"b\"",
                                       "    INDEX 01 01:00:00", "  TRACK 03 AUDIO", "    TITLE \"c\"",
                                       "    INDEX 01 02:00:00", "  TRACK 04 AUDIO"}));
    TStringList list;
    cue.GetValue("TITLE", &list);
    EXPECT_EQ(list.ToQStringList(), QStringList({"a", "b", "c", ""}));
}

TEST(CueList, TrackLinesOfASheetWithoutFileLineAreTheTracksOwn)
{
    // A damaged FILE line: the title written for the track must not vanish.
    TVkCueList cue = Sheet({"PERFORMER \"P\"", "FILE(\"a.wav\" WAVE", "  TRACK 01 AUDIO", "    INDEX 01 00:00:00"});
    // "FILE(" is not read as a FILE command, yet TRACK 01 still counts as a track, and the
    // per-track write puts the title under it.
    cue.SetCommandValue("TITLE", "New", false);
    EXPECT_EQ(Lines(cue), QStringList({"PERFORMER \"P\"", "FILE(\"a.wav\" WAVE", "  TRACK 01 AUDIO", "    TITLE \"New\"",
                                       "    INDEX 01 00:00:00"}));
    TStringList list;
    EXPECT_EQ(cue.GetCommandValues("TITLE", false, &list), "New" + CRLF);
    // A disc-level read finds no TITLE, because the written line belongs to the track.
    EXPECT_EQ(cue.GetCommandValues("TITLE", true), QString());
    // PERFORMER above the damaged line stays a disc value.
    EXPECT_EQ(cue.GetCommandValues("PERFORMER", true), "P");
}

TEST(CueList, UnindentedTrackGetsUnindentedLinesAndReplayGainIsUnquoted)
{
    TVkCueList cue = Sheet({"FILE \"a.wav\" WAVE", "TRACK 01 AUDIO"});
    // The TRACK line has no indentation, so the new line has none either. The single value's
    // trailing CRLF is accepted, and the gain value is written without quotes.
    cue.SetCommandValue("REM REPLAYGAIN_TRACK_GAIN", "-3.20 dB" + CRLF, false);
    EXPECT_EQ(Lines(cue), QStringList({"FILE \"a.wav\" WAVE", "TRACK 01 AUDIO", "REM REPLAYGAIN_TRACK_GAIN -3.20 dB"}));
    EXPECT_EQ(cue.GetCommandValues("REM REPLAYGAIN_TRACK_GAIN", false), "-3.20 dB" + CRLF);
}

TEST(CueList, FileCommandReadsNamesAndWritesTypeByExtension)
{
    TVkCueList cue = Sheet({"FILE \"old name.wav\" WAVE", "  TRACK 01 AUDIO", "FILE \"second.wav\" WAVE"});
    // A disc-level read of FILE gives the name from each FILE line, in order, each followed by
    // CRLF.
    EXPECT_EQ(cue.GetCommandValues("FILE", true), "old name.wav" + CRLF + "second.wav" + CRLF);
    // The type word follows the extension regardless of case: .flac gets WAVE, .MP3 gets MP3,
    // .aiff gets AIFF.
    const struct { const char* name; const char* line; } cases[] = {
        {"x.flac", "FILE \"x.flac\" WAVE"}, {"x.MP3", "FILE \"x.MP3\" MP3"}, {"x.aiff", "FILE \"x.aiff\" AIFF"}};
    for (const auto& c : cases) {
        // Setting one name rewrites only the first FILE line. The second one, at index 2, stays as
        // it was.
        cue.SetCommandValue("FILE", c.name, true);
        EXPECT_EQ(cue[0], QString(c.line));
        EXPECT_EQ(cue[2], QString("FILE \"second.wav\" WAVE"));
    }
}

TEST(CueList, EmptyDiscValueRemovesTheCommand)
{
    TVkCueList cue = Sheet({"PERFORMER \"p\"", "TITLE \"t\"", "FILE \"a.wav\" WAVE"});
    // "artist" maps to PERFORMER, and the empty value deletes that line instead of writing an
    // empty one.
    cue.SetCommandValue("artist", "", true);
    EXPECT_EQ(Lines(cue), QStringList({"TITLE \"t\"", "FILE \"a.wav\" WAVE"}));
    // A longer word is another command.
    TVkCueList titles = Sheet({"TITLES \"x\""});
    EXPECT_EQ(titles.GetCommandValues("TITLE", true), QString());
}

TEST(CueList, CueFileWithoutMarkIsUtf8WhenValidElseTheCodePage)
{
    // Saved so the loop can switch pages per case and the end can restore it. EXPECT failures do
    // not stop the loop, so the restore still runs.
    const TAnsiCodePage oldPage = AnsiCodePage();
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cue");
    // Holds a Latin accented letter and Japanese characters, so its UTF-8 bytes are not plain
    // ASCII.
    const QString japanese = QString::fromUtf8("TITLE \"Café 日本\"");
    struct Case {
        TAnsiCodePage page;
        QByteArray bytes;
        QString text;
        TTextEncoding encoding;
        bool bom;
    };
    // Bytes that are valid UTF-8 read as UTF-8 whatever the page. A leading BOM is dropped from
    // the text and reported in HadBom. The last row shows that plain ASCII is reported as Ansi,
    // not UTF8.
    const Case cases[] = {
        {TAnsiCodePage::CP1252, japanese.toUtf8(), japanese, TTextEncoding::UTF8, false},
        {TAnsiCodePage::CP932, japanese.toUtf8(), japanese, TTextEncoding::UTF8, false},
        {TAnsiCodePage::CP1252, "\xEF\xBB\xBF" + japanese.toUtf8(), japanese, TTextEncoding::UTF8, true},
        // Sheets made on other systems: not valid UTF-8, read in the code page.
        {TAnsiCodePage::CP1252, "TITLE \"Caf\xE9\"", QString::fromUtf8("TITLE \"Café\""), TTextEncoding::Ansi, false},
        {TAnsiCodePage::CP932, "TITLE \"\x93\xfa\x96\x7b\x82\xcc\"", QString::fromUtf8("TITLE \"日本の\""), TTextEncoding::Ansi, false},
        {TAnsiCodePage::CP932, "TITLE \"X\"", QString("TITLE \"X\""), TTextEncoding::Ansi, false},
    };
    for (const Case& c : cases) {
        SetAnsiCodePage(c.page);
        WriteAll(path, c.bytes);
        TVkCueList sheet;
        sheet.LoadCueFile(path);
        // Text() ends every line with CRLF, even for a one-line file without a line break. The hex
        // dump of the input names the failing case.
        EXPECT_EQ(sheet.Text(), c.text + "\r\n") << c.bytes.toHex().constData();
        EXPECT_EQ(sheet.Encoding, c.encoding) << c.bytes.toHex().constData();
        EXPECT_EQ(sheet.HadBom, c.bom) << c.bytes.toHex().constData();
    }
    SetAnsiCodePage(oldPage);
}

// Per track, only the tracks whose value changes are touched: a changed value
// takes the place of the line it replaces, a track without a line gets one
// below its TRACK line, and the other tracks keep their lines as they stand.
TEST(CueList, PerTrackWriteTouchesOnlyChangedTracks)
{
    // Track 2 has two TITLE lines, the first indented with spaces and the later one with a tab.
    TVkCueList cue = Sheet({"FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "    PERFORMER \"A\"", "    TITLE \"One\"",
                            "  TRACK 02 AUDIO", "    TITLE \"Old\"", "\tPERFORMER \"A\"", "\tTITLE \"Two\"",
                            "  TRACK 03 AUDIO", "    INDEX 01 00:00:00"});
    // Track 1's value is unchanged, track 2's changes, and track 3 has no TITLE line yet.
    cue.SetCommandValue("TITLE", "One" + CRLF + "Zwei" + CRLF + "Drei", false);
    // Track 2's earlier "Old" line is dropped. Its later tab-indented line takes the new value and
    // keeps its tab. Track 3's new line goes between TRACK and INDEX.
    EXPECT_EQ(Lines(cue), QStringList({"FILE \"a.wav\" WAVE", "  TRACK 01 AUDIO", "    PERFORMER \"A\"", "    TITLE \"One\"",
                                       "  TRACK 02 AUDIO", "\tPERFORMER \"A\"", "\tTITLE \"Zwei\"", "  TRACK 03 AUDIO",
                                       "    TITLE \"Drei\"", "    INDEX 01 00:00:00"}));
}

// A cue file is written back with the line ends it was read with, and ends
// with a line break only when it did.
TEST(CueList, FileTextKeepsTheLineEndsOfTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.cue");
    // The cases cover LF with a final break, CRLF without one, and a lone CR with a final break.
    const struct { const char* read; const char* written; } cases[] = {
        {"FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n", "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"T\"\n"},
        {"FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO", "FILE \"a.wav\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"T\""},
        {"FILE \"a.wav\" WAVE\r  TRACK 01 AUDIO\r", "FILE \"a.wav\" WAVE\r  TRACK 01 AUDIO\r    TITLE \"T\"\r"},
    };
    for (const auto& c : cases) {
        WriteAll(path, c.read);
        TVkCueList cue;
        cue.LoadCueFile(path);
        // A title for the one track adds a line, so the test also shows which line end the added
        // line gets.
        cue.SetCommandValue("TITLE", "T", false);
        // FileText, unlike Text(), joins lines with the file's own line end and keeps or leaves
        // out the final break.
        EXPECT_EQ(cue.FileText(), QString::fromLatin1(c.written)) << c.read;
    }
}
