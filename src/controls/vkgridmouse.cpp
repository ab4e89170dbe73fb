// Mouse handling of the string grid: the fill handle at the corner of the
// selection (drag and double click), the sort strip of the header cells, the
// end of a sizing drag, and range selection by dragging in editable grids.
#include "controls/vkgridmodel.h"

#include "controls/gridcursors.h"

#include <QThread>
#include <cstdlib>

void TVkGridModel::ShowFillHint(QPoint, const QString&) {}
void TVkGridModel::HideFillHint() {}

void TVkGridModel::MouseMove(TShiftState Shift, int X, int Y)
{
    TGridModel::MouseMove(Shift, X, Y);
    const TGridCoord cell = MouseToCell(X, Y);
    const int ACol = cell.X, ARow = cell.Y;
    const bool leftDown = Shift & ssLeft;
    if (FillMode != fmNone) {
        if (ACol >= FixedCols() && ARow >= FixedRows() && FIsFilling) {
            UpdateFillRange(Shift, ACol, ARow, X, Y);
            bool scrolled = false;
            const int step = DefaultRowHeight();
            if (FillMode != fmVertical && X < step && LeftCol() > FixedCols()) {
                SetLeftCol(LeftCol() - 1);
                scrolled = true;
            } else if (FillMode != fmHorizontal && ARow == TopRow() && TopRow() > FixedRows()) {
                SetTopRow(TopRow() - 1);
                scrolled = true;
            } else if (FillMode != fmVertical && X > ClientWidth() - step && ACol < ColCount() - 1) {
                SetLeftCol(LeftCol() + 1);
                scrolled = true;
            } else if (FillMode != fmHorizontal && Y > ClientHeight() - step && ARow < RowCount() - 1) {
                SetTopRow(TopRow() + 1);
                scrolled = true;
            }
            // Paces the scrolling when mouse messages arrive quickly.
            if (scrolled) QThread::msleep(10);
        } else if (!leftDown) {
            if (OnFillHandle(X, Y)) {
                FIsFillPos = true;
                FFillBaseRange = Selection();
                SetMouseCursor(crVkBoldCross);
            } else {
                FIsFillPos = false;
            }
        }
    }
    if (ARow >= 0) {
        if (!leftDown && IsSortPos(X, Y, ACol, ARow)) SetMouseCursor(crVkUpDown);
        if (HasOption(goRangeSelect) && HasOption(goEditing) && ACol >= FixedCols() && ARow >= FixedRows() &&
            FMouseLeftDownPos.X >= FixedCols() && FMouseLeftDownPos.Y >= FixedRows() && leftDown) {
            TGridRect r{ACol, ARow, FMouseLeftDownPos.X, FMouseLeftDownPos.Y};
            if (HasOption(goRowSelect)) {
                r.Left = FixedCols();
                r.Right = ColCount() - 1;
            }
            SetSelection(r);
        }
    }
}

bool TVkGridModel::OnFillHandle(int X, int Y) const
{
    // The handle is an 11 x 11-pixel square around the selection's
    // bottom-right corner, so it exists only while that corner is in view:
    // BoxRect gives the visible part of a range, and where the view cuts a
    // larger selection off (every row of a long table selected), the corner
    // of that part lies inside the selection. A press there is a click, not a
    // fill over the whole selection.
    const TGridRect sel = Selection();
    const TGridDrawInfo info = CalcDrawInfo();
    if (sel.Right > info.Horz.LastFullVisibleCell || sel.Bottom > info.Vert.LastFullVisibleCell) return false;
    const QRect R = BoxRect(sel.Left, sel.Top, sel.Right, sel.Bottom);
    const int z = (11 - GridLineWidth()) / 2;
    const int dx = X - RectRight(R);
    const int dy = Y - RectBottom(R);
    return !R.isEmpty() && -z < dx && dx <= 11 - z && -z < dy && dy <= 11 - z;
}

void TVkGridModel::UpdateFillRange(TShiftState Shift, int ACol, int ARow, int X, int Y)
{
    TGridRect NewRange = FFillBaseRange;
    int dX = 1, dY = 1;
    if (HasOption(goRowSelect) || FillMode == fmVertical) {
        dX = 0;
    } else if (FillMode == fmHorizontal) {
        dY = 0;
    } else if (ACol >= FFillBaseRange.Left && ACol <= FFillBaseRange.Right) {
        dX = 0;
    } else if (ARow >= FFillBaseRange.Top && ARow <= FFillBaseRange.Bottom) {
        dY = 0;
    } else {
        const QRect B = BoxRect(FFillBaseRange.Left, FFillBaseRange.Top, FFillBaseRange.Right, FFillBaseRange.Bottom);
        dX = std::min(std::abs(X - B.left()), std::abs(X - RectRight(B)));
        dY = std::min(std::abs(Y - B.top()), std::abs(Y - RectBottom(B)));
    }
    // A cell joins the range once the mouse has passed its middle.
    const QRect C = CellRect(ACol, ARow);
    const int cx = (C.left() + RectRight(C)) / 2;
    const int cy = (C.top() + RectBottom(C)) / 2;
    if (ACol > NewRange.Right && X < cx) --ACol;
    else if (ACol < NewRange.Left && X > cx) ++ACol;
    if (ARow > NewRange.Bottom && Y < cy) --ARow;
    else if (ARow < NewRange.Top && Y > cy) ++ARow;
    if (dX <= dY) {
        ACol = std::max(FFillRange.Left, std::min(ACol, FFillRange.Right));
        if (ARow < FFillBaseRange.Bottom) NewRange.Top = ARow;
        else NewRange.Bottom = ARow;
    } else {
        ARow = std::max(FFillRange.Top, std::min(ARow, FFillRange.Bottom));
        if (ACol < FFillBaseRange.Right) NewRange.Left = ACol;
        else NewRange.Right = ACol;
    }
    SetMouseCursor((Shift & ssCtrl) ? crVkBoldCrossPlus : crVkBoldCross);
    // Only the cells whose membership changed are repainted.
    const TGridRect old = FFillRange;
    for (int c = old.Left; c <= old.Right; ++c)
        for (int r = old.Top; r <= old.Bottom; ++r)
            if (!IsInGridRect(c, r, NewRange)) InvalidateCell(c, r);
    FFillRange = NewRange;
    for (int c = NewRange.Left; c <= NewRange.Right; ++c)
        for (int r = NewRange.Top; r <= NewRange.Bottom; ++r)
            if (!IsInGridRect(c, r, old)) InvalidateCell(c, r);
    if (FillMode == fmNone) return;
    QString AHint;
    if (OnFill) {
        if (OnFillHint) OnFillHint(this, Shift, FFillBaseRange, FFillRange, ACol, ARow, AHint);
    } else {
        FillHint(Shift, FFillBaseRange, FFillRange, ACol, ARow, AHint);
    }
    if (!AHint.isEmpty()) {
        const QRect cellRect = CellRect(ACol, ARow);
        ShowFillHint(QPoint(RectRight(cellRect) - 6, RectBottom(cellRect) - 6), AHint);
    }
}

void TVkGridModel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (Button != mbLeft) {
        TGridModel::MouseDown(Button, Shift, X, Y);
        return;
    }
    const TGridCoord cell = MouseToCell(X, Y);
    FIsSortPos = IsSortPos(X, Y, cell.X, cell.Y);
    if (FIsSortPos) return;
    // The handle was armed by the last move; the keys may have changed the
    // selection since, so the press is on the handle only if it still is.
    if (FIsFillPos) {
        FIsFillPos = OnFillHandle(X, Y);
        if (FIsFillPos) FFillBaseRange = Selection();
    }
    const bool pressedHandleBefore = FLastPressOnHandle;
    FLastPressOnHandle = FIsFillPos;
    if (FIsFillPos) {
        const quint32 now = TickCount();
        // A second press on the handle within 500 ms is a double click; so is
        // one the system reports as the double click of a press on the handle,
        // as it times the clicks when they happen, not when a busy window
        // gets round to them. The first press on the handle is never a
        // second click, however soon after the grid was made it comes.
        const bool twice = (FHandlePressTimed && quint32(now - FMouseDownTimer) < 500) ||
                           ((Shift & ssDouble) && pressedHandleBefore);
        if (twice) {
            if (OnFillDblClick) {
                OnFillDblClick(this, FFillBaseRange);
            } else if (HasOption(goEditing)) {
                FFillRange = FFillBaseRange;
                FFillRange.Bottom = FindFillDownEnd();
                UpdateUndoString(FFillRange);
                if (OnFill) OnFill(this, Shift, FFillBaseRange, FFillRange);
                else FillAuto(Shift, FFillBaseRange, FFillRange);
                SetSelection(FFillRange);
            }
        } else {
            FIsFilling = true;
            FFillRange = FFillBaseRange;
            SetOptions(Options() & ~goRangeSelect);
            SetMouseCursor(crVkBoldCross);
        }
        FMouseDownTimer = now;
        FHandlePressTimed = true;
        FLeftDown = true;
        return;
    }
    if (cell.X >= FixedCols() && cell.Y >= FixedRows()) {
        FMouseLeftDownPos = cell;
        if ((Shift & ssShift) && HasOption(goRangeSelect)) {
            TGridRect r{FMouseLeftDownPos.X, FMouseLeftDownPos.Y, Col(), Row()};
            if (HasOption(goRowSelect)) {
                r.Left = ColCount() - 1;
                r.Right = FixedCols();
            }
            SetSelection(r);
            return;
        }
    }
    TGridModel::MouseDown(Button, Shift, X, Y);
}

void TVkGridModel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The grid ends in its normal state whatever a handler raises.
    struct Normal {
        TVkGridModel& g;
        ~Normal()
        {
            g.SetGridState(gsNormal);
            g.FLeftDown = false;
        }
    } normal{*this};
    if (GridState() == gsColSizing || GridState() == gsRowSizing) SizingEnd(X, Y);
    if (FIsSortPos) {
        FIsSortPos = false;
        const TGridCoord cell = MouseToCell(X, Y);
        if (Button == mbLeft && IsSortPos(X, Y, cell.X, cell.Y)) {
            InvalidateRow(0);
            if (cell.X == SortCol) SortReverse = !SortReverse;
            else SortCol = cell.X;
            InvalidateRow(0);
            if (OnSort) OnSort(this, SortCol, SortReverse, SortIgnoreCase, SortWithFixed);
            else Sort();
        }
        return;
    }
    if (FIsFilling) {
        HideFillHint();
        // Also when the fill raises, the grid leaves fill mode and gets its
        // range selection back.
        struct EndFill {
            TVkGridModel& g;
            ~EndFill()
            {
                const TGridRect shown = g.FFillRange;
                g.FIsFilling = false;
                g.SetOptions(g.Options() | goRangeSelect);
                g.InvalidateRect(shown);
                g.InvalidateRect(g.FFillBaseRange);
            }
        } endFill{*this};
        if (!(FFillRange == FFillBaseRange)) {
            if (OnFill) {
                UpdateUndoString(FFillRange);
                OnFill(this, Shift, FFillBaseRange, FFillRange);
                SetSelection(FFillRange);
            } else if (HasOption(goEditing)) {
                UpdateUndoString(FFillRange);
                FillAuto(Shift, FFillBaseRange, FFillRange);
                SetSelection(FFillRange);
            }
        }
        return;
    }
    if (!FIsFillPos) TGridModel::MouseUp(Button, Shift, X, Y);
}

void TVkGridModel::CheckFillRowCells(const TVkGridModel& g, const TGridRect& base, int row, bool& allEmpty,
                                     bool& allFilled)
{
    allEmpty = true;
    allFilled = true;
    for (int c = base.Left; c <= base.Right; ++c) {
        if (g.Cells(c, row).isEmpty()) allFilled = false;
        else allEmpty = false;
    }
}

int TVkGridModel::FindFillDownEnd() const
{
    const TGridRect& base = FFillBaseRange;
    const int last = RowCount() - 1;
    if (base.Bottom >= last) return base.Bottom;
    bool allEmpty, allFilled;
    CheckFillRowCells(*this, base, base.Bottom + 1, allEmpty, allFilled);
    if (!allEmpty && !allFilled) return base.Bottom;
    if (allFilled) {
        for (int r = base.Bottom + 2; r <= last; ++r) {
            CheckFillRowCells(*this, base, r, allEmpty, allFilled);
            if (!allFilled) return r - 1;
        }
        return last;
    }
    int guide = -1;
    if (base.Left - 1 >= FixedCols() && !Cells(base.Left - 1, base.Bottom + 1).isEmpty()) guide = base.Left - 1;
    else if (base.Right + 1 < ColCount() && !Cells(base.Right + 1, base.Bottom + 1).isEmpty()) guide = base.Right + 1;
    else return base.Bottom;
    for (int r = base.Bottom + 2; r <= last; ++r) {
        CheckFillRowCells(*this, base, r, allEmpty, allFilled);
        if (!allEmpty || Cells(guide, r).isEmpty()) return r - 1;
    }
    return last;
}
