/*
 * Maps a pointer position to the hint corner of the cell under it.
 */
#include "ui/main/gridhint.h"

#include "controls/gridmodel.h"

bool GridHintPosition(const TGridModel& grid, QPoint clientPos, QPoint& hintPos)
{
    const TGridCoord cell = grid.MouseToCell(clientPos.x(), clientPos.y());
    // Negative rows, meaning outside the cells, and header rows keep the usual place.
    if (cell.Y < 0 || cell.Y < grid.FixedRows()) return false;
    const QRect r = grid.CellRect(cell.X, cell.Y);
    hintPos = r.topLeft() - QPoint(1, 1);
    return true;
}
