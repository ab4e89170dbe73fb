#include "gridtestutil.h"
#include "widgettestutil.h"

#include "controls/gridcursors.h"
#include "controls/hintwindow.h"

#include <gtest/gtest.h>

namespace {

// A grid whose clock the test moves, so that presses are far apart unless
// the test says otherwise.
struct MouseGrid : TTestGrid {
    quint32 now = 100000;
    int cursor = 0;
    QString hint;
    quint32 TickCount() const override { return now; }
    void SetMouseCursor(int id) override { cursor = id; }
    void ShowFillHint(QPoint, const QString& h) override { hint = h; }
    void HideFillHint() override { hint.clear(); }
    MouseGrid() : TTestGrid(5, 20)
    {
        SetOptions(Options() | goEditing);
        FillMode = fmVertical;
    }
    // The corner of the selection, where the fill handle is.
    QPoint Corner()
    {
        const TGridRect s = Selection();
        const QRect r = BoxRect(s.Left, s.Top, s.Right, s.Bottom);
        return {RectRight(r), RectBottom(r)};
    }
    QPoint Middle(int c, int r) { return CellRect(c, r).center(); }
};

} // namespace

TEST(GridMouse, FillDragExtendsTheSeriesAndUndoSwaps)
{
    MouseGrid g;
    g.SetCells(1, 1, "1");
    g.SetCells(1, 2, "2");
    g.now += 1000;
    g.SetSelection({1, 1, 1, 2});
    const QPoint corner = g.Corner();
    g.MouseMove(0, corner.x(), corner.y());
    ASSERT_TRUE(g.IsFillPos());
    EXPECT_EQ(g.cursor, crVkBoldCross);
    g.MouseDown(mbLeft, ssLeft, corner.x(), corner.y());
    EXPECT_TRUE(g.IsFilling());
    EXPECT_FALSE(g.HasOption(goRangeSelect));
    const QPoint target = g.Middle(1, 5) + QPoint(0, 2);   // past the middle of row 5
    g.MouseMove(ssLeft, target.x(), target.y());
    EXPECT_EQ(g.FillRange(), (TGridRect{1, 1, 1, 5}));
    EXPECT_EQ(g.hint, "5");
    EXPECT_TRUE(g.IsFillRange(1, 4));
    g.MouseUp(mbLeft, 0, target.x(), target.y());
    EXPECT_EQ(g.Column(1).mid(0, 6), QStringList({"1", "2", "3", "4", "5", ""}));
    EXPECT_FALSE(g.IsFilling());
    EXPECT_TRUE(g.HasOption(goRangeSelect));
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 1, 5}));
    EXPECT_TRUE(g.hint.isEmpty());
    g.Undo();
    EXPECT_EQ(g.Column(1).mid(0, 6), QStringList({"1", "2", "", "", "", ""}));
    g.Undo();
    EXPECT_EQ(g.Cells(1, 5), "5");
}

TEST(GridMouse, ReleaseWithoutMovingWritesNothing)
{
    MouseGrid g;
    g.SetCells(1, 1, "1");
    g.SetSelection({1, 1, 1, 1});
    const QPoint corner = g.Corner();
    g.MouseMove(0, corner.x(), corner.y());
    g.MouseDown(mbLeft, ssLeft, corner.x(), corner.y());
    g.MouseUp(mbLeft, 0, corner.x(), corner.y());
    EXPECT_FALSE(g.CanUndo());
    EXPECT_EQ(g.Cells(1, 2), "");
}

TEST(GridMouse, DoubleClickOnTheHandleFillsAlongTheNeighbouringColumn)
{
    MouseGrid g;
    g.SetCells(1, 1, "Track 1");
    for (int r = 1; r <= 6; ++r) g.SetCells(2, r, "guide");
    g.SetSelection({1, 1, 1, 1});
    const QPoint corner = g.Corner();
    g.MouseMove(0, corner.x(), corner.y());
    g.MouseDown(mbLeft, ssLeft, corner.x(), corner.y());
    g.MouseUp(mbLeft, 0, corner.x(), corner.y());
    g.now += 200;   // a second press within 500 ms
    g.MouseDown(mbLeft, ssLeft | ssDouble, corner.x(), corner.y());
    g.MouseUp(mbLeft, 0, corner.x(), corner.y());
    EXPECT_EQ(g.Column(1).mid(0, 7), QStringList({"Track 1", "Track 2", "Track 3", "Track 4", "Track 5", "Track 6", ""}));
    EXPECT_EQ(g.Selection(), (TGridRect{1, 1, 1, 6}));
    EXPECT_TRUE(g.CanUndo());

    // A partly filled row below the base: nothing to fill.
    MouseGrid h;
    h.SetColCount(6);
    h.SetCells(1, 1, "a");
    h.SetCells(2, 1, "b");
    h.SetCells(1, 2, "x");
    h.SetSelection({1, 1, 2, 1});
    TGridRect seen;
    h.OnFill = [&](TVkGridModel*, TShiftState, TGridRect, TGridRect range) { seen = range; };
    const QPoint c2 = h.Corner();
    h.MouseMove(0, c2.x(), c2.y());
    h.MouseDown(mbLeft, ssLeft, c2.x(), c2.y());
    h.MouseUp(mbLeft, 0, c2.x(), c2.y());
    h.now += 100;
    h.MouseDown(mbLeft, ssLeft, c2.x(), c2.y());
    EXPECT_EQ(seen, (TGridRect{1, 1, 2, 1}));
}

// A double click the system reports counts even when the window handles its
// second press late (busy with a large table); a press the system marks as a
// double click fills only when the first press was on the handle too.
TEST(GridMouse, ADoubleClickHandledLateStillFills)
{
    struct Case {
        const char* what;
        bool firstOnHandle;
        bool filled;
    };
    for (const Case c : {Case{"both on the handle", true, true}, Case{"first press elsewhere", false, false}}) {
        MouseGrid g;
        g.SetCells(1, 1, "Track 1");
        for (int r = 1; r <= 4; ++r) g.SetCells(2, r, "guide");
        g.SetSelection({1, 1, 1, 1});
        const QPoint corner = g.Corner();
        if (c.firstOnHandle) g.MouseMove(0, corner.x(), corner.y());
        g.MouseDown(mbLeft, ssLeft, corner.x(), corner.y());
        g.MouseUp(mbLeft, 0, corner.x(), corner.y());
        g.MouseMove(0, corner.x(), corner.y());
        g.now += 800;   // the window got to the second press late
        g.MouseDown(mbLeft, ssLeft | ssDouble, corner.x(), corner.y());
        g.MouseUp(mbLeft, 0, corner.x(), corner.y());
        EXPECT_EQ(g.Cells(1, 4), c.filled ? "Track 4" : "") << c.what;
        EXPECT_FALSE(g.IsFilling()) << c.what;
    }
}

// The first press on the handle starts a drag, however soon after the grid
// was made it comes: there was no first click for it to complete.
TEST(GridMouse, AFirstPressOnTheHandleRightAfterTheGridWasMadeStartsADrag)
{
    MouseGrid g;
    g.now = g.TVkGridModel::TickCount();   // the moment the grid was made
    g.SetCells(1, 1, "1");
    g.SetCells(1, 2, "2");
    g.SetSelection({1, 1, 1, 2});
    const QPoint corner = g.Corner();
    g.MouseMove(0, corner.x(), corner.y());
    g.MouseDown(mbLeft, ssLeft, corner.x(), corner.y());
    EXPECT_TRUE(g.IsFilling());
    EXPECT_EQ(g.Cells(1, 3), "");
    g.MouseUp(mbLeft, 0, corner.x(), corner.y());
}

// The handle sits at the selection's own corner. Where the view cuts off a
// selection longer than it (a whole column of a long table), the corner of
// the visible part is inside the selection: no handle there, and a double
// click there fills nothing. A handle armed by a move stops being one when
// the keys move the selection's corner away while the mouse rests.
TEST(GridMouse, TheFillHandleIsOnlyAtTheSelectionsOwnCorner)
{
    MouseGrid g;
    for (int r = 1; r < 20; ++r) g.SetCells(1, r, QString::number(r));
    g.SetSelection({1, 1, 1, 19});
    const QPoint cut = g.Corner() - QPoint(2, 2);   // inside the last row in view
    const TGridCoord under = g.MouseToCell(cut.x(), cut.y());
    ASSERT_GT(under.Y, 1);
    ASSERT_LT(under.Y, 19);
    g.MouseMove(0, cut.x(), cut.y());
    EXPECT_FALSE(g.IsFillPos());
    g.MouseDown(mbLeft, ssLeft, cut.x(), cut.y());
    g.MouseUp(mbLeft, 0, cut.x(), cut.y());
    g.now += 200;
    g.MouseDown(mbLeft, ssLeft | ssDouble, cut.x(), cut.y());
    g.MouseUp(mbLeft, 0, cut.x(), cut.y());
    EXPECT_FALSE(g.IsFilling());
    EXPECT_FALSE(g.CanUndo());
    EXPECT_EQ(g.Selection(), (TGridRect{1, under.Y, 1, under.Y}));
    EXPECT_EQ(g.Cells(1, 19), "19");

    g.now += 1000;
    g.SetSelection({1, 1, 1, 2});
    const QPoint corner = g.Corner();
    g.MouseMove(0, corner.x(), corner.y());
    ASSERT_TRUE(g.IsFillPos());
    g.SetSelection({1, 1, 1, 4});   // Shift+Down twice, the mouse resting
    g.MouseDown(mbLeft, ssLeft, corner.x(), corner.y());
    EXPECT_FALSE(g.IsFilling());
    g.MouseUp(mbLeft, 0, corner.x(), corner.y());
    // Its own corner in view, the longer selection has its handle.
    const QPoint moved = g.Corner();
    g.MouseMove(0, moved.x(), moved.y());
    EXPECT_TRUE(g.IsFillPos());
}

TEST(GridMouse, ThrowingFillLeavesFillMode)
{
    MouseGrid g;
    g.SetCells(1, 1, "1");
    g.SetSelection({1, 1, 1, 1});
    g.OnFill = [](TVkGridModel*, TShiftState, TGridRect, TGridRect) { throw std::runtime_error("fill"); };
    const QPoint corner = g.Corner();
    g.MouseMove(0, corner.x(), corner.y());
    g.MouseDown(mbLeft, ssLeft, corner.x(), corner.y());
    const QPoint target = g.Middle(1, 4) + QPoint(0, 2);
    g.MouseMove(ssLeft, target.x(), target.y());
    EXPECT_THROW(g.MouseUp(mbLeft, 0, target.x(), target.y()), std::runtime_error);
    EXPECT_FALSE(g.IsFilling());
    EXPECT_TRUE(g.HasOption(goRangeSelect));
    EXPECT_EQ(g.GridState(), gsNormal);
}

TEST(GridMouse, SizingOfAScrollingCellKeepsTheSizeChangeHandlersSize)
{
    for (bool cols : {true, false}) {
        MouseGrid g;
        g.SetOptions(g.Options() | goColSizing | goRowSizing);
        int calls = 0, reported = -1;
        g.OnSizeChange = [&](TVkGridModel*, TGridState, int index, int& size) {
            ++calls;
            EXPECT_EQ(index, 2);
            reported = size;
            size = 33;
        };
        // The border after column 2 in the header, or after row 2 in the fixed column.
        const QRect c = g.CellRect(2, 2);
        const QPoint border = cols ? QPoint(RectRight(c), g.Middle(2, 0).y()) : QPoint(g.Middle(0, 2).x(), RectBottom(c));
        const QPoint moved = border + (cols ? QPoint(20, 0) : QPoint(0, 20));
        g.MouseDown(mbLeft, ssLeft, border.x(), border.y());
        ASSERT_EQ(g.GridState(), cols ? gsColSizing : gsRowSizing);
        g.MouseMove(ssLeft, moved.x(), moved.y());
        g.MouseUp(mbLeft, 0, moved.x(), moved.y());
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(reported, (cols ? 50 : 20) + 20);
        EXPECT_EQ(cols ? g.ColWidths(2) : g.RowHeights(2), 33);
        EXPECT_EQ(g.GridState(), gsNormal);
    }
}

TEST(GridMouse, HeaderClickSortsAndFlipsTheOrder)
{
    MouseGrid g;
    g.SetSortEnabled(true);
    g.SetColumn(2, {"b", "c", "a"});
    const QRect h = g.CellRect(2, 0);
    const QPoint strip(RectRight(h) - 6, h.center().y());
    g.MouseMove(0, strip.x(), strip.y());
    EXPECT_EQ(g.cursor, crVkUpDown);
    // The right button never sorts.
    g.MouseDown(mbRight, ssRight, strip.x(), strip.y());
    g.MouseUp(mbRight, 0, strip.x(), strip.y());
    EXPECT_EQ(g.SortCol, -1);
    g.MouseDown(mbLeft, ssLeft, strip.x(), strip.y());
    g.MouseUp(mbLeft, 0, strip.x(), strip.y());
    EXPECT_EQ(g.SortCol, 2);
    EXPECT_EQ(g.Column(2), QStringList({"a", "b", "c"}));
    g.MouseDown(mbLeft, ssLeft, strip.x(), strip.y());
    g.MouseUp(mbLeft, 0, strip.x(), strip.y());
    EXPECT_TRUE(g.SortReverse);
    EXPECT_EQ(g.Column(2), QStringList({"c", "b", "a"}));
    // With OnSort the handler sorts.
    int calls = 0;
    g.OnSort = [&](TVkGridModel*, int col, bool rev, bool, bool) {
        ++calls;
        EXPECT_EQ(col, 2);
        EXPECT_FALSE(rev);
    };
    g.MouseDown(mbLeft, ssLeft, strip.x(), strip.y());
    g.MouseUp(mbLeft, 0, strip.x(), strip.y());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(g.Column(2), QStringList({"c", "b", "a"}));
}

TEST(GridMouse, DragSelectsRangesInEditableGrids)
{
    MouseGrid g;
    const QPoint a = g.Middle(1, 2), b = g.Middle(3, 4);
    g.MouseDown(mbLeft, ssLeft, a.x(), a.y());
    g.MouseMove(ssLeft, b.x(), b.y());
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 3, 4}));
    EXPECT_EQ(g.Row(), 2);   // the press cell stays current
    g.MouseUp(mbLeft, 0, b.x(), b.y());
    const QPoint c = g.Middle(2, 6);
    g.MouseDown(mbLeft, ssLeft | ssShift, c.x(), c.y());
    EXPECT_EQ(g.Selection(), (TGridRect{1, 2, 2, 6}));
}

TEST(GridMouse, WidgetFillDragThroughMouseEvents)
{
    TShownGrid s(5, 20);
    s.grid.SetOptions(s.grid.Options() | goEditing);
    s.grid.FillMode = fmVertical;
    s.grid.SetCells(1, 1, "01");
    s.grid.SetCells(1, 2, "02");
    s.grid.SetSelection({1, 1, 1, 2});
    const QRect r = s.grid.BoxRect(1, 1, 1, 2);
    const QPoint corner(RectRight(r), RectBottom(r));
    Move(s.vp(), corner, Qt::NoButton);
    EXPECT_EQ(s.grid.CurrentCursorIndex(), crVkBoldCross);
    Press(s.vp(), corner);
    const QPoint target = s.grid.CellRect(1, 4).center() + QPoint(0, 2);
    Move(s.vp(), target, Qt::LeftButton);
    EXPECT_TRUE(FillHintWindow().isVisible());
    EXPECT_EQ(FillHintWindow().text(), "04");
    Release(s.vp(), target);
    EXPECT_FALSE(FillHintWindow().isVisible());
    EXPECT_EQ(s.grid.Cells(1, 4), "04");
}
