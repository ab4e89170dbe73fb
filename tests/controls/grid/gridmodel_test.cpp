/*
 * Checks the row and column bookkeeping of the windowless test grid: count clamping, and how
 * deleting, inserting, moving, exchanging and permuting carry texts, objects, heights, the current
 * row, the top row and the sort column. It also checks update-lock nesting, cell geometry and
 * indices outside the grid. Number() first writes "c,r" into every cell, so after an operation a
 * cell's text shows where its contents came from. Each test builds its own grid, so no state
 * passes between them.
 */
#include "gridtestutil.h"

#include <gtest/gtest.h>

TEST(GridModel, CountsKeepOneDataRowAndColumn)
{
    TTestGrid g;
    // Counts below two are raised to two: zero rows and one column both come back as 2.
    g.SetRowCount(0);
    EXPECT_EQ(g.RowCount(), 2);
    g.SetColCount(1);
    EXPECT_EQ(g.ColCount(), 2);
}

TEST(GridModel, DeleteRowKeepsCurrentDataRow)
{
    // Six rows with row 0 fixed. The current row 3 holds "1,3" until it is deleted, and then old
    // row 4 slides up into index 3.
    TTestGrid g(3, 6);
    g.Number();
    g.SetRow(3);
    g.DeleteRow(-1);   // the current row: the one moving into its place becomes current
    EXPECT_EQ(g.RowCount(), 5);
    EXPECT_EQ(g.Row(), 3);
    EXPECT_EQ(g.Cells(1, 3), "1,4");

    // Row 1 goes, so the current index drops from 3 to 2 while still holding "1,4".
    g.DeleteRow(1);    // above the current row: the same data stays current
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Cells(1, 2), "1,4");

    g.DeleteRow(g.RowCount() - 1);   // the last row only lowers the count
    EXPECT_EQ(g.RowCount(), 3);
    EXPECT_EQ(g.Cells(1, 2), "1,4");
}

TEST(GridModel, DeleteRowOfLastDataRowDoesNothingButRestoresTopRow)
{
    TTestGrid g(3, 2);
    g.SetCells(1, 1, "only");
    g.DeleteRow(1);
    EXPECT_EQ(g.RowCount(), 2);
    EXPECT_EQ(g.Cells(1, 1), "only");
    EXPECT_EQ(g.TopRow(), 1);
}

TEST(GridModel, DeleteRowKeepsTopRow)
{
    TTestGrid g(3, 100);
    g.Number();
    // Row 45 lies between the top row 40 and the current row 50. The top row stays and the current
    // index drops to 49, where the fixed column's "0,50" shows that the whole row moved up.
    g.SetRow(50);
    g.SetTopRow(40);
    g.DeleteRow(45);
    EXPECT_EQ(g.TopRow(), 40);
    EXPECT_EQ(g.Row(), 49);
    EXPECT_EQ(g.Cells(0, 49), "0,50");
}

TEST(GridModel, SortColumnFollowsColumnOperations)
{
    // The sort column follows its data. After column 1 is deleted, "3,0" sits at index 2.
    // Inserting at 2 pushes it to 3, inserting at 4 leaves it at 3, and MoveColumn(3, 1) carries
    // it to 1.
    TTestGrid g(6, 3);
    g.Number();
    g.SortCol = 3;
    g.DeleteColumn(1);
    EXPECT_EQ(g.SortCol, 2);
    g.InsertColumn(2);   // at the sort column
    EXPECT_EQ(g.SortCol, 3);
    g.InsertColumn(4);   // right of it
    EXPECT_EQ(g.SortCol, 3);
    g.MoveColumn(3, 1);
    EXPECT_EQ(g.SortCol, 1);
    EXPECT_EQ(g.Cells(1, 0), "3,0");
    g.MoveColumn(0, 4);   // from left of it to right of it
    EXPECT_EQ(g.SortCol, 0);
    // Deleting the sort column itself leaves no sort column, shown as -1.
    g.DeleteColumn(0);
    EXPECT_EQ(g.SortCol, -1);
}

TEST(GridModel, InsertRowBeforeCurrentMakesEmptyCurrentRow)
{
    TTestGrid g(3, 5);
    g.Number();
    g.SetRowHeights(2, 40);
    g.SetObjects(1, 2, &g);
    g.SetRow(2);
    // Inserting at the current row 2 pushes the old row 2, with its height 40 and its object, down
    // to row 3. The new row 2 is empty and has the default height 20.
    g.InsertRow(-1);
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Row(), 2);
    EXPECT_EQ(g.Cells(1, 2), "");
    EXPECT_EQ(g.Objects(1, 2), nullptr);
    EXPECT_EQ(g.RowHeights(2), 20);
    EXPECT_EQ(g.Cells(1, 3), "1,2");
    EXPECT_EQ(g.RowHeights(3), 40);
    EXPECT_EQ(g.Objects(1, 3), &g);
}

TEST(GridModel, ExchangeRowsAndColumns)
{
    TTestGrid g(4, 4);
    g.Number();
    g.ExchangeRows(2, 2, true);
    EXPECT_EQ(g.Cells(1, 2), "1,2");
    g.SetRowHeights(1, 33);
    g.ExchangeRows(1, 3, false);   // fixed column stays
    EXPECT_EQ(g.Cells(0, 1), "0,1");
    EXPECT_EQ(g.Cells(2, 1), "2,3");
    EXPECT_EQ(g.RowHeights(3), 33);

    g.SortCol = 1;
    g.ExchangeCols(1, 3, true);    // headers and the sort column move too
    EXPECT_EQ(g.Cells(1, 0), "3,0");
    EXPECT_EQ(g.SortCol, 3);
    // With false the header row stays, so only the data cells swap back: row 2 returns to "1,2"
    // while the header keeps "3,0".
    g.ExchangeCols(1, 3, false);
    EXPECT_EQ(g.Cells(1, 0), "3,0");
    EXPECT_EQ(g.Cells(1, 2), "1,2");
}

TEST(GridModel, PermuteRowsMovesTextsObjectsAndHeights)
{
    TTestGrid g(3, 5);
    g.Number();
    int a = 0, b = 0;
    g.SetObjects(0, 1, &a);
    g.SetObjects(2, 4, &b);
    g.SetRowHeights(4, 33);
    g.SetRow(2);
    const std::vector<int> from{3, 0, 2, 1};   // rows 1 to 4 take rows 4, 1, 3, 2
    // Each entry is an offset from `first` naming the source row. So the object at (0, 1) goes to
    // row 2 and the one at (2, 4) to row 1, row 1 takes row 4's height 33, and row 4 gets row 2's
    // default 20.
    ASSERT_TRUE(g.PermuteRows(1, from));
    EXPECT_EQ(g.Column(1), (QStringList{"1,4", "1,1", "1,3", "1,2"}));
    EXPECT_EQ(g.Cells(0, 0), "0,0");           // rows before `first` stay
    EXPECT_EQ(g.Objects(0, 2), &a);
    EXPECT_EQ(g.Objects(2, 1), &b);
    EXPECT_EQ(g.Objects(0, 1), nullptr);
    EXPECT_EQ(g.RowHeights(1), 33);
    EXPECT_EQ(g.RowHeights(4), 20);
    EXPECT_EQ(g.Row(), 2);                     // the current cell keeps its position

    // Not a permutation, or beyond the rows: nothing moves.
    for (const std::vector<int>& bad : {std::vector<int>{0, 0, 1, 2}, std::vector<int>{0, 1, 2, 4},
                                        std::vector<int>{0, 1, 2, 3, 4}})
        EXPECT_FALSE(g.PermuteRows(1, bad));
    // A negative first row is refused too, and the unchanged column shows that no failed call
    // moved anything.
    EXPECT_FALSE(g.PermuteRows(-1, from));
    EXPECT_EQ(g.Column(1), (QStringList{"1,4", "1,1", "1,3", "1,2"}));
}

TEST(GridModel, NestedUpdatesRepaintOnceAtTheOutermostEnd)
{
    TTestGrid g;
    // Repaint is counted only when the last EndUpdate brings the lock back to zero.
    g.Repaints = 0;
    g.BeginUpdate();
    g.BeginUpdate();
    g.InsertRow(3);   // its own lock nests inside
    g.DeleteRow(5);
    g.EndUpdate();
    EXPECT_EQ(g.Repaints, 0);
    g.EndUpdate();
    EXPECT_EQ(g.Repaints, 1);
    g.EndUpdate();   // surplus: harmless
    EXPECT_EQ(g.Repaints, 1);
    EXPECT_EQ(g.UpdateCount(), 0);
}

TEST(GridModel, UpdateLockIsReleasedWhenAnOperationRaises)
{
    TTestGrid g;
    g.SetRow(3);
    // InsertRow above the current row reaches the OnClick handler, and its exception must not
    // leave the update lock held.
    g.OnClick = [](TGridModel*) { throw std::runtime_error("handler"); };
    EXPECT_THROW(g.InsertRow(1), std::runtime_error);
    EXPECT_EQ(g.UpdateCount(), 0);
}

TEST(GridModel, CellGeometry)
{
    TTestGrid g;   // fixed cells 50 x 20, lines 1 pixel
    // Each cell is 50 wide and 20 high plus a 1-pixel line, so column 2 starts at 2 x 51 = 102 and
    // row 3 at 3 x 21 = 63.
    EXPECT_EQ(g.CellRect(0, 0), QRect(0, 0, 50, 20));
    EXPECT_EQ(g.CellRect(2, 3), QRect(102, 63, 50, 20));
    EXPECT_EQ(g.MouseToCell(102, 63).X, 2);
    EXPECT_EQ(g.MouseToCell(102, 63).Y, 3);
    EXPECT_EQ(g.MouseToCell(5000, 5).X, -1);
    g.SetTopRow(5);
    EXPECT_TRUE(g.CellRect(1, 3).isEmpty());   // scrolled out above the view
    QRect r;
    g.GridRectToScreenRect({1, 1, 2, 4}, r, false);
    EXPECT_TRUE(r.isEmpty());
    // With top row 5, row 5 is drawn directly below the fixed row, at y = 21.
    EXPECT_EQ(g.CellRect(1, 5), QRect(51, 21, 50, 20));
    EXPECT_EQ(g.VisibleRowCount(), 8);   // 21 + 8 x 21 = 189 <= 200
}

TEST(GridModel, InvalidateRowIgnoresRowsOutsideTheGrid)
{
    struct Counting : TTestGrid {
        int pixels = 0;
        void InvalidatePixels(const QRect&) override { ++pixels; }
    } g;
    // Rows -1 and RowCount() are outside the grid and must not invalidate anything.
    g.InvalidateRow(-1);
    g.InvalidateRow(g.RowCount());
    EXPECT_EQ(g.pixels, 0);
    g.InvalidateRow(2);
    EXPECT_EQ(g.pixels, 1);
}

TEST(GridModel, IndicesOutsideTheGridChangeNothing)
{
    TTestGrid g(4, 5);
    g.Number();
    g.SetRow(2);
    // Each call below names an index outside the grid, and the loop after them checks that every
    // cell still holds its own "c,r".
    g.DeleteRow(99);
    g.DeleteColumn(99);
    g.MoveRow(-3, 2);
    g.MoveRow(2, 99);
    g.MoveColumn(99, 1);
    g.MoveColumn(1, -2);
    g.ExchangeRows(-2, 1, true);
    g.ExchangeRows(1, 99, true);
    g.ExchangeCols(-2, 1, true);
    g.ExchangeCols(1, 99, true);
    g.InvalidateCol(99);
    g.InvalidateCol(-5);
    ASSERT_EQ(g.RowCount(), 5);
    ASSERT_EQ(g.ColCount(), 4);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(g.Cells(c, r), QString("%1,%2").arg(c).arg(r));
    EXPECT_EQ(g.Row(), 2);
    g.InsertRow(99);   // past the end: a new last row
    EXPECT_EQ(g.RowCount(), 6);
    EXPECT_EQ(g.Cells(1, 5), "");
    EXPECT_EQ(g.Cells(1, 4), "1,4");
}

// A cell's object moves with its column, the first column's as any other's,
// and goes with a column that is dropped.
TEST(GridModel, ObjectsFollowTheirColumn)
{
    TTestGrid g(4, 3);
    int a = 0, b = 0, c = 0;
    g.SetObjects(0, 1, &a);
    g.SetObjects(2, 1, &b);
    g.SetObjects(3, 2, &c);
    g.MoveColumn(0, 2);   // columns 0 1 2 3 become 1 2 0 3
    EXPECT_EQ(g.Objects(2, 1), &a);
    EXPECT_EQ(g.Objects(1, 1), &b);
    EXPECT_EQ(g.Objects(0, 1), nullptr);
    EXPECT_EQ(g.Objects(3, 2), &c);
    g.MoveColumn(3, 0);   // 1 2 0 3 become 3 1 2 0
    EXPECT_EQ(g.Objects(0, 2), &c);
    EXPECT_EQ(g.Objects(3, 1), &a);
    // Shrinking to three columns drops column 3 together with its object at (3, 1).
    g.SetColCount(3);
    EXPECT_EQ(g.Objects(3, 1), nullptr);
    g.SetColCount(4);
    EXPECT_EQ(g.Objects(3, 1), nullptr) << "a dropped column's object does not come back";
    EXPECT_EQ(g.Objects(0, 2), &c);
    EXPECT_EQ(g.Objects(2, 1), &b);
}
