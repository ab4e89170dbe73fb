/*
 * Works on a TGridModel from outside: sizes rows to a font, toggles editing options, moves cell
 * text to and from TAB-separated lines and the clipboard, and reorders data rows. Copying runs
 * GridCellsToLines and joins the lines onto the clipboard; pasting normalizes the clipboard text,
 * loads it into a TStringList and hands it to LinesToGridCells. SortGridRows collects sort keys
 * per row, sorts the entries, then writes the rows back in the new order together with their
 * heights and the current row.
 */
#include "controls/gridutils.h"

#include "common/delimitedtext.h"
#include "common/sortkeys.h"
#include "platform/strutils.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <algorithm>

int TextLineHeight(const QFont& font)
{
    const QFontMetrics fm(font);
    return std::max(fm.height(), fm.boundingRect(QStringLiteral("あ漢アｶ")).height());
}

void SetGridDefaultRowHeight(TGridModel& grid, int space, const QFont* font)
{
    if (font) grid.Font = *font;
    grid.Canvas.Font = grid.Font;
    // The row height is the line height plus space plus one, e.g. a 16-pixel line with space 4
    // gives 21.
    grid.SetDefaultRowHeight(TextLineHeight(grid.Canvas.Font) + space + 1);
}

void SetGridEditing(TGridModel& grid, bool editing, bool alsoAlwaysShowEditor)
{
    TGridOptions o = grid.Options();
    // The always-show bit is only touched when alsoAlwaysShowEditor is set; otherwise it keeps its
    // state whether editing is turned on or off.
    const TGridOptions bits = goEditing | (alsoAlwaysShowEditor ? goAlwaysShowEditor : 0u);
    o = editing ? (o | bits) : (o & ~bits);
    grid.SetOptions(o);
    // Moving the current cell away and back makes the editor follow the new options.
    const int row = grid.Row(), col = grid.Col();
    // When the current row or column is the last one, the temporary move wraps to the first
    // non-fixed one, so the index stays inside the grid.
    grid.SetRow(row == grid.RowCount() - 1 ? grid.FixedRows() : row + 1);
    grid.SetCol(col == grid.ColCount() - 1 ? grid.FixedCols() : col + 1);
    grid.SetRow(row);
    grid.SetCol(col);
    grid.SetCells(col, row, grid.Cells(col, row));
}

void GridCellsToLines(const TGridModel& grid, TStringList& lines, bool withFixedRows, bool withFixedCols,
                      bool transposed, bool selectionOnly)
{
    lines.Clear();
    int top = withFixedRows ? 0 : grid.FixedRows();
    int left = withFixedCols ? 0 : grid.FixedCols();
    int bottom = grid.RowCount() - 1;
    int right = grid.ColCount() - 1;
    // With selectionOnly the selection replaces the whole range, fixed flags included, so fixed
    // cells are copied only when they are selected.
    if (selectionOnly) {
        const TGridRect s = grid.Selection();
        top = s.Top;
        left = s.Left;
        bottom = s.Bottom;
        right = s.Right;
    }
    auto cell = [&](int c, int r) { return QuoteIfNeeded(Trim(grid.Cells(c, r)), QChar('\t'), QChar('"')); };
    if (!transposed) {
        for (int r = top; r <= bottom; ++r) {
            QStringList fields;
            for (int c = left; c <= right; ++c) fields << cell(c, r);
            lines.Add(fields.join(QLatin1Char('\t')));
        }
    } else {
        for (int c = left; c <= right; ++c) {
            QStringList fields;
            for (int r = top; r <= bottom; ++r) fields << cell(c, r);
            lines.Add(fields.join(QLatin1Char('\t')));
        }
    }
}

void CopyGridToClipboard(const TGridModel& grid, bool withFixedRows, bool withFixedCols, bool transposed,
                         bool selectionOnly)
{
    TStringList lines;
    GridCellsToLines(grid, lines, withFixedRows, withFixedCols, transposed, selectionOnly);
    QString text;
    // Every line, the last included, ends with CR LF.
    for (int i = 0; i < lines.Count(); ++i) text += lines[i] + QLatin1String("\r\n");
    QGuiApplication::clipboard()->setText(text);
}

void LinesToGridCells(TGridModel& grid, const TStringList& lines, bool withFixedRows, bool withFixedCols,
                      const QString& delimiter, bool setRowCount, bool setColCount, bool transposed,
                      bool fromCurrentCell, bool sizeUpOnly)
{
    // fromCurrentCell overrides both fixed flags: writing starts at the current cell even when it
    // lies in a fixed row or column.
    const int startRow = fromCurrentCell ? grid.Row() : withFixedRows ? 0 : grid.FixedRows();
    const int startCol = fromCurrentCell ? grid.Col() : withFixedCols ? 0 : grid.FixedCols();
    const int n = lines.Count();
    auto fieldsOf = [&](int i) {
        TStringList f;
        SplitDelimitedText(lines[i], f, delimiter, QChar(0));
        return f.ToQStringList();
    };
    if (!transposed) {
        // Rows are set to exactly the lines' extent, e.g. start row 1 and 5 lines give 6 rows;
        // with sizeUpOnly this happens only when it grows the grid.
        if (setRowCount && (!sizeUpOnly || startRow + n > grid.RowCount())) grid.SetRowCount(startRow + n);
        // keep tracks the end column of the widest line; without sizeUpOnly it starts one past the
        // start column so the final count can shrink to the data, with sizeUpOnly at the current
        // count so it never shrinks.
        int keep = (setColCount && !sizeUpOnly) ? startCol + 1 : grid.ColCount();
        // When the row count is not set, lines beyond the last row are dropped.
        for (int r = startRow; r < grid.RowCount() && r - startRow < n; ++r) {
            const QStringList fields = fieldsOf(r - startRow);
            const int need = startCol + int(fields.size());
            if (setColCount) {
                // Columns grow as soon as a wider line is met, so all of its fields fit before
                // they are written.
                if (grid.ColCount() < need) grid.SetColCount(need);
                keep = std::max(keep, need);
            }
            for (int i = 0; i < fields.size() && startCol + i < grid.ColCount(); ++i)
                grid.SetCells(startCol + i, r, fields[i]);
        }
        // E.g. start column 0 and lines of 2 and 4 fields on a 6-column grid end with 4 columns,
        // unless sizeUpOnly keeps 6.
        if (setColCount && grid.ColCount() != keep) grid.SetColCount(keep);
        return;
    }
    if (setColCount && (!sizeUpOnly || startCol + n > grid.ColCount())) grid.SetColCount(startCol + n);
    // Transposed, rows are first cut to one past the start row and then grown line by line to the
    // longest line.
    if (setRowCount && !sizeUpOnly) grid.SetRowCount(startRow + 1);
    for (int c = startCol; c < grid.ColCount() && c - startCol < n; ++c) {
        const QStringList fields = fieldsOf(c - startCol);
        if (setRowCount && startRow + int(fields.size()) > grid.RowCount())
            grid.SetRowCount(startRow + int(fields.size()));
        for (int i = 0; i < fields.size() && startRow + i < grid.RowCount(); ++i)
            grid.SetCells(c, startRow + i, fields[i]);
    }
}

void PasteClipboardToGrid(TGridModel& grid, bool withFixedRows, bool withFixedCols, const QString& delimiter,
                          bool setRowCount, bool setColCount, bool transposed, bool fromCurrentCell, bool sizeUpOnly)
{
    const QString text = NormalizeLineBreaks(QGuiApplication::clipboard()->text(), true, QStringLiteral("\\n"));
    TStringList lines;
    lines.SetText(text);
    LinesToGridCells(grid, lines, withFixedRows, withFixedCols, delimiter, setRowCount, setColCount, transposed,
                     fromCurrentCell, sizeUpOnly);
}

void SortGridRows(TGridModel& grid, int keyCol1, bool descending, bool ignoreCase, bool wholeRows, int keyCol2,
                  int keyCol3, int keyCol4, bool numbersFromObjects)
{
    const int first = grid.FixedRows();
    const int n = grid.RowCount() - first;
    // A grid with no data rows is left untouched.
    if (n <= 0) return;
    const int keys[4] = {keyCol1, keyCol2, keyCol3, keyCol4};
    std::vector<GridSortEntry> entries(n);
    for (int j = 0; j < n; ++j) {
        entries[j].Row = first + j;
        for (int k = 0; k < 4; ++k) {
            GetGridCellSortKey(k, entries[j], grid, keys[k], first + j, numbersFromObjects);
            // Only the key texts are lowercased, not the cells, so the comparison ignores case
            // while the rows keep their text.
            if (ignoreCase) entries[j].Texts[k] = AnsiLowerCase(entries[j].Texts[k]);
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const GridSortEntry& a, const GridSortEntry& b) { return CompareGridSortEntries(a, b) < 0; });
    std::vector<int> heights(n);
    // Heights are saved first because SetRowHeights below overwrites rows that are still to be
    // read as sources.
    for (int j = 0; j < n; ++j) heights[j] = grid.RowHeights(first + j);
    std::vector<TStringList> copies(n);
    int newCurrent = -1;
    for (int j = 0; j < n; ++j) {
        // Descending order reads the sorted entries from the end, so the comparator itself only
        // ever sorts ascending.
        const GridSortEntry& src = entries[descending ? n - 1 - j : j];
        // All rows are copied before any is written back; writing in place would overwrite rows
        // still needed as sources.
        copies[j] = grid.Rows(src.Row);
        if (grid.RowHeights(first + j) != heights[src.Row - first]) grid.SetRowHeights(first + j, heights[src.Row - first]);
        // newCurrent records where the current row's data lands, so the current row follows that
        // data.
        if (src.Row == grid.Row()) newCurrent = j;
    }
    for (int j = 0; j < n; ++j) {
        const int r = first + j;
        if (wholeRows) {
            grid.SetRows(r, copies[j]);
            continue;
        }
        // The fixed columns (row headers, numbers) stay in place while the data moves.
        TStringList fixedCells;
        for (int c = 0; c < grid.FixedCols(); ++c) fixedCells.AddObject(grid.Cells(c, r), grid.Objects(c, r));
        grid.SetRows(r, copies[j]);
        for (int c = 0; c < grid.FixedCols(); ++c) {
            grid.SetCells(c, r, fixedCells[c]);
            grid.SetObjects(c, r, fixedCells.Objects(c));
        }
    }
    // When the current row is a fixed row, no entry matches and the current row is left where it
    // was.
    if (newCurrent >= 0) grid.SetRow(first + newCurrent);
}
