/*
 * Exercises the grid widget shown on screen. It covers the vertical scroll range and its bar,
 * wheel and bar steps by whole rows, and the sizing zones at cell borders with a sizing drag. It
 * also covers the sort mark and its click strip, hints for cut-off cells, and paint counts under
 * the update lock and while drawing fills texts. The last tests cover the inplace editor during
 * scrolling and pasting, and the grid's own cursors. Most tests drive the viewport with mouse or
 * wheel events, or grab it as an image and check pixels.
 */
#include "widgettestutil.h"

#include "controls/celldraw.h"
#include "controls/gridcursors.h"

#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPalette>
#include <QScrollBar>
#include <gtest/gtest.h>

TEST(VkStrGrid, ScrollRangeCountsCells)
{
    TShownGrid s(3, 5);   // 5 rows of 21 pixels fit into 200
    const TGridScrollInfo& v = s.grid.VertScrollInfo();
    EXPECT_EQ(v.Min, v.Max);   // empty range: no bar
    s.grid.SetRowCount(30);
    // With 30 rows the range runs from the first data row, 1, to the last row, 29. The page is the
    // count of rows that fit at the end.
    EXPECT_EQ(v.Min, 1);
    EXPECT_EQ(v.Max, 29);
    EXPECT_EQ(v.Page, s.grid.CountCellsAtEnd(false));
    EXPECT_EQ(v.Page, 8);   // (200 - 21) / 21 = 8.5 cells: 9 counted, one less
    QScrollBar* bar = s.grid.verticalScrollBar();
    EXPECT_EQ(bar->minimum(), 1);
    // The bar's maximum is 29 - 8 + 1 = 22, the top row at which the last page ends on row 29.
    EXPECT_EQ(bar->maximum(), 29 - 8 + 1);
    EXPECT_EQ(bar->pageStep(), 8);
}

TEST(VkStrGrid, WheelScrollsOneRowPerNotch)
{
    TShownGrid s(3, 30);
    // One notch of -120 scrolls one row down and -240 scrolls two. Wheel returns whether the grid
    // took the event.
    EXPECT_TRUE(Wheel(s.vp(), -120));
    EXPECT_EQ(s.grid.TopRow(), 2);
    EXPECT_TRUE(Wheel(s.vp(), -240));
    EXPECT_EQ(s.grid.TopRow(), 4);
    EXPECT_EQ(s.grid.verticalScrollBar()->value(), 4);
    // Asking for a row past the end stops at the last possible top row.
    s.grid.ScrollToTopRow(1000);
    const int end = s.grid.TopRow();
    EXPECT_FALSE(Wheel(s.vp(), -120));   // at the end: not handled
    EXPECT_EQ(s.grid.TopRow(), end);
    EXPECT_TRUE(Wheel(s.vp(), 120));
    EXPECT_EQ(s.grid.TopRow(), end - 1);

    s.grid.SetScrollBars(ssNone);   // no range: a notch shows the first data row
    Wheel(s.vp(), -120);
    EXPECT_EQ(s.grid.TopRow(), 1);
}

TEST(VkStrGrid, ScrollBarRequestsMoveByCells)
{
    TShownGrid s(3, 30);
    QScrollBar* bar = s.grid.verticalScrollBar();
    // A single step moves one row, from 1 to 2, and a page step moves the 8 rows of a page, from 2
    // to 10.
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(s.grid.TopRow(), 2);
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(s.grid.TopRow(), 2 + 8);
    EXPECT_EQ(bar->value(), 10);
}

TEST(VkStrGrid, SizingZonesAndFixedCells)
{
    TShownGrid s(5, 10);
    s.grid.SetOptions(s.grid.Options() | goColSizing | goRowSizing);
    // Calls CalcSizingState with fresh draw info, returns the state found at (x, y) and passes the
    // border's index out.
    auto hit = [&](int x, int y, int& index) {
        TGridDrawInfo info = s.grid.CalcDrawInfo();
        TGridState st = gsNormal;
        int pos = 0, ofs = 0;
        index = -1;
        s.grid.CalcSizingState(x, y, st, index, pos, ofs, info);
        return st;
    };
    int index;
    // Column 1 ends at 101: the zone runs from 98 to 105.
    EXPECT_EQ(hit(98, 5, index), gsColSizing);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(hit(105, 5, index), gsColSizing);
    EXPECT_EQ(hit(97, 5, index), gsNormal);
    EXPECT_EQ(hit(106, 5, index), gsNormal);
    EXPECT_EQ(hit(100, 50, index), gsNormal);   // outside the header band
    // The fixed column's border only with FixedSizeEnabled.
    EXPECT_EQ(hit(48, 5, index), gsNormal);
    s.grid.FixedSizeEnabled = true;
    // Column 0 ends at 50, so x = 48 lies in its zone once FixedSizeEnabled is on.
    EXPECT_EQ(hit(48, 5, index), gsColSizing);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(hit(10, 23, index), gsRowSizing);   // border of the fixed row, inside the fixed column
    EXPECT_EQ(index, 0);
    EXPECT_EQ(hit(60, 40, index), gsNormal);     // row borders only inside the fixed columns
    s.grid.SetOptions(s.grid.Options() & ~(goColSizing | goRowSizing));
    EXPECT_EQ(hit(48, 5, index), gsNormal);
}

TEST(VkStrGrid, SizingDragReportsAndAppliesTheHandlersSize)
{
    TShownGrid s(5, 10);
    s.grid.SetOptions(s.grid.Options() | goColSizing);
    s.grid.FixedSizeEnabled = true;
    int reported = -1;
    s.grid.OnSizeChange = [&](TVkGridModel*, TGridState st, int index, int& size) {
        EXPECT_EQ(st, gsColSizing);
        EXPECT_EQ(index, 0);
        reported = size;
        size = 77;
    };
    // Pressing on column 0's right border at x = 50 and releasing at 70 reports the new width 70.
    // The column then gets the handler's 77.
    Press(s.vp(), {50, 5});
    EXPECT_EQ(s.grid.GridState(), gsColSizing);
    Move(s.vp(), {70, 5}, Qt::LeftButton);
    Release(s.vp(), {70, 5});
    EXPECT_EQ(reported, 70);
    EXPECT_EQ(s.grid.ColWidths(0), 77);
    EXPECT_EQ(s.grid.GridState(), gsNormal);
    // A size of 1 or less is neither reported nor applied.
    reported = -1;
    // Dragging from 77 down to 1 would leave the column 1 pixel wide.
    Press(s.vp(), {77, 5});
    Release(s.vp(), {1, 5});
    EXPECT_EQ(reported, -1);
    EXPECT_EQ(s.grid.ColWidths(0), 77);
}

namespace {

bool HasColour(const QImage& img, const QRect& area, const QColor& colour)
{
    // Scans the rectangle pixel by pixel, edges included, and stops at the first pixel of the
    // colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) == colour) return true;
    return false;
}

} // namespace

TEST(VkStrGrid, SortMarkIsDrawnInTheSortColumnsHeader)
{
    TShownGrid s(10, 10);
    // The test looks for the palette's highlight colour in a header strip to tell whether the mark
    // is there.
    const QColor mark = QApplication::palette().color(QPalette::Highlight);
    s.grid.SetSortEnabled(true);
    s.grid.SortCol = 2;
    QImage img = s.vp()->grab().toImage();
    const QRect h2 = s.grid.CellRect(2, 0), h3 = s.grid.CellRect(3, 0);
    // The 12-pixel strip at the right end of each header cell is where the mark is looked for.
    const QRect strip2(RectRight(h2) - 12, h2.top(), 12, h2.height());
    const QRect strip3(RectRight(h3) - 12, h3.top(), 12, h3.height());
    EXPECT_TRUE(HasColour(img, strip2, mark));
    EXPECT_FALSE(HasColour(img, strip3, mark));
    // Pointing up for ascending order: the apex row (mid - 4) holds one mark pixel.
    const int mid = (h2.top() + RectBottom(h2)) / 2;
    const int xm = (RectRight(h2) - 12 + RectRight(h2)) / 2;
    // The centre pixel of the apex row has the mark colour and the pixel 3 to its left does not,
    // so the triangle narrows to a point at the top.
    EXPECT_EQ(img.pixelColor(xm, mid - 4), mark);
    EXPECT_NE(img.pixelColor(xm - 3, mid - 4), mark);

    // A partly visible sort column shows no mark.
    s.grid.SortCol = 5;   // 5 ends at 306 > 300
    img = s.vp()->grab().toImage();
    const QRect h5 = s.grid.CellRect(5, 0);
    // Column 5 starts at 5 x 51 = 255 and is cut off at the viewport's 300, so it is narrower than
    // 50.
    EXPECT_LT(h5.width(), 50);
    EXPECT_FALSE(HasColour(img, h5, mark));

    // With sorting off, no mark is drawn even though SortCol names a column.
    s.grid.SetSortEnabled(false);
    s.grid.SortCol = 2;
    img = s.vp()->grab().toImage();
    EXPECT_FALSE(HasColour(img, strip2, mark));
}

TEST(VkStrGrid, SortStripHitTest)
{
    TShownGrid s(5, 5);
    s.grid.SetSortEnabled(true);
    s.grid.SetOptions(s.grid.Options() | goColSizing);   // zone (7 - 1) / 2 = 3
    const int right = RectRight(s.grid.CellRect(2, 0));
    // Five pixels left of the border is inside the strip. Two pixels is in the sizing zone
    // instead, and twelve is left of the strip.
    EXPECT_TRUE(s.grid.IsSortPos(right - 5, 5, 2, 0));
    EXPECT_FALSE(s.grid.IsSortPos(right - 2, 5, 2, 0));
    EXPECT_FALSE(s.grid.IsSortPos(right - 12, 5, 2, 0));
    EXPECT_FALSE(s.grid.IsSortPos(45, 5, 0, 0));   // fixed column without SortWithFixed
    s.grid.SortWithFixed = true;
    EXPECT_TRUE(s.grid.IsSortPos(45, 5, 0, 0));
    // Dropping the fixed rows turns sorting off.
    s.grid.SetFixedRows(0);
    EXPECT_FALSE(s.grid.SortEnabled());
}

TEST(VkStrGrid, CutOffCellShowsItsFullTextAsHint)
{
    TShownGrid s(5, 5);
    s.grid.ShowHint = true;
    const QString longText = "a text much wider than fifty pixels";
    s.grid.SetCells(1, 1, longText);
    s.grid.SetCells(2, 1, "ok");
    // The first hint for a cut-off cell carries its full text and reports a change, and asking
    // again for the same cell reports none.
    EXPECT_TRUE(UpdateCellHint(s.grid, 1, 1, QString(), QString()));
    EXPECT_EQ(s.grid.Hint, longText);
    EXPECT_FALSE(UpdateCellHint(s.grid, 1, 1, QString(), QString()));   // same cell again: no work

    EXPECT_FALSE(UpdateCellHint(s.grid, 2, 1, QString(), "|keys"));   // fits: the extra hint only
    EXPECT_EQ(s.grid.Hint, "|keys");
    s.grid.SetCells(1, 2, "x|y and more text than fits");
    // A '|' inside the cell text appears as U+2502 in the hint, and the text is followed by '|'
    // and the extra hint.
    EXPECT_TRUE(UpdateCellHint(s.grid, 1, 2, QString(), "|keys"));
    EXPECT_EQ(s.grid.Hint, QString("x") + QChar(0x2502) + "y and more text than fits||keys");
    EXPECT_FALSE(UpdateCellHint(s.grid, 9, 9, QString(), "|keys"));   // outside the grid
    EXPECT_EQ(s.grid.Hint, "|keys");
    s.grid.ShowHint = false;
    // With ShowHint off nothing is updated and the previous hint stays.
    EXPECT_FALSE(UpdateCellHint(s.grid, 1, 1, QString(), QString()));
    EXPECT_EQ(s.grid.Hint, "|keys");
}

TEST(VkStrGrid, NestedUpdateLockPaintsOnce)
{
    TShownGrid s(5, 40);
    struct Counter : QObject {
        int paints = 0;
        // Counts each paint event reaching the viewport and lets the event through.
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    s.vp()->installEventFilter(&counter);
    s.grid.BeginUpdate();
    s.grid.BeginUpdate();
    for (int r = 1; r < 10; ++r) {
        s.grid.SetCells(1, r, "x");
        // Delivers pending events after each change so that any paint escaping the lock would be
        // counted.
        QApplication::processEvents();
    }
    s.grid.InsertRow(2);
    s.grid.EndUpdate();
    QApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    s.grid.EndUpdate();
    QApplication::processEvents();
    // Only the outermost EndUpdate lets the changes through, as a single paint.
    EXPECT_EQ(counter.paints, 1);
}

// A grid that fills a cell's text as it draws the cell (as the tag table
// caches its cells' texts) is painted once; a cell outside the region being
// painted whose text changes meanwhile is still painted.
TEST(VkStrGrid, TextsFilledWhilePaintingAskForNoSecondPaintOfThatRegion)
{
    TShownGrid s(5, 40);
    struct Counter : QObject {
        QList<QRect> paints;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint) paints << static_cast<QPaintEvent*>(e)->rect();
            return false;
        }
    } counter;
    QPoint also(-1, -1);   // a cell whose text the drawing of row 1 changes too
    int filled = 0;
    // Fills each empty cell as it is drawn. While drawing cell (1, 1) it also writes the cell at
    // `also` once that is set, and `filled` makes the second round's texts differ.
    s.grid.OnDrawCell = [&](TGridModel* g, int col, int row, const QRect&, TGridDrawState) {
        const QString text = QStringLiteral("%1,%2 #%3").arg(col).arg(row).arg(filled);
        if (g->Cells(col, row).isEmpty()) g->SetCells(col, row, text);
        if (row == 1 && col == 1 && also.x() >= 0) g->SetCells(also.x(), also.y(), text);
    };
    s.grid.DefaultDrawing = true;
    s.vp()->installEventFilter(&counter);
    s.vp()->update();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // Setting texts while painting them must not queue another paint.
    ASSERT_EQ(counter.paints.size(), 1);
    EXPECT_FALSE(s.grid.Cells(2, 3).isEmpty());   // the drawing filled the texts

    // Only row 1 is painted; its drawing changes a cell of row 5 as well.
    counter.paints.clear();
    ++filled;
    also = QPoint(2, 5);
    s.vp()->update(s.grid.CellRect(1, 1));
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    // The change to (2, 5) lies outside the painted row 1, so a second paint covering that cell
    // follows.
    ASSERT_EQ(counter.paints.size(), 2);
    EXPECT_TRUE(counter.paints[1].contains(s.grid.CellRect(2, 5)));
}

TEST(VkStrGrid, EditorFollowsTheCurrentCellAndHidesOutOfView)
{
    TShownGrid s(5, 40);
    s.grid.SetOptions(s.grid.Options() | goEditing);
    s.grid.SetRow(2);
    s.grid.ShowEditor();
    ASSERT_TRUE(s.grid.InplaceEditorShowing());
    // The editor opens over the current cell (1, 2).
    EXPECT_EQ(s.grid.InplaceEditor()->geometry().topLeft(), s.grid.CellRect(1, 2).topLeft());
    s.grid.InplaceEditor()->setText("typed");
    QStringList edits;
    s.grid.OnSetEditText = [&](TGridModel*, int c, int r, const QString& t) {
        edits << QString("%1,%2 %3").arg(c).arg(r).arg(t);
    };
    s.grid.ScrollToTopRow(20);   // the current cell scrolls out: the typed text is kept
    EXPECT_FALSE(s.grid.InplaceEditor()->isVisible());
    EXPECT_EQ(s.grid.Cells(1, 2), "typed");
    EXPECT_EQ(edits, QStringList{"1,2 typed"});
    s.grid.ScrollToTopRow(1);   // scrolling back does not show it again
    EXPECT_FALSE(s.grid.InplaceEditorShowing());
    // When shown again, the editor holds the text that was written to the cell.
    s.grid.ShowEditor();
    EXPECT_EQ(s.grid.InplaceEditor()->text(), "typed");
}

TEST(VkStrGrid, PasteWhileEditingGoesIntoTheEditorOnlyForOneLine)
{
    TShownGrid s(5, 10);
    s.grid.SetOptions(s.grid.Options() | goEditing);
    s.grid.SetRow(1);
    s.grid.ShowEditor();
    ASSERT_TRUE(s.grid.InplaceEditorShowing());
    s.grid.InplaceEditor()->clear();
    QGuiApplication::clipboard()->setText("word");
    // A one-line clipboard text goes into the open editor.
    s.grid.PasteFromClipboard('\t', false, true, false, true, true, true);
    EXPECT_EQ(s.grid.InplaceEditor()->text(), "word");
    QGuiApplication::clipboard()->setText("p\nq\n");   // rows, as Linux programs end them
    s.grid.PasteFromClipboard('\t', false, true, false, true, true, true);
    EXPECT_FALSE(s.grid.InplaceEditorShowing());   // its "word" cannot overwrite the rows later
    EXPECT_EQ(s.grid.Cells(1, 1), "p");
    EXPECT_EQ(s.grid.Cells(1, 2), "q");
}

TEST(VkStrGrid, OwnCursorsComeFromTheirResources)
{
    for (int id : {crVkBoldCross, crVkBoldCrossPlus, crVkUpDown, crVkDragPlus}) {
        // Each of the grid's own cursors has a 32 by 32 pixel image loaded.
        EXPECT_TRUE(ScreenCursorLoaded(id)) << id;
        EXPECT_EQ(ScreenCursor(id).pixmap().size(), QSize(32, 32)) << id;
    }
    // The hot spots differ: the cross's is near the centre, while the up-down cursor's is at the
    // top-left corner.
    EXPECT_EQ(ScreenCursor(crVkBoldCross).hotSpot(), QPoint(15, 16));
    EXPECT_EQ(ScreenCursor(crVkUpDown).hotSpot(), QPoint(0, 0));
}
