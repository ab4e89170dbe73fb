/*
 * Keeps a grid's cells as rows of strings and moves them to and from a settings section: rows
 * through TStoredGridRows, WriteGridRowsHead and WriteGridRow, and column widths as one comma-text
 * key. Row count changes go through SetRowCount, which pads new rows to ColCount cells, and
 * SetCell pads short rows before writing.
 */
#include "settings/optiongrid.h"

#include "platform/memini.h"
#include "platform/strutils.h"

void TOptionGrid::SetRowCount(int count)
{
    // Keeps at least one row below the fixed rows: with FixedRows 1, a count of 0 or 1 becomes 2.
    if (count <= FixedRows) count = FixedRows + 1;
    while (Rows.size() > count) Rows.removeLast();
    while (Rows.size() < count) {
        QStringList row;
        for (int c = 0; c < ColCount; ++c) row.append(QString());
        Rows.append(row);
    }
}

QString TOptionGrid::Cell(int col, int row) const
{
    if (row < 0 || row >= Rows.size() || col < 0 || col >= Rows[row].size()) return QString();
    return Rows[row][col];
}

void TOptionGrid::SetCell(int col, int row, const QString& text)
{
    // Writes out of range are dropped; a row shorter than ColCount is padded first so the index
    // exists.
    if (row < 0 || row >= Rows.size() || col < 0 || col >= ColCount) return;
    while (Rows[row].size() < ColCount) Rows[row].append(QString());
    Rows[row][col] = text;
}

void LoadGridRowsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, int firstRow)
{
    const TStoredGridRows stored(ini, section);
    grid.SetRowCount(stored.Count());
    const int fixed = grid.FixedRows;
    // With FixedRows 1 this empties row 1, the first editable row, before the loop refills rows
    // from firstRow on.
    if (fixed >= 0 && fixed < grid.RowCount())
        for (int c = 0; c < grid.ColCount; ++c) grid.SetCell(c, fixed, QString());
    for (int r = firstRow; r < grid.RowCount(); ++r) {
        QStringList fields = stored.Row(r);
        // The extra empty field clears the cell just after the last stored one; SetCell drops it
        // when the row already fills every column.
        fields.append(QString());
        for (int c = 0; c < fields.size(); ++c) grid.SetCell(c, r, fields[c]);
    }
    if (grid.RowCount() > firstRow) grid.FixedRows = firstRow;
}

void SaveGridRowsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, int firstRow)
{
    WriteGridRowsHead(ini, section, grid.RowCount(), grid.CurrentRow);
    for (int r = firstRow; r < grid.RowCount(); ++r) WriteGridRow(ini, section, r, grid.Rows[r]);
}

void LoadColWidthsFromIni(const TMemIniFile& ini, TOptionGrid& grid, const QString& section, const QString& key)
{
    QStringList current;
    for (int w : grid.ColWidths) current.append(QString::number(w));
    // The current widths serve as the default, so a missing key leaves them unchanged.
    const QStringList fields = CommaTextToList(ini.ReadString(section, key, ListToCommaText(current)));
    for (int i = 0; i < fields.size() && i < grid.ColWidths.size(); ++i)
        grid.ColWidths[i] = StrToIntDef(fields[i], 0);
}

void SaveColWidthsToIni(TMemIniFile& ini, const TOptionGrid& grid, const QString& section, const QString& key)
{
    QStringList widths;
    for (int w : grid.ColWidths) widths.append(QString::number(w));
    ini.WriteString(section, key, ListToCommaText(widths));
}
