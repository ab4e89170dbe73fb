#pragma once
// Keys for sorting grid rows by up to four columns: each cell gives a text and
// a number. A cell that reads as a number sorts by it; a cell of one character
// and a number ("A10", "#5") sorts by the character's code × 1000 plus the
// number; any other cell gets GridSortNoNumber and sorts before all numbers,
// by its text. Equal numbers are ordered by text, equal keys by row.
#include <QString>
#include <cstdint>

constexpr double GridSortNoNumber = -1e301;     // a cell without a numeric reading
constexpr double GridSortFailedBelow = -1e300;  // a parse below this failed
constexpr double GridSortPrefixWeight = 1000;   // weight of a leading character's code

struct GridSortEntry {
    qint32 Row = 0;
    QString Texts[4];
    double Numbers[4] = {0, 0, 0, 0};
};

// Fills key slot `slot` (0 to 3) from a cell's text, or, with `useObjects`,
// takes as number the cell's attached object read as an unsigned 32-bit value.
void SetGridSortKey(int slot, GridSortEntry& entry, const QString& cellText, const void* cellObject,
                    bool useObjects);

// Empties key slot `slot`: text "" and number 0.
void ClearGridSortKey(int slot, GridSortEntry& entry);

// Fills key slot `slot` from the cell at `column`, `row` of any grid offering
// Cells(column, row) and Objects(column, row); a negative column leaves the
// slot empty (text "" and number 0), so it never decides.
template <class TGrid>
void GetGridCellSortKey(int slot, GridSortEntry& entry, const TGrid& grid, qint32 column, qint32 row,
                        bool useObjects)
{
    if (column < 0) ClearGridSortKey(slot, entry);
    else SetGridSortKey(slot, entry, grid.Cells(column, row), grid.Objects(column, row), useObjects);
}

// Negative when `a` sorts first, positive when `b` does; 0 only for one row.
qint32 CompareGridSortEntries(const GridSortEntry& a, const GridSortEntry& b);
