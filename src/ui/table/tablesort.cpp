// Sorting the tag table: a click on the sort mark of the sorted column mirrors
// the rows, a click on another column sorts them afresh by that column with
// album, disc, track and file name and the column sorted before as further keys.
#include "controls/vkstrgrid.h"
#include "model/table/sortkeys.h"
#include "model/taglist.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QGuiApplication>

namespace {
struct BusyCursor {
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
};
} // namespace

void TTagTable::StrGridMP3Sort(bool /*fromGrid*/, int ASortCol, bool isReverse)
{
    TVkStrGrid& g = *FGrid;
    TSearchSortState& state = FForm.SearchSort;
    const QString newKey = ASortCol >= 2 && ASortCol < g.ColCount() ? g.Cells(ASortCol, 0) : QString();
    const bool sameColumn = state.SortColId == newKey;
    int previous = -1;
    for (int c = 0; c < g.ColCount(); ++c)
        if (SameText(g.Cells(c, 0), state.SortColId)) {
            previous = c;
            break;
        }
    // The undo item restores the previous column in its previous direction.
    const bool previousDescending = sameColumn ? !isReverse : isReverse;
    if (PushSortUndo) PushSortUndo(previousDescending ? -previous : previous);
    state.SortColId = newKey;

    if (!sameColumn) {
        state.PrevSortCol = previous;
        ClearSelectionLists();
        SortRows(isReverse, state.PrevSortCol, ASortCol);
        return;
    }
    // The same column again: the rows are mirrored in place, with their cached
    // texts, heights and the extra selection rectangles.
    {
        TGridUpdateLock lock(g);
        const int rowCount = g.RowCount();
        for (int i = g.FixedRows(), j = rowCount - 1; i < j; ++i, --j) g.ExchangeRows(i, j, true);
        for (QRect& r : FForm.Selection.SelRects) {
            const int top = rowCount - r.bottom(), bottom = rowCount - r.top();
            r.setTop(top);
            r.setBottom(bottom);
        }
        const TGridRect sel = g.Selection();
        const int current = g.Row();
        if (sel.Top == sel.Bottom) g.SetRow(rowCount - current);
        else g.SetSelection({sel.Left, rowCount - sel.Bottom, sel.Right, rowCount - sel.Top});
        FRowIndexValid = false;
        invalidateRuns();
    }
    FForm.Selection.SelRows.clear();
    FForm.Selection.SelCols.clear();
    FForm.Selection.SelCells.clear();
}

void TTagTable::SortRows(bool reverse, int prevCol, int col)
{
    syncFrameTable();
    TVkStrGrid& g = *FGrid;
    if (col >= 0) g.SortCol = col;
    col = g.SortCol;
    TGridUpdateLock lock(g);
    BusyCursor busy;

    const auto columnOf = [this](int c) {
        TSortColumn s;
        if (c <= 1) s.StatusColumn = true;
        else s.Frame = GetColumnFrame(c);
        return s;
    };
    const int fixed = g.FixedRows(), rows = g.RowCount();
    QVector<const TTagList*> models(rows - fixed);
    QVector<TTreeNode*> nodes(rows - fixed);
    // Heights travel with their files (cue sheets of several tracks are taller).
    QHash<const TTreeNode*, int> heights;
    for (int r = fixed; r < rows; ++r) {
        TTreeNode* n = RowNode(r);
        nodes[r - fixed] = n;
        models[r - fixed] = n ? n->Data() : nullptr;
        if (n && g.RowHeights(r) != g.DefaultRowHeight()) heights.insert(n, g.RowHeights(r));
    }
    const TTreeNode* current = g.Row() >= 1 ? RowNode(g.Row()) : nullptr;
    const QVector<int> order = SortOrder(models, columnOf(col), columnOf(prevCol), *CurrentOptions());
    const int count = int(order.size());
    for (int k = 0; k < count; ++k) {
        const int r = fixed + k;
        TTreeNode* n = nodes[order[reverse ? count - 1 - k : k]];
        g.ClearRow(r);
        g.SetObjects(0, r, n);
        const int h = n && n->Data() ? heights.value(n, g.DefaultRowHeight()) : g.DefaultRowHeight();
        if (g.RowHeights(r) != h) g.SetRowHeights(r, h);
    }
    FRowIndexValid = false;
    invalidateRuns();
    if (current) {
        const int r = RowOfNode(current);
        if (r >= fixed) g.SetRow(r);
    }
}
