// Fill down from the tag table: Ctrl+D on the selection and the end of a
// drag of the fill handle. The rules live in model/undo/filldown; here the
// table lends them its cells, files and album runs.
#include "controls/vkstrgrid.h"
#include "model/undo/filldown.h"
#include "ui/edit/celledit.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QAction>
#include <QGuiApplication>

namespace {

// Both rectangles include their right and bottom edges. Columns 2..4 and rows 5..9 give a QRect
// from (2,5) to (4,9), which is 3 wide and 5 high.
QRect toRect(const TGridRect& r) { return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)); }
TGridRect toGridRect(const QRect& r) { return GridRect(r.left(), r.top(), r.right(), r.bottom()); }

// This adapter is what FillCells works on. Reads go to the table: CellText goes through its cache
// and GridText reads the raw grid. Writes go through TCellEditing::SetCellValue, so every filled
// cell gets its undo item, refresh and modified mark.
class TTableFill : public TFillTable {
public:
    TTableFill(TCellEditing& editing, TTagTable& table) : FEditing(editing), FTable(table), FGrid(table.Grid()) {}
    int RowCount() const override { return FGrid.RowCount(); }
    int ColCount() const override { return FGrid.ColCount(); }
    const TTagFrame* ColumnFrame(int col) const override { return FTable.GetColumnFrame(col); }
    TTagList* RowModel(int row) const override { return FTable.GetRowTagList(row); }
    QString CellText(int col, int row) override { return FTable.GetCellText(col, row); }
    QString GridText(int col, int row) const override { return FGrid.Cells(col, row); }
    // Sets only the grid's text; no value is stored and no undo item is made.
    void PutGridText(int col, int row, const QString& text) override { FGrid.SetCells(col, row, text); }
    bool SetCellValue(int col, int row, const QString& value) override { return FEditing.SetCellValue(col, row, value); }
    int AlbumRowBound(int row, bool withDisc, bool forward) override { return FTable.AlbumRowBound(row, withDisc, forward); }
    // Continuing a series is left to the grid's own FillAuto.
    void ContinueSeries(unsigned shift, const QRect& base, const QRect& range) override
    {
        FGrid.FillAuto(shift, toGridRect(base), toGridRect(range));
    }

private:
    TCellEditing& FEditing;
    TTagTable& FTable;
    TVkStrGrid& FGrid;
};

} // namespace

void TCellEditing::StrGridMP3Fill(TShiftState shift, const TGridRect& baseRange, const TGridRect& range)
{
    TVkStrGrid& g = FTable.Grid();
    const bool hiding = FTable.IsCommonValueHiding();
    // The album bounds are taken before filling and are -1 when shared values are shown. With an
    // album on rows 3..12 and a fill over rows 6..8, rows 3..5 and 9..12 of the filled columns are
    // repainted afterwards.
    const int runStart = hiding ? FTable.AlbumRowBound(range.Top, false, false) : -1;
    const int runEnd = hiding ? FTable.AlbumRowBound(range.Bottom, false, true) : -1;
    TFillSettings settings;
    // The fill follows the grid's sort direction. TrackThrough is false when the ActionTRCKthru
    // action does not exist.
    settings.SortReverse = g.SortReverse;
    QAction* through = FForm.Action(QStringLiteral("ActionTRCKthru"));
    settings.TrackThrough = through && through->isChecked();
    {
        TGridUpdateLock lock(g);
        TTableFill table(*this, FTable);
        FillCells(table, FUndoRedo, shift, toRect(baseRange), toRect(range), settings);
        if (hiding) {
            // What the rest of an album shows depends on the rows written.
            if (runStart < range.Top) g.InvalidateRect(GridRect(range.Left, runStart, range.Right, range.Top - 1));
            if (runEnd > range.Bottom) g.InvalidateRect(GridRect(range.Left, range.Bottom + 1, range.Right, runEnd));
        }
    }
    FForm.GridMouse.GridLastUpCol = -1;
    FForm.GridMouse.GridLastUpRow = -1;
    // The Undo and Redo actions are updated after the fill, since the fill may have added undo
    // items.
    UpdateUndoActions();
}

void TCellEditing::ActionFillExecute(QObject*)
{
    const TGridRect sel = FTable.Grid().Selection();
    // The command carries no key state, so Ctrl and Shift are read at the moment it runs.
    const Qt::KeyboardModifiers keys = QGuiApplication::queryKeyboardModifiers();
    TShiftState shift = 0;
    if (keys & Qt::ControlModifier) shift |= ssCtrl;
    if (keys & Qt::ShiftModifier) shift |= ssShift;
    // The base is the selection's top row across its columns. A selection of columns 3..5 and rows
    // 10..14 fills rows 10..14 from row 10.
    StrGridMP3Fill(shift, GridRect(sel.Left, sel.Top, sel.Right, sel.Top), sel);
}
