#pragma once
// Cell keys and the selection lists of the tag table. A cell key names one
// cell as row * 1000 + column (columns 0 to 999); lists of cell keys are kept
// ascending, which orders cells by row and then by column.
//
// The selection of the table is a set of cell rectangles (the grid's own
// selection plus the extra rectangles that Ctrl and Shift clicks add). The
// lists built from them here walk each row or column once, however many
// rectangles overlap, so selecting everything in a table of 100,000 rows costs
// one pass and not one search per cell.
#include <QList>
#include <QRect>

inline int MakeCellKey(int col, int row) { return row * 1000 + col; }
inline void SplitCellKey(int key, int& col, int& row)
{
    const unsigned k = unsigned(key);
    col = int(k % 1000);
    row = int(k / 1000);
}

// Rectangles use left(), top(), right() and bottom() as inclusive cell
// indexes; a rectangle whose edges are given in the wrong order counts from
// the smaller to the larger.

// Rows covered by any rectangle, ascending, limited to [first, last].
QList<int> RowsOfRects(const QList<QRect>& rects, int first, int last);
// Columns covered by any rectangle, ascending, limited to [first, last].
QList<int> ColsOfRects(const QList<QRect>& rects, int first, int last);
// Cell keys of the cells covered by any rectangle, ascending, limited to the
// columns [firstCol, lastCol] and rows [firstRow, lastRow].
QList<int> CellsOfRects(const QList<QRect>& rects, int firstCol, int lastCol, int firstRow, int lastRow);
// Whether a row lies within the rows of any rectangle.
bool RowInRects(const QList<QRect>& rects, int row);
// Whether a column lies within the columns of any rectangle.
bool ColInRects(const QList<QRect>& rects, int col);
// Whether a cell lies inside any rectangle.
bool CellInRects(const QList<QRect>& rects, int col, int row);
