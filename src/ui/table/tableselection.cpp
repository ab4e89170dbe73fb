// Selections of several cell ranges: the grid's own selection plus the extra
// rectangles Ctrl and Shift clicks add, and the row, column and cell lists
// built from them.
#include "controls/vkstrgrid.h"
#include "model/table/cellkeys.h"
#include "ui/main/formmain.h"
#include "ui/main/objecttag.h"
#include "ui/table/tagtable.h"

#include <QFrame>

namespace {
QRect toRect(const TGridRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }
} // namespace

QList<QRect> TTagTable::SelectionRects() const
{
    QList<QRect> rects{toRect(FGrid->Selection())};
    rects += FForm.Selection.SelRects;
    return rects;
}

bool TTagTable::IsCellSelected(int col, int row) const
{
    const TGridRect s = FGrid->Selection();
    if (TVkGridModel::IsInGridRect(col, row, s)) return true;
    return CellInRects(FForm.Selection.SelRects, col, row);
}

void TTagTable::SelectCellRange(int col, int colEnd, int row, int rowEnd)
{
    if (col < 0 && row < 0) return;
    if (colEnd < 0) colEnd = col;
    if (rowEnd < 0) rowEnd = row;
    TVkStrGrid& g = *FGrid;
    TGridRect r;
    if (row < 0) {
        SetTagOf(FUnderline, g.Row());
        r.Top = g.RowCount() - 1;
        r.Bottom = g.FixedRows();
    } else {
        r.Top = std::min(row, rowEnd);
        r.Bottom = std::max(row, rowEnd);
    }
    if (col < 0) {
        r.Left = g.FixedCols();
        r.Right = g.ColCount() - 1;
    } else {
        r.Left = std::min(col, colEnd);
        r.Right = std::max(col, colEnd);
    }
    TGridMouseState& m = FForm.GridMouse;
    if (m.SavedCurCol == 0) {
        m.SavedCurCol = g.Col();
        m.SavedCurRow = g.Row();
        m.SavedLeftCol = g.LeftCol();
        m.SavedTopRow = g.TopRow();
    }
    g.SetSelection(r);
}

QPoint TTagTable::GetSavedCellPos() const { return {FForm.GridMouse.SavedCurCol, FForm.GridMouse.SavedCurRow}; }

void TTagTable::ArmSavedCellPos()
{
    FForm.GridMouse.SavedCurCol = 0;
    FForm.GridMouse.SavedCurRow = 0;
}

void TTagTable::StoreSavedCellPos()
{
    TGridMouseState& m = FForm.GridMouse;
    m.SavedCurCol = FGrid->Col();
    m.SavedCurRow = FGrid->Row();
    m.SavedLeftCol = FGrid->LeftCol();
    m.SavedTopRow = FGrid->TopRow();
}

void TTagTable::ClearSelectionLists()
{
    TGridSelectionLists& s = FForm.Selection;
    // The row, column and cell lists go too when there is no extra rectangle:
    // kept, they would name the cells of an earlier selection, and the next
    // command (Delete, paste, a conversion) would work on those instead of the
    // cells selected now.
    s.SelRows.clear();
    s.SelCols.clear();
    s.SelCells.clear();
    if (s.SelRects.isEmpty()) return;
    for (const QRect& r : std::as_const(s.SelRects)) {
        FGrid->InvalidateRect({r.left(), r.top(), r.right(), r.bottom()});
        FGrid->InvalidateRect({0, r.top(), 0, r.bottom()});
    }
    s.SelRects.clear();
}

void TTagTable::SelectionCollapsed(const TGridInput& input)
{
    if (FKeepRangesOnMove) return;
    // A Ctrl or Shift click adds a range to those recorded; Shift with a key
    // keeps them while the selection grows from the new cell (Tab steps, it
    // never extends). Any other move leaves the old ranges behind: kept, a
    // command would act on cells the user moved away from.
    const bool tab = input.KeyCode == Qt::Key_Tab || input.KeyCode == Qt::Key_Backtab;
    bool keep = false;
    if (input.Kind == TGridInput::Mouse) keep = input.Shift & (ssShift | ssCtrl);
    else if (input.Kind == TGridInput::Key) keep = (input.Shift & ssShift) && !tab;
    if (!keep) ClearSelectionLists();
}

int TTagTable::AddSelectionRect()
{
    TGridSelectionLists& s = FForm.Selection;
    const TGridRect sel = FGrid->Selection();
    s.SelRects.append(toRect(sel));
    FGrid->InvalidateRect({0, sel.Top, 0, sel.Bottom});
    FGrid->InvalidateRow(0);
    s.SelRows.clear();
    s.SelCols.clear();
    s.SelCells.clear();
    if (SelectionRectAdded) SelectionRectAdded();
    return int(s.SelRects.size());
}

void TTagTable::SelectAll()
{
    TVkStrGrid& g = *FGrid;
    StoreSavedCellPos();
    ClearSelectionLists();
    g.SetSelection({g.FixedCols(), g.FixedRows(), g.ColCount() - 1, g.RowCount() - 1});
    g.InvalidateGrid();
}

const QList<int>& TTagTable::GetSelectedRows(bool allWhenSingle)
{
    QList<int>& rows = FForm.Selection.SelRows;
    if (rows.size() > 1) return rows;
    const TVkStrGrid& g = *FGrid;
    rows = RowsOfRects(SelectionRects(), g.FixedRows(), g.RowCount() - 1);
    if (rows.size() <= 1 && allWhenSingle) {
        rows.clear();
        for (int r = g.FixedRows(); r < g.RowCount(); ++r) rows.append(r);
    }
    return rows;
}

const QList<int>& TTagTable::GetSelectedCols(bool allWhenSingle)
{
    QList<int>& cols = FForm.Selection.SelCols;
    if (cols.size() > 1) return cols;
    const TVkStrGrid& g = *FGrid;
    cols = ColsOfRects(SelectionRects(), g.FixedCols(), g.ColCount() - 1);
    if (cols.size() <= 1 && allWhenSingle) {
        cols.clear();
        for (int c = g.FixedCols(); c < g.ColCount(); ++c) cols.append(c);
    }
    return cols;
}

const QList<int>& TTagTable::GetSelectedCells(bool allWhenSingle)
{
    QList<int>& cells = FForm.Selection.SelCells;
    if (cells.size() > 1) return cells;
    const TVkStrGrid& g = *FGrid;
    const int fc = g.FixedCols(), lc = g.ColCount() - 1, fr = g.FixedRows(), lr = g.RowCount() - 1;
    cells = CellsOfRects(SelectionRects(), fc, lc, fr, lr);
    if (cells.size() <= 1 && allWhenSingle) cells = CellsOfRects({QRect(QPoint(fc, fr), QPoint(lc, lr))}, fc, lc, fr, lr);
    return cells;
}
