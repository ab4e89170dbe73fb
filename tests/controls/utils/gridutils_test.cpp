/*
 * Tests the grid helpers on a TVkGridModel with no widget: copying cells to tab-separated lines
 * and to the clipboard, pasting lines back into cells, sorting rows by a column, and switching
 * editing options and the default row height. DataColumn and SetDataColumn read and write only the
 * rows below the fixed rows. SetDataColumn also resets the row count to fit the texts it is given.
 */
#include "controls/gridutils.h"
#include "controls/vkgridmodel.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

QStringList DataColumn(const TGridModel& g, int c)
{
    QStringList out;
    for (int r = g.FixedRows(); r < g.RowCount(); ++r) out << g.Cells(c, r);
    return out;
}

void SetDataColumn(TGridModel& g, int c, const QStringList& texts)
{
    // The row count becomes the fixed rows plus the number of texts, so any rows from an earlier,
    // longer column are dropped.
    g.SetRowCount(g.FixedRows() + int(texts.size()));
    for (int i = 0; i < texts.size(); ++i) g.SetCells(c, g.FixedRows() + i, texts[i]);
}

} // namespace

TEST(GridUtils, CopyTrimsAndQuotesCells)
{
    TVkGridModel g;
    g.SetColCount(4);
    g.SetRowCount(2);
    g.SetCells(0, 0, "h");
    g.SetCells(1, 1, " a b ");   // trimmed, still holds a space: quoted
    g.SetCells(2, 1, "a ");      // two characters after trimming: never quoted
    TStringList lines;
    // With every flag false, only data row 1 and data columns 1 to 3 are copied.
    GridCellsToLines(g, lines, false, false, false, false);
    ASSERT_EQ(lines.Count(), 1);
    // Worked: " a b " trims to "a b", which still holds a space and is quoted; "a " becomes a; the
    // empty column 3 is written as "".
    EXPECT_EQ(lines[0], "\"a b\"\ta\t\"\"");
    GridCellsToLines(g, lines, true, true, true, false);   // transposed, with fixed cells
    EXPECT_EQ(lines.Count(), 4);
    EXPECT_EQ(lines[0], "h\t\"\"");
    g.SetSelection({2, 1, 2, 1});
    GridCellsToLines(g, lines, true, true, false, true);   // the selection ignores the fixed flags
    // Only the selected cell (2,1) is copied, whatever the fixed flags say.
    EXPECT_EQ(lines.ToQStringList(), QStringList({"a"}));
    CopyGridToClipboard(g, false, false, false, true);
    // The clipboard text ends each line with CR LF.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "a\r\n");
}

TEST(GridUtils, PasteLinesAndCounts)
{
    TVkGridModel g;
    g.SetColCount(5);
    g.SetRowCount(3);
    QGuiApplication::clipboard()->setText("x\ny\r\nz");
    PasteClipboardToGrid(g, false, false, "\t", false, false, false, false, false);
    // Only CR LF splits lines: the lone LF in the first line stays in the cell as a backslash
    // followed by n.
    EXPECT_EQ(g.Cells(1, 1), "x\\ny");
    EXPECT_EQ(g.Cells(1, 2), "z");

    TStringList two = TStringList::FromQStringList({"a\tb\tc", "d\te\tf"});
    LinesToGridCells(g, two, false, true, "\t", false, true, false, false, false);   // from column 0
    // Pasting from column 0 with three fields sets the column count to 3.
    EXPECT_EQ(g.ColCount(), 3);
    g.SetColCount(5);
    LinesToGridCells(g, two, false, false, "\t", false, true, false, false, false);
    // Pasting from column 1 with three fields needs 1 + 3 = 4 columns.
    EXPECT_EQ(g.ColCount(), 4);   // from column 1 with three fields
    EXPECT_EQ(g.Cells(3, 2), "f");

    TStringList many = TStringList::FromQStringList({"1", "2", "3", "4"});
    LinesToGridCells(g, many, false, false, "\t", false, false, false, false, false);
    // Four lines meet two data rows, so "1" and "2" are placed and "3" and "4" are dropped.
    EXPECT_EQ(g.RowCount(), 3);   // extra lines are dropped
    EXPECT_EQ(g.Cells(1, 2), "2");
    LinesToGridCells(g, many, false, false, "\t", true, false, true, false, false);   // transposed
    EXPECT_EQ(g.Cells(1, 1), "1");
    EXPECT_EQ(g.Cells(3, 1), "3");   // a fourth column does not exist: dropped
    // Transposed, the lines fill row 1 across columns 1 to 3, "4" is dropped, and the grid is left
    // with the fixed row plus one data row.
    EXPECT_EQ(g.RowCount(), 2);
}

TEST(GridUtils, SortByKeysIsStableAndNumbersComeLast)
{
    TVkGridModel g;
    g.SetColCount(3);
    SetDataColumn(g, 1, {"10", "9", "abc", "B"});
    SortGridRows(g, 1, false, false, true, -1, -1, -1, false);
    // In the first sort, upper case "B" comes before "abc" and the numbers come last, in numeric
    // order (9 before 10); the second sort orders "abc" before "B".
    EXPECT_EQ(DataColumn(g, 1), QStringList({"B", "abc", "9", "10"}));
    SortGridRows(g, 1, false, true, true, -1, -1, -1, false);
    EXPECT_EQ(DataColumn(g, 1), QStringList({"abc", "B", "9", "10"}));
    SetDataColumn(g, 1, {"B1", "A12", "999"});
    SortGridRows(g, 1, false, false, true, -1, -1, -1, false);
    // When every text holds digits, "999" sorts first and "A12" comes before "B1".
    EXPECT_EQ(DataColumn(g, 1), QStringList({"999", "A12", "B1"}));

    SetDataColumn(g, 1, {"k", "k", "a"});
    SetDataColumn(g, 2, {"first", "second", "third"});
    SortGridRows(g, 1, false, false, true, -1, -1, -1, false);
    // Equal keys keep their order, first then second; the reversed sort lists those equal rows in
    // the opposite order too.
    EXPECT_EQ(DataColumn(g, 2), QStringList({"third", "first", "second"}));
    SortGridRows(g, 1, true, false, true, -1, -1, -1, false);
    EXPECT_EQ(DataColumn(g, 2), QStringList({"second", "first", "third"}));
}

TEST(GridUtils, SortKeepsFixedColumnAndCurrentRowFollows)
{
    TVkGridModel g;
    g.SetColCount(3);
    SetDataColumn(g, 1, {"c", "a", "b"});
    SetDataColumn(g, 0, {"1", "2", "3"});
    g.SetRowHeights(1, 40);
    g.SetRow(1);
    // Fixed column 0 keeps its texts in place, while the row height and the current row move with
    // the data: "c" moves from row 1 to row 3, taking its height of 40 with it.
    SortGridRows(g, 1, false, false, false, -1, -1, -1, false);
    EXPECT_EQ(DataColumn(g, 1), QStringList({"a", "b", "c"}));
    EXPECT_EQ(DataColumn(g, 0), QStringList({"1", "2", "3"}));
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.RowHeights(3), 40);
}

TEST(GridUtils, EditingSwitchAndRowHeight)
{
    TVkGridModel g;
    g.SetColCount(3);
    g.SetRowCount(3);
    g.SetRow(2);
    g.SetCol(2);
    g.SetCells(2, 2, "keep");
    // Turning editing on keeps the current cell and its text.
    SetGridEditing(g, true, true);
    EXPECT_TRUE(g.HasOption(goEditing));
    EXPECT_TRUE(g.HasOption(goAlwaysShowEditor));
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Col(), 2);
    EXPECT_EQ(g.Cells(2, 2), "keep");
    // Turning editing off clears goEditing but leaves goAlwaysShowEditor set.
    SetGridEditing(g, false, false);
    EXPECT_FALSE(g.HasOption(goEditing));
    EXPECT_TRUE(g.HasOption(goAlwaysShowEditor));
    QFont f;
    f.setPixelSize(15);
    SetGridDefaultRowHeight(g, 2, &f);
    // Here the default row height comes out as the text line height plus 3.
    EXPECT_EQ(g.DefaultRowHeight(), TextLineHeight(f) + 3);
    // A line of Japanese text fits, whichever font draws it.
    EXPECT_GE(TextLineHeight(f), QFontMetrics(f).height());
    EXPECT_GE(TextLineHeight(f), QFontMetrics(f).boundingRect(QString::fromUtf8("りんご")).height());
}
