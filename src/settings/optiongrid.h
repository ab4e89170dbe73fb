#pragma once
// The cells of a string grid as a value, kept in a settings section in the
// grid-row layout of settings/sectionrows.h.
#include "settings/sectionrows.h"

#include <QList>
#include <QString>
#include <QStringList>

class TMemIniFile;

struct TOptionGrid {
    int ColCount = 2;
    int FixedRows = 1;
    int CurrentRow = 1;
    QList<QStringList> Rows;   // every row holds ColCount cells
    // Column widths in pixels (kept only for grids whose widths are stored).
    QList<int> ColWidths;

    int RowCount() const { return int(Rows.size()); }
    // A count at or below the fixed rows becomes FixedRows + 1; new rows are empty.
    void SetRowCount(int count);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);

    bool operator==(const TOptionGrid&) const = default;
};

// Reads the rows of `section` into the grid, from `firstRow` on (the row count
// as TStoredGridRows gives it). Each row's fields go into its cells; the cell
// right after the last field is emptied, cells further right keep their text.
// Afterwards the grid's fixed rows become `firstRow` when the grid has more
// rows than that.
void LoadGridRowsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, int firstRow);
// Writes "Count", "Current" and the rows from `firstRow` on. Keys of rows
// beyond the new count stay in the section.
void SaveGridRowsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, int firstRow);

// Column widths as the comma text of decimal pixel widths, from column 0. A
// missing key keeps the widths; an item that is not an integer gives 0.
void LoadColWidthsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, const QString& key);
void SaveColWidthsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, const QString& key);
