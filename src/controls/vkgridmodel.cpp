// The string grid's update lock, counts, row and column operations and repaint
// helpers.
#include "controls/vkgridmodel.h"

#include "controls/gridutils.h"

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <algorithm>

TVkGridModel::TVkGridModel()
{
    // FillColor is the colour of the cells being filled during a fill drag.
    FillColor = QGuiApplication::palette().color(QPalette::Dark);
}

TVkGridModel::~TVkGridModel() = default;

quint32 TVkGridModel::TickCount() const
{
    // The timer starts once, on the first call, and is shared by all grids. The value is
    // milliseconds since then, truncated to 32 bits.
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return quint32(clock.elapsed());
}

// ---------------------------------------------------------------- properties

void TVkGridModel::SetFixedRows(int Value)
{
    TGridModel::SetFixedRows(Value);
    UpdateScrollRange();
}

void TVkGridModel::SetRowCount(int Value)
{
    // At least one non-fixed row is kept: with one fixed row, a value of 0 becomes 2.
    if (Value <= FixedRows()) Value = FixedRows() + 1;
    TGridModel::SetRowCount(Value);
}

void TVkGridModel::SetColCount(int Value)
{
    if (Value <= FixedCols()) Value = FixedCols() + 1;
    TGridModel::SetColCount(Value);
}

void TVkGridModel::SetSortEnabled(bool Value)
{
    // Sorting needs a fixed row to hold its mark. The sort column's header cell is repainted to
    // show or hide the mark.
    FSortEnabled = Value && FixedRows() > 0;
    if (SortCol >= 0 && FixedRows() > 0) InvalidateCell(SortCol, 0);
}

// ---------------------------------------------------------------- update lock

void TVkGridModel::BeginUpdate()
{
    // Only the outermost call suspends redrawing, and only the matching last EndUpdate resumes it
    // and repaints. An EndUpdate with no open update is ignored.
    if (FUpdateCount == 0) SetRedraw(false);
    ++FUpdateCount;
}

void TVkGridModel::EndUpdate()
{
    if (FUpdateCount <= 0) return;
    if (--FUpdateCount == 0) {
        SetRedraw(true);
        Repaint();
    }
}

bool TVkGridModel::RedrawSuspended() const
{
    return FUpdateCount > 0;
}

void TVkGridModel::Clear()
{
    TGridUpdateLock lock(*this);
    // Fixed rows are cleared as well.
    for (int r = 0; r < RowCount(); ++r) ClearRow(r);
}

// ---------------------------------------------------------------- deleting and inserting

void TVkGridModel::DeleteRow(int ARow)
{
    TGridUpdateLock lock(*this);
    const int top = TopRow();
    // The Restore destructor runs on every return below, putting the top row back and updating the
    // scroll range.
    struct Restore {
        TVkGridModel& g;
        int top;
        ~Restore()
        {
            g.SetTopRow(top);
            g.UpdateScrollRange();
        }
    } restore{*this, top};
    // The last non-fixed row is never deleted.
    if (RowCount() <= FixedRows() + 1) return;
    if (ARow < 0) ARow = Row();
    if (ARow >= RowCount()) return;
    // The last row is removed by shrinking the count.
    if (ARow == RowCount() - 1) {
        SetRowCount(RowCount() - 1);
        return;
    }
    // The current row stays on its data: with Row 5, deleting row 3 makes row 4 current. Deleting
    // the current row itself makes the following row current.
    const int newRow = ARow < Row() ? Row() - 1 : Row();
    BaseDeleteRow(ARow);
    SetRow(newRow);
}

void TVkGridModel::DeleteColumn(int ACol)
{
    TGridUpdateLock lock(*this);
    const int left = LeftCol();
    struct Restore {
        TVkGridModel& g;
        int left;
        ~Restore()
        {
            g.SetLeftCol(left);
            g.UpdateScrollRange();
        }
    } restore{*this, left};
    if (ColCount() <= FixedCols() + 1) return;
    if (ACol < 0) ACol = Col();
    if (ACol >= ColCount()) return;
    // Deleting the sort column clears the sort column.
    if (ACol == SortCol) SortCol = -1;
    if (ACol == ColCount() - 1) {
        SetColCount(ColCount() - 1);
        return;
    }
    const int newCol = ACol < Col() ? Col() - 1 : Col();
    BaseDeleteColumn(ACol);
    SetCol(newCol);
}

void TVkGridModel::InsertRow(int ARow)
{
    TGridUpdateLock lock(*this);
    struct Restore {
        TVkGridModel& g;
        ~Restore() { g.UpdateScrollRange(); }
    } restore{*this};
    if (ARow < 0) ARow = Row();
    // An index past the end appends: with RowCount 5, ARow 9 inserts at 5.
    ARow = std::min(ARow, RowCount());
    SetRowCount(RowCount() + 1);
    // The new last row is moved into place and cleared, giving an empty row at ARow.
    MoveRow(RowCount() - 1, ARow);
    ClearRow(ARow);
    SetRow(ARow);
}

void TVkGridModel::InsertColumn(int ACol)
{
    TGridUpdateLock lock(*this);
    struct Restore {
        TVkGridModel& g;
        ~Restore() { g.UpdateScrollRange(); }
    } restore{*this};
    if (ACol < 0) ACol = Col();
    ACol = std::min(ACol, ColCount());
    SetColCount(ColCount() + 1);
    MoveColumn(ColCount() - 1, ACol);
    ClearCol(ACol);
    SetCol(ACol);
}

// ---------------------------------------------------------------- moving and exchanging

void TVkGridModel::MoveRow(int FromIndex, int ToIndex)
{
    // The move is wrapped in an update so the grid redraws once, at the end.
    BeginUpdate();
    BaseMoveRow(FromIndex, ToIndex);
    EndUpdate();
}

void TVkGridModel::MoveColumn(int FromIndex, int ToIndex)
{
    BeginUpdate();
    BaseMoveColumn(FromIndex, ToIndex);
    EndUpdate();
}

void TVkGridModel::MoveRowByUser(int FromIndex, int ToIndex)
{
    MoveRow(FromIndex, ToIndex);
}

void TVkGridModel::MoveColumnByUser(int FromIndex, int ToIndex)
{
    MoveColumn(FromIndex, ToIndex);
}

void TVkGridModel::ColumnMoved(int FromIndex, int ToIndex)
{
    // Keeps SortCol on the same column: moving column 1 to 4 while SortCol is 3 shifts it to 2.
    if (SortCol == FromIndex) SortCol = ToIndex;
    else if (FromIndex > SortCol && SortCol >= ToIndex) ++SortCol;
    else if (FromIndex < SortCol && SortCol <= ToIndex) --SortCol;
    TGridModel::ColumnMoved(FromIndex, ToIndex);
}

void TVkGridModel::ExchangeRows(int ARow1, int ARow2, bool withFixedCols)
{
    if (ARow1 < 0 || ARow2 < 0 || ARow1 >= RowCount() || ARow2 >= RowCount() || ARow1 == ARow2) return;
    const int h1 = RowHeights(ARow1), h2 = RowHeights(ARow2);
    // Heights, texts and objects are each swapped only when they differ.
    if (h1 != h2) {
        SetRowHeights(ARow1, h2);
        SetRowHeights(ARow2, h1);
    }
    for (int c = withFixedCols ? 0 : FixedCols(); c < ColCount(); ++c) {
        const QString t1 = Cells(c, ARow1), t2 = Cells(c, ARow2);
        if (t1 != t2) {
            SetCells(c, ARow1, t2);
            SetCells(c, ARow2, t1);
        }
        void* o1 = Objects(c, ARow1);
        void* o2 = Objects(c, ARow2);
        if (o1 != o2) {
            SetObjects(c, ARow1, o2);
            SetObjects(c, ARow2, o1);
        }
    }
}

void TVkGridModel::ExchangeCols(int ACol1, int ACol2, bool withFixedRows)
{
    if (ACol1 < 0 || ACol2 < 0 || ACol1 >= ColCount() || ACol2 >= ColCount() || ACol1 == ACol2) return;
    const int w1 = ColWidths(ACol1), w2 = ColWidths(ACol2);
    if (w1 != w2) {
        SetColWidths(ACol1, w2);
        SetColWidths(ACol2, w1);
    }
    // SortCol follows the swap only when the fixed rows, where its mark is drawn, are swapped too.
    if (withFixedRows) {
        if (SortCol == ACol1) SortCol = ACol2;
        else if (SortCol == ACol2) SortCol = ACol1;
    }
    for (int r = withFixedRows ? 0 : FixedRows(); r < RowCount(); ++r) SwapCells(ACol1, r, ACol2, r);
}

// ---------------------------------------------------------------- repainting

void TVkGridModel::InvalidateRect(const TGridRect& ARect)
{
    if (!WindowExists()) return;
    QRect r;
    GridRectToScreenRect(ARect, r, true);
    if (!r.isEmpty()) InvalidatePixels(r);
}

void TVkGridModel::InvalidateCol(int ACol)
{
    if (!WindowExists()) return;
    // With fixed rows the column is repainted from row 0, so the header is included. The end is
    // one row past the visible ones, kept within the grid.
    const int top = FixedRows() > 0 ? 0 : TopRow();
    InvalidateRect({ACol, top, ACol, std::min(TopRow() + VisibleRowCount() + 1, RowCount() - 1)});
}

void TVkGridModel::InvalidateRow(int ARow)
{
    if (!WindowExists() || ARow < 0 || ARow >= RowCount()) return;
    const int left = FixedCols() > 0 ? 0 : LeftCol();
    // As for columns, the fixed columns are included and the range ends one column past the
    // visible ones.
    InvalidateRect({left, ARow, std::min(LeftCol() + VisibleColCount() + 1, ColCount() - 1), ARow});
}

void TVkGridModel::FontToDefaultRowHeight(int ASpace)
{
    Canvas.Font = Font;
    // A text line of 16 pixels with ASpace 2 gives a row height of 19.
    SetDefaultRowHeight(TextLineHeight(Font) + ASpace + 1);
}

// ---------------------------------------------------------------- notifications

void TVkGridModel::TopLeftChanged()
{
    TGridModel::TopLeftChanged();
    // The scroll position and range are kept in step with changes to the top-left cell, the size,
    // the widths and the heights.
    UpdateScrollPos();
    FollowCurrentCell();
}

void TVkGridModel::SizeChanged(int OldColCount, int OldRowCount)
{
    TGridModel::SizeChanged(OldColCount, OldRowCount);
    UpdateScrollRange();
}

void TVkGridModel::ColWidthsChanged()
{
    TGridModel::ColWidthsChanged();
    UpdateScrollRange();
}

void TVkGridModel::RowHeightsChanged()
{
    TGridModel::RowHeightsChanged();
    UpdateScrollRange();
}
