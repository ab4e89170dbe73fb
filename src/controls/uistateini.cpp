/*
 * Saves and restores window state in ini files. This covers grid rows under a section named after
 * the grid unless one is given, and column widths and header section sizes as comma text under a
 * key built from the name. The FromIni and ToIni functions work on an open TMemIniFile. The File
 * variants open the ini at UiStateFilePath in UTF-8 and, when saving, write it back with
 * UpdateFile. Loading widths falls back to the current ones, so a missing key leaves them as they
 * were.
 */
#include "controls/uistateini.h"

#include "common/settingslocation.h"
#include "controls/gridutils.h"
#include "platform/strutils.h"
#include "settings/sectionrows.h"

#include <QHeaderView>

namespace {

QString GridSection(const TGridModel& grid, const QString& section)
{
    return section.isEmpty() ? grid.Name : section;
}

QString WidthsCommaText(const TGridModel& grid, int start)
{
    QStringList w;
    // One number per column from start to the last column; with 5 columns and start 1, that is
    // four widths.
    for (int c = start; c < grid.ColCount(); ++c) w << QString::number(grid.ColWidths(c));
    return ListToCommaText(w);
}

} // namespace

TStringList& LoadStringsFromIni(const TMemIniFile& ini, TStringList& list, const QString& section)
{
    QStringList items;
    // Reads through the QStringList overload, then copies; the list is cleared even when the
    // section yields nothing.
    LoadStringsFromIni(ini, items, section);
    list.Clear();
    for (const QString& item : items) list.Add(item);
    return list;
}

void SaveStringsToIni(TMemIniFile& ini, const TStringList* list, const QString& section, bool quote)
{
    if (list) SaveStringsToIni(ini, list->ToQStringList(), section, quote);
}

void ClearAndSaveStringsToIni(TMemIniFile& ini, const TStringList* list, const QString& section, bool quote)
{
    // Keys 0, 1, 2 and so on are removed until the first missing number, so a gap stops the
    // clearing; then the new list is written.
    for (int i = 0; ini.ValueExists(section, QString::number(i)); ++i) ini.DeleteKey(section, QString::number(i));
    SaveStringsToIni(ini, list, section, quote);
}

void LoadGridRowsFromIni(const TMemIniFile& ini, TGridModel& grid, QString section, int firstRow,
                         bool selectCurrent, bool adjustColumns)
{
    section = GridSection(grid, section);
    const TStoredGridRows stored(ini, section);
    // Column adjusting never goes below one column past the fixed ones.
    int widest = grid.FixedCols() + 1;
    int count = stored.Count();
    const int F = grid.FixedRows();
    // The grid always gets at least one row past the fixed rows; with 1 fixed row and 0 or 1
    // stored rows, count becomes 2.
    if (count <= F) count = F + 1;
    grid.SetRowCount(count);
    // The first row after the fixed rows is emptied first, so nothing old stays there when the
    // loop below starts past it.
    if (F >= 0 && F < grid.RowCount()) grid.ClearRow(F);
    for (int r = firstRow; r < grid.RowCount(); ++r) {
        QStringList fields = stored.Row(r);
        // The grid widens at once to fit a longer row; widest tracks the longest row, so the
        // column count can be cut back after the loop.
        if (adjustColumns) {
            if (fields.size() > grid.ColCount()) grid.SetColCount(int(fields.size()));
            widest = std::max(widest, int(fields.size()));
        }
        // The extra empty field blanks the cell just past the stored ones; a row of 2 fields also
        // clears column 2.
        fields << QString();
        for (int c = 0; c < fields.size(); ++c) grid.SetCells(c, r, fields[c]);
    }
    // With 1 fixed column and rows of at most 3 fields, widest is max(2, 3) = 3, so a 6-column
    // grid shrinks to 3 columns.
    if (adjustColumns && grid.ColCount() != widest) grid.SetColCount(widest);
    if (grid.RowCount() > firstRow) {
        // firstRow becomes the fixed-row count once there are rows beyond it; the stored current
        // row is selected, with firstRow passed as the fallback.
        grid.SetFixedRows(firstRow);
        if (selectCurrent) SelectGridRow(grid, stored.Current(firstRow));
    }
}

void SaveGridRowsToIni(TMemIniFile& ini, TGridModel& grid, QString section, int firstRow, int columns, bool trim)
{
    section = GridSection(grid, section);
    if (trim) TrimGridCells(grid);
    // A negative column count means every column.
    if (columns < 0) columns = grid.ColCount();
    // The head is written before the rows, with the total row count and the current row.
    WriteGridRowsHead(ini, section, grid.RowCount(), grid.Row());
    // Rows before firstRow are not written, though the head counts all rows; a negative firstRow
    // starts at 0.
    for (int r = std::max(0, firstRow); r < grid.RowCount(); ++r) {
        QStringList cells = grid.Rows(r).ToQStringList();
        while (cells.size() > columns) cells.removeLast();
        WriteGridRow(ini, section, r, cells);
    }
}

void LoadColWidthsFromIni(const TMemIniFile& ini, TGridModel& grid, QString section, QString key, bool fromStart)
{
    section = GridSection(grid, section);
    // The default key is the grid's name followed by ColWidths; a grid named G uses GColWidths.
    if (key.isEmpty()) key = grid.Name + "ColWidths";
    const int start = fromStart ? 0 : grid.FixedCols();
    // The current widths are the default, so a missing key changes nothing. Widths beyond the
    // column count are ignored, and a field that is not a number becomes 0.
    const QStringList fields = CommaTextToList(ini.ReadString(section, key, WidthsCommaText(grid, start)));
    for (int i = 0; i < fields.size() && start + i < grid.ColCount(); ++i)
        grid.SetColWidths(start + i, StrToIntDef(fields[i], 0));
}

QString SaveColWidthsToIni(TMemIniFile& ini, const TGridModel& grid, QString section, QString key, bool fromStart)
{
    section = GridSection(grid, section);
    if (key.isEmpty()) key = grid.Name + "ColWidths";
    // Same range as loading: fixed columns are left out unless fromStart is set.
    const QString text = WidthsCommaText(grid, fromStart ? 0 : grid.FixedCols());
    ini.WriteString(section, key, text);
    return text;
}

QString UiStateFilePath()
{
    return GetSettingsIniPath(false, QStringLiteral("VELKOR/"), false);
}

void LoadGridRowsFromFile(TGridModel& grid, const QString& section, int firstRow, bool selectCurrent,
                          bool adjustColumns)
{
    // Only read here; this file is never written back.
    const TMemIniFile ini(UiStateFilePath(), TTextEncoding::UTF8);
    LoadGridRowsFromIni(ini, grid, section, firstRow, selectCurrent, adjustColumns);
}

void SaveGridRowsToFile(TGridModel& grid, const QString& section, int firstRow, int columns, bool trim)
{
    // Written before the object goes: a save that stored nothing would be a
    // failure reported as success.
    TMemIniFile ini(UiStateFilePath(), TTextEncoding::UTF8);
    SaveGridRowsToIni(ini, grid, section, firstRow, columns, trim);
    ini.UpdateFile();
}

void LoadColWidthsFromFile(TGridModel& grid, const QString& section, const QString& key, bool fromStart)
{
    const TMemIniFile ini(UiStateFilePath(), TTextEncoding::UTF8);
    LoadColWidthsFromIni(ini, grid, section, key, fromStart);
}

QString SaveColWidthsToFile(const TGridModel& grid, const QString& section, const QString& key, bool fromStart)
{
    TMemIniFile ini(UiStateFilePath(), TTextEncoding::UTF8);
    const QString text = SaveColWidthsToIni(ini, grid, section, key, fromStart);
    // Written back before returning, so the caller gets the text only after it has been written
    // out.
    ini.UpdateFile();
    return text;
}

void LoadHeaderWidthsFromIni(const TMemIniFile& ini, QHeaderView& header, QString section, QString key)
{
    if (section.isEmpty()) section = header.objectName();
    if (key.isEmpty()) key = header.objectName() + "Widths";
    QStringList current;
    for (int i = 0; i < header.count(); ++i) current << QString::number(header.sectionSize(i));
    // Unlike column widths, a field that is not a number leaves that section's size as it is.
    const QStringList fields = CommaTextToList(ini.ReadString(section, key, ListToCommaText(current)));
    for (int i = 0; i < fields.size() && i < header.count(); ++i) {
        int w;
        if (TryStrToInt(fields[i], w)) header.resizeSection(i, w);
    }
}

void SaveHeaderWidthsToIni(TMemIniFile& ini, const QHeaderView& header, QString section, QString key)
{
    if (section.isEmpty()) section = header.objectName();
    if (key.isEmpty()) key = header.objectName() + "Widths";
    QStringList w;
    for (int i = 0; i < header.count(); ++i) w << QString::number(header.sectionSize(i));
    ini.WriteString(section, key, ListToCommaText(w));
}

void SelectGridRow(TGridModel& grid, int row)
{
    const int F = grid.FixedRows();
    // Fixed rows, rows past the end and a disabled grid are refused, and nothing changes.
    if (row < F || row >= grid.RowCount() || !grid.IsEnabled()) return;
    try {
        grid.SetRow(row);
        const int V = grid.VisibleRowCount();
        // With 1 fixed row and 10 visible rows, row 8 keeps the top at row 1; row 30 gives a top
        // of max(1, 30 - 1 - 5) = 24, so the row sits near the middle.
        if (F + V > row) grid.SetTopRow(F);
        else grid.SetTopRow(std::max(F, std::max(0, row - F - V / 2)));
    } catch (...) {
        // The grid stays as it was left.
    }
}

void TrimGridCells(TGridModel& grid)
{
    // Only data cells are trimmed; fixed rows and columns keep their text as it is.
    for (int c = grid.FixedCols(); c < grid.ColCount(); ++c)
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r) grid.SetCells(c, r, Trim(grid.Cells(c, r)));
}

void TrimStrings(TStringList& list)
{
    for (int i = 0; i < list.Count(); ++i) list.SetStrings(i, Trim(list[i]));
}

void SetGridFont(TGridModel& grid, int extraHeight, const QFont* font)
{
    SetGridDefaultRowHeight(grid, extraHeight, font);
}
