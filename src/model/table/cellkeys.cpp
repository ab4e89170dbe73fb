/*
 * Turns a selection made of possibly overlapping, possibly reversed rectangles into ascending
 * lists of rows, columns or cell keys, and answers whether a row, column or cell is selected. Each
 * rectangle is reduced to inclusive row and column spans. The list builders mark those spans into
 * a flag array over the requested range and read it back in order, which drops duplicates.
 */
#include "model/table/cellkeys.h"

#include <algorithm>
#include <vector>

namespace {
struct Span {
    int lo, hi;
};

// Edges given in either order become an inclusive low-to-high span.
Span rowSpan(const QRect& r) { return {std::min(r.top(), r.bottom()), std::max(r.top(), r.bottom())}; }
Span colSpan(const QRect& r) { return {std::min(r.left(), r.right()), std::max(r.left(), r.right())}; }

// Indexes covered by the spans within [first, last], ascending, each once.
QList<int> covered(const std::vector<Span>& spans, int first, int last)
{
    QList<int> out;
    if (last < first) return out;
    // Spans {2,5} and {4,8} within [3,6] mark 3 to 6 once each, giving 3, 4, 5, 6; an empty range
    // returns an empty list.
    std::vector<char> mark(size_t(last - first + 1), 0);
    for (const Span& s : spans)
        for (int i = std::max(s.lo, first); i <= std::min(s.hi, last); ++i) mark[size_t(i - first)] = 1;
    for (size_t i = 0; i < mark.size(); ++i)
        if (mark[i]) out.append(first + int(i));
    return out;
}
} // namespace

QList<int> RowsOfRects(const QList<QRect>& rects, int first, int last)
{
    std::vector<Span> spans;
    for (const QRect& r : rects) spans.push_back(rowSpan(r));
    return covered(spans, first, last);
}

QList<int> ColsOfRects(const QList<QRect>& rects, int first, int last)
{
    std::vector<Span> spans;
    for (const QRect& r : rects) spans.push_back(colSpan(r));
    return covered(spans, first, last);
}

QList<int> CellsOfRects(const QList<QRect>& rects, int firstCol, int lastCol, int firstRow, int lastRow)
{
    QList<int> out;
    if (lastCol < firstCol || lastRow < firstRow) return out;
    // Rectangles by their first row; a row takes the columns of the rectangles
    // that cover it, so each cell is visited once per covering rectangle.
    std::vector<std::pair<Span, Span>> spans;   // rows, columns
    for (const QRect& r : rects) spans.push_back({rowSpan(r), colSpan(r)});
    // With the rectangles sorted by first row, the scan can stop at the first rectangle that
    // starts below the current row.
    std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.first.lo < b.first.lo; });
    const QList<int> rows = RowsOfRects(rects, firstRow, lastRow);
    std::vector<char> mark(size_t(lastCol - firstCol + 1), 0);
    for (int row : rows) {
        // The column flags are reset for every row, so overlapping rectangles mark a cell only
        // once.
        std::fill(mark.begin(), mark.end(), 0);
        for (const auto& [rs, cs] : spans) {
            if (rs.lo > row) break;
            if (rs.hi < row) continue;
            for (int c = std::max(cs.lo, firstCol); c <= std::min(cs.hi, lastCol); ++c) mark[size_t(c - firstCol)] = 1;
        }
        // Rows are taken in ascending order and columns ascending within each row, which is
        // ascending key order while columns stay below 1000.
        for (size_t i = 0; i < mark.size(); ++i)
            if (mark[i]) out.append(MakeCellKey(firstCol + int(i), row));
    }
    return out;
}

bool RowInRects(const QList<QRect>& rects, int row)
{
    // A plain scan over all rectangles, with no range limit.
    for (const QRect& r : rects) {
        const Span s = rowSpan(r);
        if (s.lo <= row && row <= s.hi) return true;
    }
    return false;
}

bool ColInRects(const QList<QRect>& rects, int col)
{
    for (const QRect& r : rects) {
        const Span s = colSpan(r);
        if (s.lo <= col && col <= s.hi) return true;
    }
    return false;
}

bool CellInRects(const QList<QRect>& rects, int col, int row)
{
    for (const QRect& r : rects) {
        const Span rs = rowSpan(r), cs = colSpan(r);
        if (rs.lo <= row && row <= rs.hi && cs.lo <= col && col <= cs.hi) return true;
    }
    return false;
}
