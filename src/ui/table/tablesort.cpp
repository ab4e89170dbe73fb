// Sorting the tag table: a click on the sort mark of the sorted column mirrors
// the rows, a click on another column sorts them afresh by that column with
// album, disc, track and file name and the column sorted before as further keys.
#include "controls/vkstrgrid.h"
#include "model/blockwork.h"
#include "model/table/sortkeys.h"
#include "model/taglist.h"
#include "platform/strutils.h"
#include "settings/optionstore.h"
#include "ui/main/formmain.h"
#include "ui/table/tagtable.h"

#include <QGuiApplication>
#include <QScopedValueRollback>
#include <vector>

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
        const int rowCount = g.RowCount(), fixed = g.FixedRows();
        std::vector<int> from(static_cast<size_t>(rowCount - fixed));
        for (size_t k = 0; k < from.size(); ++k) from[k] = int(from.size() - 1 - k);
        g.PermuteRows(fixed, from);
        for (QRect& r : FForm.Selection.SelRects) {
            const int top = rowCount - r.bottom(), bottom = rowCount - r.top();
            r.setTop(top);
            r.setBottom(bottom);
        }
        const TGridRect sel = g.Selection();
        const int current = g.Row();
        const QScopedValueRollback keepRanges(FKeepRangesOnMove, true);
        if (sel.Top == sel.Bottom) g.SetRow(rowCount - current);
        else g.SetSelection({sel.Left, rowCount - sel.Bottom, sel.Right, rowCount - sel.Top});
        rowsChanged();
        invalidateRuns();
    }
    FForm.Selection.SelRows.clear();
    FForm.Selection.SelCols.clear();
    FForm.Selection.SelCells.clear();
}

TSortColumn TTagTable::sortColumnOf(int col) const
{
    TSortColumn s;
    if (col <= 1) s.StatusColumn = true;
    else s.Frame = GetColumnFrame(col);
    return s;
}

namespace {

// items[k] becomes what items[from[k]] was, cycle by cycle: each item moves once.
void PermuteInPlace(QVector<QString>& items, const std::vector<int>& from)
{
    std::vector<bool> moved(from.size(), false);
    for (size_t start = 0; start < from.size(); ++start) {
        if (moved[start]) continue;
        QString held = std::move(items[qsizetype(start)]);
        size_t to = start;
        for (size_t src = size_t(from[to]); src != start; src = size_t(from[to])) {
            items[qsizetype(to)] = std::move(items[qsizetype(src)]);
            moved[to] = true;
            to = src;
        }
        items[qsizetype(to)] = std::move(held);
        moved[to] = true;
    }
}

} // namespace

bool TTagTable::SortAhead(const QList<TTreeNode*>& files, std::function<void()> done)
{
    syncFrameTable();
    // The models as ShowFileList makes them rows, in that order.
    QVector<const TTagList*> models;
    models.reserve(files.size());
    for (const TTreeNode* n : files)
        if (n && n->Data()) models.append(n->Data());
    if (models.isEmpty()) {
        FSortAhead.Cancel();
        return false;
    }
    // As ShowFileList sorts: by the grid's sort column, then the status mark.
    FSortAhead.Start(std::move(models), sortColumnOf(FGrid->SortCol), sortColumnOf(-1), CurrentOptions(), FFrames,
                     this, std::move(done));
    return true;
}

void TTagTable::SortRows(bool reverse, int prevCol, int col)
{
    syncFrameTable();
    TVkStrGrid& g = *FGrid;
    if (col >= 0) g.SortCol = col;
    col = g.SortCol;
    TGridUpdateLock lock(g);
    BusyCursor busy;

    const int fixed = g.FixedRows(), count = g.RowCount() - fixed;
    // The rows' models, those of a large table gathered on a few threads:
    // its file nodes lie all over memory.
    QVector<const TTagList*> models(count);
    const TTagList** out = models.data();
    ForEachBlock(count, BlockRowsFor(count, 4096, 16384), [&](int, int begin, int end, bool) {
        for (int k = begin; k < end; ++k) out[k] = GetRowTagList(fixed + k);
    });
    const TSortColumn primary = sortColumnOf(col), secondary = sortColumnOf(prevCol);
    const std::shared_ptr<const TOptions> options = CurrentOptions();
    QVector<QString> albumKeys;
    QVector<int> order;
    // The order made beside the window for these very rows, else made now.
    if (!FSortAhead.Take(models, primary, secondary, *options, order, albumKeys))
        order = SortOrder(models, primary, secondary, *options, &albumKeys);
    // The rows move as they are, with their file nodes, cached cell texts and
    // heights (cue sheets of several tracks are taller); rows never shown stay empty.
    std::vector<int> from(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) from[size_t(k)] = order[reverse ? count - 1 - k : k];
    const int current = g.Row() >= fixed && RowNode(g.Row()) ? g.Row() - fixed : -1;
    g.PermuteRows(fixed, from);
    for (int k = 0; k < count; ++k)
        if (!models[from[size_t(k)]] && g.RowHeights(fixed + k) != g.DefaultRowHeight())
            g.SetRowHeights(fixed + k, g.DefaultRowHeight());
    rowsChanged();
    invalidateRuns();
    // The album runs of the new order, from the keys the sort read, moved
    // into the rows' order in place.
    if (albumKeys.size() == count) {
        QVector<char> hasKey(count, 0);
        for (int k = 0; k < count; ++k) hasKey[k] = models[from[size_t(k)]] != nullptr;
        PermuteInPlace(albumKeys, from);
        FAlbumRuns.SetKeys(fixed, std::move(albumKeys), std::move(hasKey));
    }
    // The current file stays current on its new row.
    if (current >= 0)
        for (int k = 0; k < count; ++k)
            if (from[size_t(k)] == current) {
                g.SetRow(fixed + k);
                break;
            }
}
