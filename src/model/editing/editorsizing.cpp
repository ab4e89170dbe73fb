/*
 * Works out the in-place editors' widths, memo heights and positions from plain numbers, with text
 * widths coming from the caller's measuring function. PlaceEditor positions an editor from the
 * cell, editor and table sizes, and KeepInside clamps any position into a parent size.
 */
#include "model/editing/editorsizing.h"

int MeasureWidestItem(const QStringList* items, const QString& suffix, const TTextMeasure& measure, int first,
                      int minimum, int maximum)
{
    if (!items) {
        const int w = measure(suffix);
        return w > maximum ? maximum : qMax(w, minimum);
    }
    int result = minimum;
    // A negative `first` starts at item 0; the loop stops at the first item wider than `maximum`,
    // so the items after it are never measured.
    for (qsizetype i = qMax(0, first); i < items->size(); ++i) {
        const int w = measure(items->at(i) + suffix);
        if (w > maximum) return maximum;
        result = qMax(result, w);
    }
    return result;
}

int MemoHeight(int lineCount, int lineHeight, int maxHeight)
{
    // Example: 2 lines give 5, raised to 8 lines; 10 lines give 13; the product is then capped at
    // maxHeight.
    const int lines = qMax(8, lineCount + 3);
    return qMin(lines * lineHeight, maxHeight);
}

QPoint PlaceEditor(const TEditorPlacement& in)
{
    // The cell grows by one pixel on each side; right and bottom are one past its last pixel (left
    // + width), unlike QRect::right.
    const QRect r = in.Cell.adjusted(-1, -1, 1, 1);
    const int left = r.left(), top = r.top(), right = r.left() + r.width(), bottom = r.top() + r.height();
    const bool grid = in.Shape == TEditorPlacement::SubGrid || in.Shape == TEditorPlacement::TrackGrid;
    const int w = in.Editor.width(), hFull = in.Editor.height();
    // A grid's height here leaves out its heading row and one pixel, because the grid is raised by
    // that much so that its first value row covers the cell.
    const int h = grid ? hFull - 1 - in.GridHeaderHeight : hFull;
    int x = left;
    if (w > in.TableClient.width() - left) x = right - w;
    int y;
    // The editor opens upward only when it would pass the table's bottom and its height differs
    // from the enlarged cell's, since otherwise the upward position equals the normal one.
    if (top + h > in.TableClient.height() && bottom - hFull != top) {
        y = bottom - hFull;   // upward from the cell
    } else if (grid) {
        y = top - 1 - in.GridHeaderHeight;
    } else if (in.Shape == TEditorPlacement::Memo) {
        y = top - 1;
    } else if (hFull >= 2 * in.DefaultRowHeight) {
        y = top;
    } else if (hFull > in.Cell.height()) {
        y = (top + bottom - hFull) / 2;
    } else {
        y = top;
    }
    // The track number column is put left of the cell only when the editor was not moved to end at
    // the cell's right edge.
    if (in.Shape == TEditorPlacement::TrackGrid && x == left) x = left - 1 - in.TrackNumberWidth;
    return {x, y};
}

QPoint KeepInside(QPoint pos, QSize size, QSize parent)
{
    int x = pos.x(), y = pos.y();
    // Right and bottom are clamped first, so an editor larger than its parent ends at 0 and shows
    // its left and top edges.
    if (x + size.width() > parent.width()) x = parent.width() - size.width();
    if (x < 0) x = 0;
    if (y + size.height() > parent.height()) y = parent.height() - size.height();
    if (y < 0) y = 0;
    return {x, y};
}
