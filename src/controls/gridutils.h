#pragma once
// Routines for any string grid: a default row height from a font, switching
// in-place editing, copying cells as TAB-separated text (each cell trimmed and
// quoted where needed), pasting such text into cells, and a stable sort of the
// data rows by up to four key columns.
#include "controls/gridmodel.h"
#include "platform/stringlist.h"

// The height a line of text takes in `font`. Japanese texts are drawn from a
// fallback font when `font` has no such characters, and its glyphs may reach
// beyond `font`'s own height: rows as high as `font` alone would cut them.
int TextLineHeight(const QFont& font);
void SetGridDefaultRowHeight(TGridModel& grid, int space, const QFont* font);
void SetGridEditing(TGridModel& grid, bool editing, bool alsoAlwaysShowEditor);
void GridCellsToLines(const TGridModel& grid, TStringList& lines, bool withFixedRows, bool withFixedCols,
                      bool transposed, bool selectionOnly);
void CopyGridToClipboard(const TGridModel& grid, bool withFixedRows, bool withFixedCols, bool transposed,
                         bool selectionOnly);
// Transposed, the column count follows the number of lines (setColCount) and
// the row count the longest line (setRowCount); with sizeUpOnly both only grow.
void LinesToGridCells(TGridModel& grid, const TStringList& lines, bool withFixedRows, bool withFixedCols,
                      const QString& delimiter, bool setRowCount, bool setColCount, bool transposed,
                      bool fromCurrentCell, bool sizeUpOnly);
void PasteClipboardToGrid(TGridModel& grid, bool withFixedRows, bool withFixedCols, const QString& delimiter,
                          bool setRowCount, bool setColCount, bool transposed, bool fromCurrentCell, bool sizeUpOnly);
void SortGridRows(TGridModel& grid, int keyCol1, bool descending, bool ignoreCase, bool wholeRows, int keyCol2,
                  int keyCol3, int keyCol4, bool numbersFromObjects);
