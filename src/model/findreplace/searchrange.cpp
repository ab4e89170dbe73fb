/*
 * Holds the search range either as a sorted list of unique keys or as column and row bounds, with
 * FWhole choosing which form is used. Every query answers for both forms: on the list by binary
 * search, and on the bounds by arithmetic over row-major indexes.
 */
#include "model/findreplace/searchrange.h"

#include "model/table/cellkeys.h"

#include <algorithm>

void TSearchRange::Assign(QList<int> keys)
{
    if (!std::is_sorted(keys.cbegin(), keys.cend())) std::sort(keys.begin(), keys.end());
    // Duplicates are removed after sorting, so IndexOf and UpperBound can binary-search the keys.
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    FKeys = std::move(keys);
    FWhole = false;
}

void TSearchRange::FillAll(int fixedCols, int colCount, int fixedRows, int rowCount)
{
    FKeys.clear();
    FWhole = true;
    FFirstCol = fixedCols;
    FCols = std::max(0, colCount - fixedCols);
    FFirstRow = fixedRows;
    FRows = std::max(0, rowCount - fixedRows);
    // A range with no columns or no rows zeroes both bounds, so every query sees the same empty
    // range.
    if (FCols == 0 || FRows == 0) FCols = FRows = 0;
}

void TSearchRange::Clear()
{
    FKeys.clear();
    FWhole = false;
    FCols = FRows = 0;
}

int TSearchRange::Count() const
{
    return FWhole ? FCols * FRows : int(FKeys.size());
}

int TSearchRange::KeyAt(int index) const
{
    if (!FWhole) return FKeys.at(index);
    // Example: with FFirstCol 1, FCols 3 and FFirstRow 1, index 4 is column 1 + 1 = 2 in row 1 + 1
    // = 2.
    return MakeCellKey(FFirstCol + index % FCols, FFirstRow + index / FCols);
}

int TSearchRange::IndexOf(int key) const
{
    if (!FWhole) {
        const auto it = std::lower_bound(FKeys.cbegin(), FKeys.cend(), key);
        return it != FKeys.cend() && *it == key ? int(it - FKeys.cbegin()) : -1;
    }
    if (key < 0 || FCols == 0) return -1;
    int col = 0, row = 0;
    SplitCellKey(key, col, row);
    if (col < FFirstCol || col >= FFirstCol + FCols || row < FFirstRow || row >= FFirstRow + FRows) return -1;
    // The inverse of KeyAt: row 2, column 2 with the bounds above gives (2 - 1) × 3 + (2 - 1) = 4.
    return (row - FFirstRow) * FCols + (col - FFirstCol);
}

int TSearchRange::UpperBound(int key) const
{
    if (!FWhole) return int(std::upper_bound(FKeys.cbegin(), FKeys.cend(), key) - FKeys.cbegin());
    const int n = Count();
    if (n == 0) return 0;
    if (key < KeyAt(0)) return 0;
    if (key >= KeyAt(n - 1)) return n;
    // Keys of the rows above the range's first row are below its first key,
    // and rows below its last are above its last key: the row is inside.
    int col = 0, row = 0;
    SplitCellKey(key, col, row);
    const int rowBase = (row - FFirstRow) * FCols;
    // A key left of the range's columns comes before its row's first cell; a key right of them
    // comes before the next row's first cell, at rowBase + FCols.
    if (col < FFirstCol) return rowBase;
    if (col >= FFirstCol + FCols) return rowBase + FCols;
    return rowBase + (col - FFirstCol) + 1;
}
