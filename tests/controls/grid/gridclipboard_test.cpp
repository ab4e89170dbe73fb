/*
 * Tests grid copy, cut and paste, undo and keyboard shortcuts. ClipGrid replaces the system
 * clipboard with a string field that the grid reads and writes through its two virtual methods.
 * Tests read the field to check encoded text, or set it to feed a paste. Rectangles are given as
 * left, top, right, bottom, and cells as column, row.
 */
#include "gridtestutil.h"

#include <gtest/gtest.h>

namespace {

// A grid whose clipboard is a plain string.
struct ClipGrid : TTestGrid {
    using TTestGrid::TTestGrid;
    QString clip;
    // Reported through hasText; it stays false until something is copied or a test sets it.
    bool hasClip = false;
    QString GetClipboardText(bool& hasText) const override
    {
        hasText = hasClip;
        return clip;
    }
    void SetClipboardText(const QString& text) override
    {
        clip = text;
        hasClip = true;
    }
};

} // namespace

TEST(GridClipboard, CopyEncodesCellsThatNeedQuoting)
{
    ClipGrid g(4, 4);
    g.SetCells(1, 1, "a");
    g.SetCells(2, 1, "b");
    g.SetCells(1, 2, "c");
    g.SetCells(2, 2, "d");
    // Selects the 2 by 2 block of columns 1 to 2 and rows 1 to 2.
    g.SetSelection({1, 1, 2, 2});
    g.CopyToClipboard('\t', false, true, false);
    // Cells are separated by tabs and every row ends with CRLF, the last one included.
    EXPECT_EQ(g.clip, "a\tb\r\nc\td\r\n");
    g.SetCells(1, 1, "x\ty");
    g.SetCells(2, 1, "say \"hi\"");
    g.SetSelection({1, 1, 2, 1});
    g.CopyToClipboard('\t', false, true, false);
    // A cell holding the separator or a quote is wrapped in quotes, with inner quotes doubled: say
    // "hi" becomes "say ""hi""".
    EXPECT_EQ(g.clip, "\"x\ty\"\t\"say \"\"hi\"\"\"\r\n");
    g.SetSelection({3, 3, 3, 3});
    g.CopyToClipboard('\t', false, true, false);
    // A lone empty cell is written as an empty quoted pair, so the row is not a bare line break.
    EXPECT_EQ(g.clip, "\"\"\r\n");
    g.CopyToClipboard(QChar(0), true, false, false);   // transposed, comma
    EXPECT_TRUE(g.clip.startsWith("x\ty,c,\r\n"));   // a tab needs no quotes between commas
}

TEST(GridClipboard, CopyThenPasteGivesTheSameCells)
{
    // The texts include tabs, quotes, CRLF, a bare LF, an empty cell, a comma and edge spaces, all
    // of which must survive the round trip.
    const QStringList texts = {"plain", "tab\there", "quote \" inside", "\"quoted\"", "line\r\nbreak",
                               "lf\nonly", "", "\"", "a,b", " spaced "};
    // Columns 1 and 2 hold the texts in opposite orders, so each row pairs different kinds.
    ClipGrid src(4, 1 + int(texts.size()));
    for (int i = 0; i < texts.size(); ++i) {
        src.SetCells(1, 1 + i, texts[i]);
        src.SetCells(2, 1 + i, texts[texts.size() - 1 - i]);
    }
    src.CopyToClipboard('\t', false, false, false);
    // The target starts with 2 rows, so the paste must grow it to the source's row count.
    ClipGrid dst(4, 2);
    dst.clip = src.clip;
    dst.hasClip = true;
    dst.SetCol(1);
    dst.SetRow(1);
    dst.PasteFromClipboard('\t', false, true, false, true, true, true);
    ASSERT_EQ(dst.RowCount(), src.RowCount());
    for (int r = 1; r < src.RowCount(); ++r)
        for (int c = 1; c < 3; ++c) EXPECT_EQ(dst.Cells(c, r), src.Cells(c, r)) << r << "," << c;
}

TEST(GridClipboard, PasteGrowsAndUndoShrinks)
{
    ClipGrid g(3, 3);
    g.SetCells(1, 1, "old");
    g.SetCol(1);
    g.SetRow(1);
    // Three rows pasted from row 1 need rows 1 to 3, so a 3-row grid grows to 4.
    g.clip = "p\tq\r\nr\ts\r\nt\tu\r\n";
    g.hasClip = true;
    g.PasteFromClipboard('\t', false, true, false, true, true, true);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.ColCount(), 3);
    EXPECT_EQ(g.Cells(2, 3), "u");
    ASSERT_TRUE(g.CanUndo());
    // Each Undo steps back one recorded change; the values after each call show the paste left
    // three.
    g.Undo();
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(1, 1), "old");
    // The current row is pulled back inside the shrunk grid.
    EXPECT_LT(g.Row(), g.RowCount());
    g.Undo();   // the pasted texts come back inside the old counts
    EXPECT_EQ(g.Cells(1, 1), "p");
    EXPECT_EQ(g.RowCount(), 3);
    g.Undo();
    EXPECT_EQ(g.Cells(1, 1), "old");

    ClipGrid big(6, 8);   // the same paste into a larger grid keeps its counts
    big.clip = g.clip;
    big.hasClip = true;
    big.PasteFromClipboard('\t', false, true, false, true, true, true);
    EXPECT_EQ(big.RowCount(), 8);
    EXPECT_EQ(big.ColCount(), 6);
}

TEST(GridClipboard, PastedRowsEndAtAnyLineBreak)
{
    // What Linux programs put on the clipboard: LF alone; a quoted cell keeps its break.
    ClipGrid g(3, 3);
    g.SetCol(1);
    g.SetRow(1);
    // Rows end at LF, and at a CR alone as before "d". The quoted cell keeps its LF, giving three
    // rows from row 1 and so 4 in all.
    g.clip = "a\tb\nc\t\"two\nlines\"\rd\n";
    g.hasClip = true;
    g.PasteFromClipboard('\t', false, true, false, true, true, true);
    EXPECT_EQ(g.RowCount(), 4);
    EXPECT_EQ(g.Cells(1, 1), "a");
    EXPECT_EQ(g.Cells(2, 1), "b");
    EXPECT_EQ(g.Cells(1, 2), "c");
    EXPECT_EQ(g.Cells(2, 2), "two\nlines");
    EXPECT_EQ(g.Cells(1, 3), "d");

    // A one-cell paste replaces only the current cell; its neighbour keeps "b".
    g.clip = "x";
    g.PasteFromClipboard('\t', false, true, false, true, true, true);
    EXPECT_EQ(g.Cells(1, 1), "x");
    EXPECT_EQ(g.Cells(2, 1), "b");
}

TEST(GridClipboard, CutEmptiesAndUndoRestores)
{
    ClipGrid g(3, 3);
    g.SetCells(1, 1, "keep me");
    g.SetObjects(1, 1, &g);
    g.SetSelection({1, 1, 1, 1});
    g.CutToClipboard('\t', false, true);
    EXPECT_EQ(g.clip, "keep me\r\n");
    EXPECT_EQ(g.Cells(1, 1), "");
    EXPECT_EQ(g.Objects(1, 1), &g);
    EXPECT_TRUE(g.CanUndo());
    g.Undo();
    EXPECT_EQ(g.Cells(1, 1), "keep me");
}

TEST(GridClipboard, ShortcutsNeedTheirOptions)
{
    ClipGrid g(4, 30);
    // With editing off, Ctrl+V changes nothing, while Ctrl+A still selects every non-fixed cell:
    // columns 1 to 3, rows 1 to 29.
    g.SetOptions(g.Options() & ~goEditing);
    g.SetCells(1, 1, "a");
    g.clip = "pasted";
    g.hasClip = true;
    int key = Qt::Key_V;
    g.KeyDown(key, ssCtrl);
    EXPECT_EQ(g.Cells(1, 1), "a");
    key = Qt::Key_A;
    g.KeyDown(key, ssCtrl);
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 3, 29}));
    g.SetOptions(g.Options() | goEditing);
    g.SetSelection({1, 1, 1, 1});
    key = Qt::Key_V;
    g.KeyDown(key, ssCtrl);
    EXPECT_EQ(g.Cells(1, 1), "pasted");
    key = Qt::Key_Z;
    g.KeyDown(key, ssCtrl);
    // Ctrl+Z undoes the Ctrl+V paste.
    EXPECT_EQ(g.Cells(1, 1), "a");
    key = Qt::Key_C;
    g.KeyDown(key, ssCtrl | ssAlt);   // the whole grid with its fixed cells
    // The fixed top-left cell is empty, so the text starts with a quoted empty cell or directly
    // with a tab.
    EXPECT_TRUE(g.clip.startsWith("\"\"") || g.clip.startsWith("\t"));
    // One CRLF for each of the 30 rows, the fixed row included.
    EXPECT_EQ(g.clip.count("\r\n"), 30);
}

TEST(GridClipboard, CtrlUpAndDownJumpWithinTheView)
{
    // A plain test grid is enough here, since no clipboard is used.
    TTestGrid g(3, 100);
    g.SetRow(50);
    g.SetTopRow(45);
    int key = Qt::Key_Up;
    g.KeyDown(key, ssCtrl);   // the base grid scrolls one up first: top 44
    EXPECT_EQ(g.TopRow(), 44);
    EXPECT_EQ(g.Row(), 44);
    key = Qt::Key_Up;
    g.KeyDown(key, ssCtrl);
    // Ctrl+Up from the top visible row jumps to row 1, the first non-fixed row.
    EXPECT_EQ(g.Row(), 1);
    key = Qt::Key_Down;
    g.KeyDown(key, ssCtrl);
    // The last fully visible row depends on the view's height, so it is read from the draw info.
    const int last = g.CalcDrawInfo().Vert.LastFullVisibleCell;
    EXPECT_EQ(g.Row(), last);
    key = Qt::Key_Down;
    g.KeyDown(key, ssCtrl);
    // Ctrl+Down from the bottom of the view jumps to the grid's last row, 99 of 100.
    EXPECT_EQ(g.Row(), 99);
}
