#pragma once
// The search range of find and replace: the cells of the tag table that a find
// or replace visits, as cell keys (row * 1000 + column) in ascending order, so
// rows from the top and, within a row, columns from the left.
//
// A range is either a copy of the table's selected cells or every data cell of
// the table. The second is kept as its bounds rather than as a list: a table
// of 100,000 rows and 30 columns would otherwise hold three million keys, and
// the painting asks for every visible cell whether it lies in the range.
#include <QList>

class TSearchRange {
public:
    // The cells of `keys` (cell keys; sorted here when they are not ascending).
    void Assign(QList<int> keys);
    // Every cell of columns [fixedCols, colCount) in rows [fixedRows, rowCount).
    void FillAll(int fixedCols, int colCount, int fixedRows, int rowCount);
    void Clear();

    bool IsEmpty() const { return Count() == 0; }
    int Count() const;
    // The key at an index, 0 <= index < Count().
    int KeyAt(int index) const;
    // The index of a key, -1 when the range does not hold it.
    int IndexOf(int key) const;
    bool Contains(int key) const { return IndexOf(key) >= 0; }
    // The index of the first key greater than `key` (Count() when there is none).
    int UpperBound(int key) const;
    // Whether the range is the whole table (FillAll).
    bool IsWholeTable() const { return FWhole; }

private:
    QList<int> FKeys;
    bool FWhole = false;
    int FFirstCol = 0, FCols = 0, FFirstRow = 0, FRows = 0;
};
