#pragma once
// The cells of a string grid as a value, and the grid-row layout of a settings
// section: "Count" (rows, header included), "Current" (the current row) and one
// key per row holding the comma text of its cells, a line break inside a cell
// written as the two characters "\n".
#include <QList>
#include <QString>
#include <QStringList>

class TMemIniFile;

// The items of a comma text (the string list's CommaText rules), and back.
QStringList CommaTextToList(const QString& text);
QString ListToCommaText(const QStringList& items);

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

// Reads the rows of `section` into the grid, from `firstRow` on. Without a
// "Count" key the rows are counted: from key "1" when it exists, else from "0",
// up to the first missing key. Each row's fields go into its cells, with "\n"
// turned into CR LF; the cell right after the last field is emptied, cells
// further right keep their text. Afterwards the grid's fixed rows become
// `firstRow` when the grid has more rows than that.
void LoadGridRowsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, int firstRow);
// Writes "Count", "Current" and the rows from `firstRow` on; CR LF in a cell is
// written as "\n". Keys of rows beyond the new count stay in the section.
void SaveGridRowsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, int firstRow);

// Column widths as the comma text of decimal pixel widths, from column 0. A
// missing key keeps the widths; an item that is not an integer gives 0.
void LoadColWidthsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, const QString& key);
void SaveColWidthsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, const QString& key);

// A line list: "Count" and keys "0" .. Count-1. Without "Count" the keys are
// read up to the first missing or empty one. A value enclosed in one pair of
// double quotes (one comma-text field) loses those quotes.
void LoadStringsFromIni(const TMemIniFile& ini, QStringList& list, const QString& section);
// Writes "Count" and the items; with `quote`, each item in double quotes with
// inner quotes doubled. Without it only an item that is itself one quoted field
// is written so, as loading would strip its quotes. The section is not erased first.
void SaveStringsToIni(TMemIniFile& ini, const QStringList& list, const QString& section, bool quote = false);
