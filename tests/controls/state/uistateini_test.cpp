/*
 * Exercises how string lists, grid rows and column widths are saved to and loaded from an
 * in-memory ini file, and how a grid row is selected and scrolled into view. Each test builds a
 * fresh Ini fixture with its own temporary folder. The round-trip test writes the file with
 * UpdateFile and reads it back through a second TMemIniFile. The last test redirects APPDATA so
 * the file-based variants write their settings file inside a temporary folder.
 */
#include "controls/uistateini.h"
#include "controls/vkgridmodel.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The folder is declared before the ini, so it exists when the file path is built and is destroyed
// after the ini, since members are destroyed in reverse order.
struct Ini {
    QTemporaryDir dir;
    TMemIniFile ini{dir.filePath("orvandelle.ini"), TTextEncoding::UTF8};
};

} // namespace

TEST(UiStateIni, StringListsKeepTheirCount)
{
    Ini f;
    TStringList five = TStringList::FromQStringList({"a", "b", "c", "d", "e"});
    SaveStringsToIni(f.ini, &five, "history", false);
    TStringList two = TStringList::FromQStringList({"x", "y"});
    // Saving two items over five leaves key "4" in place; the stored Count of 2 is what makes the
    // load stop after "x" and "y".
    SaveStringsToIni(f.ini, &two, "history", false);
    TStringList back;
    LoadStringsFromIni(f.ini, back, "history");
    EXPECT_EQ(back.ToQStringList(), QStringList({"x", "y"}));
    EXPECT_TRUE(f.ini.ValueExists("history", "4"));
    SaveStringsToIni(f.ini, nullptr, "history", false);   // none: nothing happens
    // The clearing variant empties the section first, so the stale key "4" is gone afterwards.
    ClearAndSaveStringsToIni(f.ini, &two, "history", false);
    EXPECT_FALSE(f.ini.ValueExists("history", "4"));
}

TEST(UiStateIni, StringListsWithoutCountAndQuotedValues)
{
    Ini f;
    f.ini.WriteString("s", "0", "one");
    f.ini.WriteString("s", "1", "two");
    f.ini.WriteString("s", "3", "four");
    TStringList l;
    // Without a Count entry, reading stops at the first missing index, so "four" under key 3 is
    // not loaded after the gap at 2.
    EXPECT_EQ(LoadStringsFromIni(f.ini, l, "s").Count(), 2);
    f.ini.WriteString("q", "Count", "3");
    f.ini.WriteString("q", "0", "\"\"");
    f.ini.WriteString("q", "1", "\"a\" \"b\"");
    f.ini.WriteString("q", "2", "\"a, b\"");
    LoadStringsFromIni(f.ini, l, "q");
    // Worked values: a bare pair of quotes loads as empty, and "a, b" in quotes loses its quotes;
    // "a" "b" is not one quoted value, so it loads exactly as stored.
    EXPECT_EQ(l.ToQStringList(), QStringList({"", "\"a\" \"b\"", "a, b"}));
    TStringList quoted = TStringList::FromQStringList({"say \"x\""});
    SaveStringsToIni(f.ini, &quoted, "w", true);
    // With the quote flag set, the value is wrapped in quotes and each inner quote is doubled: say
    // "x" becomes "say ""x""".
    EXPECT_EQ(f.ini.ReadString("w", "0", ""), "\"say \"\"x\"\"\"");
}

TEST(UiStateIni, GridRowsRoundTripThroughTheFile)
{
    Ini f;
    TVkGridModel g;
    g.Name = "StrGridUserReplace";
    g.SetColCount(3);
    g.SetRowCount(4);
    g.SetCells(0, 0, "from");
    g.SetCells(1, 0, "to");
    g.SetCells(0, 1, "a, b");
    g.SetCells(1, 1, "two\r\nlines");
    g.SetCells(2, 1, "\\n typed");
    g.SetCells(0, 2, "\"q\"");
    g.SetCells(1, 2, "lf\nonly\ttab");
    g.SetCells(2, 3, "last");
    g.SetRow(2);
    // Saving starts at row 0, so the header row is written as well, and Count 4 covers every row.
    SaveGridRowsToIni(f.ini, g, "", 0, -1, false);
    // Worked row 1: the field with a comma is quoted, the CR LF becomes the two characters \n, and
    // the typed backslash-n is quoted with its backslash doubled, so it does not load back as a
    // line break.
    EXPECT_EQ(f.ini.ReadString("StrGridUserReplace", "1", ""), "\"a, b\",two\\nlines,\"\\\\n typed\"");
    EXPECT_EQ(f.ini.ReadInteger("StrGridUserReplace", "Count", 0), 4);
    // Writes the in-memory contents to disk so the second TMemIniFile reads what was saved.
    f.ini.UpdateFile();

    TMemIniFile again(f.ini.FileName(), TTextEncoding::UTF8);
    TVkGridModel h;
    h.Name = "StrGridUserReplace";
    h.SetColCount(3);
    h.SetCells(0, 0, "header");
    // Loading starts at row 1, so the header text set in h survives; the saved current row, 2, is
    // restored as well.
    LoadGridRowsFromIni(again, h, "", 1, true, false);
    EXPECT_EQ(h.RowCount(), 4);
    EXPECT_EQ(h.Cells(0, 0), "header");   // the header row is not loaded back
    EXPECT_EQ(h.Cells(0, 1), "a, b");
    EXPECT_EQ(h.Cells(1, 1), "two\r\nlines");
    EXPECT_EQ(h.Cells(2, 1), "\\n typed");
    EXPECT_EQ(h.Cells(0, 2), "\"q\"");
    EXPECT_EQ(h.Cells(1, 2), "lf\nonly\ttab");
    EXPECT_EQ(h.Cells(2, 3), "last");
    EXPECT_EQ(h.Row(), 2);
}

TEST(UiStateIni, GridRowsMissingAndMalformedEntries)
{
    Ini f;
    TVkGridModel g;   // one fixed row
    g.SetColCount(5);
    f.ini.WriteString("one", "Count", "1");
    LoadGridRowsFromIni(f.ini, g, "one", 1, false, false);
    // Count 1 still yields two rows, the fixed row plus one data row.
    EXPECT_EQ(g.RowCount(), 2);
    f.ini.WriteString("nocount", "1", "a");
    f.ini.WriteString("nocount", "2", "b");
    // With no Count entry, the stored keys 1 and 2 give two data rows, three rows in all.
    LoadGridRowsFromIni(f.ini, g, "nocount", 1, false, false);
    EXPECT_EQ(g.RowCount(), 3);
    f.ini.WriteString("neg", "Count", "-5");
    // A negative Count gives back the smallest grid, the fixed row and one data row.
    LoadGridRowsFromIni(f.ini, g, "neg", 1, false, false);
    EXPECT_EQ(g.RowCount(), 2);
    // A short row empties only the cell after its last field.
    g.SetRowCount(3);
    for (int c = 0; c < 5; ++c) g.SetCells(c, 2, "old");
    f.ini.WriteString("short", "Count", "3");
    f.ini.WriteString("short", "2", "n0,n1");
    // "n0,n1" fills columns 0 and 1 of row 2, empties column 2, and leaves columns 3 and 4 as they
    // were.
    LoadGridRowsFromIni(f.ini, g, "short", 1, false, false);
    EXPECT_EQ(g.Cells(1, 2), "n1");
    EXPECT_EQ(g.Cells(2, 2), "");
    EXPECT_EQ(g.Cells(3, 2), "old");
    // Column adjustment follows the widest row.
    f.ini.WriteString("wide", "Count", "3");
    f.ini.WriteString("wide", "1", "a,b,c");
    f.ini.WriteString("wide", "2", "d");
    // With the last flag set, the column count becomes that of the widest stored row: "a,b,c" has
    // three fields.
    LoadGridRowsFromIni(f.ini, g, "wide", 1, false, true);
    EXPECT_EQ(g.ColCount(), 3);
    // A typed backslash-n loads as a line break.
    f.ini.WriteString("esc", "Count", "2");
    f.ini.WriteString("esc", "1", "a\\nb");
    LoadGridRowsFromIni(f.ini, g, "esc", 1, false, false);
    // An unquoted backslash-n in the file loads as CR LF.
    EXPECT_EQ(g.Cells(0, 1), "a\r\nb");
}

TEST(UiStateIni, DamagedCountLoadsOnlyWhatIsStored)
{
    Ini f;
    f.ini.WriteString("convertUser", "Count", "2000000000");
    f.ini.WriteString("convertUser", "1", "a,b");
    f.ini.WriteString("convertUser", "2", "c,d");
    TVkGridModel g;
    g.SetColCount(2);
    LoadGridRowsFromIni(f.ini, g, "convertUser", 1, true, false);
    // Count claims 2000000000 rows, but only the stored keys 1 and 2 load, which gives three rows
    // with the fixed row.
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(1, 2), "d");
    f.ini.WriteString("history", "Count", "3000000");
    f.ini.WriteString("history", "0", "/music");
    TStringList l;
    // The string-list loader is bounded the same way: only key "0" exists, so one item comes back.
    EXPECT_EQ(LoadStringsFromIni(f.ini, l, "history").ToQStringList(), QStringList({"/music"}));
}

TEST(UiStateIni, ColumnWidths)
{
    Ini f;
    TVkGridModel g;
    g.Name = "StrGridAssociate";
    g.SetColCount(4);
    g.SetColWidths(1, 90);
    // Unset columns have width 64. With an empty section, the grid's name serves as the section,
    // and the key is the name followed by "ColWidths".
    EXPECT_EQ(SaveColWidthsToIni(f.ini, g, "", "", true), "64,90,64,64");
    EXPECT_EQ(f.ini.ReadString("StrGridAssociate", "StrGridAssociateColWidths", ""), "64,90,64,64");
    f.ini.WriteString("FrameList", "StrGridAssociateColWidths", "80,word,120,7,9,9");
    LoadColWidthsFromIni(f.ini, g, "FrameList", "", true);
    EXPECT_EQ(g.ColWidths(0), 80);
    // A field that is not a number loads as 0, and the fields beyond the four columns are ignored.
    EXPECT_EQ(g.ColWidths(1), 0);
    EXPECT_EQ(g.ColWidths(2), 120);
    EXPECT_EQ(g.ColWidths(3), 7);
    f.ini.WriteString("FrameList", "short", "33");
    // The false flag starts at the first data column, so 33 goes to column 1 and column 0 keeps
    // its 80.
    LoadColWidthsFromIni(f.ini, g, "FrameList", "short", false);   // from the first data column
    EXPECT_EQ(g.ColWidths(0), 80);
    EXPECT_EQ(g.ColWidths(1), 33);
    EXPECT_EQ(g.ColWidths(2), 120);
    LoadColWidthsFromIni(f.ini, g, "FrameList", "missing", true);   // missing: unchanged
    EXPECT_EQ(g.ColWidths(2), 120);
}

TEST(UiStateIni, SelectGridRowScrollsIntoView)
{
    TVkGridModel g;
    g.SetColCount(3);
    g.SetRowCount(100);
    g.SetClientSize(300, 25 * 11);
    g.SetDefaultRowHeight(24);   // 10 data rows visible
    SelectGridRow(g, 50);
    EXPECT_EQ(g.Row(), 50);
    // Worked: the client height 275 with rows 24 pixels high leaves 10 data rows, so TopRow is 50
    // - 1 - 5 = 44, which puts row 50 near the middle.
    EXPECT_EQ(g.TopRow(), 50 - 1 - 10 / 2);
    SelectGridRow(g, 0);     // a fixed row: nothing
    // Row 0 is fixed and row 100 lies past the last row, 99, so neither call changes the
    // selection.
    SelectGridRow(g, 100);   // outside: nothing
    EXPECT_EQ(g.Row(), 50);
    SelectGridRow(g, 3);
    // Row 3 is near the top, so TopRow stops at the first data row, 1, instead of going negative.
    EXPECT_EQ(g.TopRow(), 1);
}

TEST(UiStateIni, FileVariantsWriteTheMakersSettingsFile)
{
    QTemporaryDir appData;
    const QByteArray old = qgetenv("APPDATA");
    // APPDATA points at the temporary folder, so the file variants write their settings file
    // there; the old value is restored at the end.
    qputenv("APPDATA", QFile::encodeName(appData.path()));
    TVkGridModel g;
    g.Name = "convertUser";
    g.SetColCount(2);
    g.SetRowCount(3);
    g.SetCells(0, 1, "a");
    g.SetCells(1, 2, "b");
    SaveGridRowsToFile(g, "", 0, -1, false);
    EXPECT_EQ(SaveColWidthsToFile(g, "", "", true), "64,64");
    EXPECT_TRUE(QFile::exists(UiStateFilePath()));
    EXPECT_TRUE(UiStateFilePath().startsWith(appData.path()));
    TVkGridModel h;
    h.Name = "convertUser";
    h.SetColCount(2);
    LoadGridRowsFromFile(h, "", 1, false, false);
    EXPECT_EQ(h.RowCount(), 3);
    EXPECT_EQ(h.Cells(1, 2), "b");
    // An empty saved value means the variable was not set, so it is removed instead of being set
    // to empty.
    if (old.isEmpty()) qunsetenv("APPDATA");
    else qputenv("APPDATA", old);
}
