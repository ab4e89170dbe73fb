#pragma once
// Sizes and places of the in-place editors, worked out from numbers only:
// text widths come from an injected measurer, so the rules are testable
// without a screen.
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <functional>

using TTextMeasure = std::function<int(const QString&)>;

// The widest of items first.. (each measured with `suffix` appended), bounded
// below by `minimum`; `maximum` as soon as one item is wider. Without items
// (`items` null) the suffix alone is measured.
int MeasureWidestItem(const QStringList* items, const QString& suffix, const TTextMeasure& measure, int first,
                      int minimum, int maximum);

// The memo's height: line count + 3 lines, at least 8 lines, at most maxH.
int MemoHeight(int lineCount, int lineHeight, int maxHeight);

// Where an editor goes over a cell, in the table's client coordinates.
struct TEditorPlacement {
    QRect Cell;                 // the cell's rectangle (not enlarged)
    QSize Editor;               // the editor's size
    QSize TableClient;          // the table's client size
    int DefaultRowHeight = 0;   // of the table
    enum TShape { Plain, Memo, SubGrid, TrackGrid } Shape = Plain;
    int GridHeaderHeight = 0;   // sub-grids: height of the heading row
    int TrackNumberWidth = 0;   // per-track grid: width of its number column
};
QPoint PlaceEditor(const TEditorPlacement& in);

// A point kept inside the parent: right and bottom edges first, then left and top.
QPoint KeepInside(QPoint pos, QSize size, QSize parent);
