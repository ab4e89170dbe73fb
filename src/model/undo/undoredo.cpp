/*
 * Keeps the undo and redo lists with per-list counts, by handle id, of live cell items and of
 * nodes named by tree-selection items. Dropping a file's items only records a sequence mark in
 * FForgotten and counts those items as dead. A list is then compacted when it is next read or
 * pushed to. Append, TakeLast and counted keep the counts in step with the lists.
 */
#include "model/undo/undoredo.h"

#include "settings/options.h"

// UndoMax counts thousands: a value of 2.5 gives a limit of 2500 items.
int UndoLimit(const TOptions& options) { return int(options.UndoMax * 1000.0); }

void TUndoRedo::count(QHash<quint64, int>& counts, quint64 id, int delta)
{
    int& n = counts[id];
    n += delta;
    // Zero entries are removed, so contains() on these hashes means a positive count.
    if (n <= 0) counts.remove(id);
}

bool TUndoRedo::forgotten(const TUndoItem& item) const
{
    if (!item.IsCell() || FForgotten.isEmpty()) return false;
    const auto it = FForgotten.constFind(item.Node.Id);
    // Only items numbered up to the file's mark are forgotten, so items made later for the same
    // handle stay live.
    return it != FForgotten.constEnd() && item.Seq <= *it;
}

void TUndoRedo::counted(const TUndoList& list, const TUndoItem& item, int delta)
{
    const int i = index(list);
    if (item.Target == TUndoTarget::Tree)
        for (TNodeHandle h : item.Nodes) count(FTreeNodes[i], h.Id, delta);
    if (!item.IsCell()) return;
    // A forgotten item counts as dead, not per file: RemoveUndoItemsForNodes already took the
    // file's count out of FCells.
    if (forgotten(item)) FDead[i] += delta;
    else count(FCells[i], item.Node.Id, delta);
}

void TUndoRedo::purge(TUndoList& list) const
{
    const int i = index(list);
    if (FDead[i] == 0) return;
    const bool closesAtEnd = &list == &FUndo;
    // Compacted in place. A group whose closing item goes keeps its own end:
    // in the undo list the group's previous item closes it; in the redo list,
    // where a group's closing item stands first, the next one.
    size_t kept = 0;
    bool closePending = false;
    for (size_t r = 0; r < list.size(); ++r) {
        TUndoItem& item = list[r];
        if (forgotten(item)) {
            if (item.GroupEnd) {
                if (!closesAtEnd) closePending = true;
                else if (kept > 0 && list[kept - 1].IsCell() && !list[kept - 1].GroupEnd) list[kept - 1].GroupEnd = true;
            }
            continue;
        }
        // A pending close goes to the first kept item only; if that item is not a cell item, no
        // item receives GroupEnd.
        if (closePending && item.IsCell()) item.GroupEnd = true;
        closePending = false;
        if (kept != r) list[kept] = std::move(item);
        ++kept;
    }
    list.erase(list.begin() + ptrdiff_t(kept), list.end());
    FDead[i] = 0;
    // With no dead items left in either list, no forgotten item remains anywhere, so every mark
    // can go.
    if (FDead[0] == 0 && FDead[1] == 0) FForgotten.clear();
}

const TUndoList& TUndoRedo::UndoList() const
{
    purge(FUndo);
    return FUndo;
}

const TUndoList& TUndoRedo::RedoList() const
{
    purge(FRedo);
    return FRedo;
}

TUndoList& TUndoRedo::List(bool undo)
{
    TUndoList& list = undo ? FUndo : FRedo;
    purge(list);
    return list;
}

TUndoItem TUndoRedo::TakeLast(TUndoList& list)
{
    TUndoItem item = std::move(list.back());
    list.pop_back();
    counted(list, item, -1);
    return item;
}

void TUndoRedo::Append(TUndoList& list, TUndoItem item)
{
    counted(list, item, +1);
    list.push_back(std::move(item));
}

void TUndoRedo::AddUndoItem(TUndoItem item, int limit)
{
    TUndoList& list = receiving();
    purge(list);
    if (limit > 0) {
        // With limit 3 and four items held, one is dropped before the append, so the list reaches
        // 4, the limit plus one.
        while (list.size() > size_t(limit)) {
            counted(list, list.front(), -1);
            list.pop_front();
        }
    }
    // The item joins the open group until EndUndoGroup closes it. Seq comes from a running counter
    // so that forgotten() can compare it with a file's mark.
    item.GroupEnd = false;
    item.Seq = FNextSeq++;
    Append(list, std::move(item));
    Changed();
}

void TUndoRedo::PushStructural(TUndoTarget target, const QString& text, const QList<int>& list, qint32 number)
{
    TUndoItem item;
    item.Target = target;
    item.Text = text;
    item.List = list;
    item.Number = number;
    item.GroupEnd = true;
    Append(receiving(), std::move(item));
    Changed();
}

void TUndoRedo::PushTreeSelection(const QList<TNodeHandle>& nodes)
{
    if (nodes.isEmpty()) return;
    TUndoItem item;
    item.Target = TUndoTarget::Tree;
    item.Nodes = nodes;
    item.GroupEnd = true;
    Append(receiving(), std::move(item));
    Changed();
}

void TUndoRedo::EndUndoGroup()
{
    purge(FUndo);
    // The list is purged first so that the mark lands on a live item, not on a forgotten one about
    // to be dropped.
    if (!FUndo.empty()) FUndo.back().GroupEnd = true;
}

void TUndoRedo::ClearUndoRedo()
{
    FUndo.clear();
    FRedo.clear();
    FForgotten.clear();
    for (int i = 0; i < 2; ++i) {
        FCells[i].clear();
        FTreeNodes[i].clear();
        FDead[i] = 0;
    }
    Changed();
}

void TUndoRedo::removeTreeNodes(TUndoList& list, const QSet<TNodeHandle>& nodes)
{
    const int i = index(list);
    bool named = false;
    // The per-list node counts let the pass over the list be skipped when no tree item here names
    // any of the nodes.
    for (auto it = nodes.cbegin(); !named && it != nodes.cend(); ++it) named = FTreeNodes[i].contains(it->Id);
    if (!named) return;
    size_t kept = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        TUndoItem& item = list[r];
        if (item.Target == TUndoTarget::Tree) {
            item.Nodes.removeIf([&](TNodeHandle h) {
                if (!nodes.contains(h)) return false;
                count(FTreeNodes[i], h.Id, -1);
                return true;
            });
            if (item.Nodes.isEmpty()) continue;
        }
        if (kept != r) list[kept] = std::move(item);
        ++kept;
    }
    list.erase(list.begin() + ptrdiff_t(kept), list.end());
}

void TUndoRedo::RemoveUndoItemsForNodes(const QSet<TNodeHandle>& nodes)
{
    if (nodes.isEmpty()) return;
    // Every item made so far has a Seq of at most FNextSeq - 1, so this mark forgets all existing
    // items of the file at once.
    const quint64 last = FNextSeq - 1;
    for (TNodeHandle h : nodes) {
        bool any = false;
        for (int i = 0; i < 2; ++i) {
            const int n = FCells[i].take(h.Id);
            FDead[i] += n;
            any = any || n > 0;
        }
        if (any) FForgotten[h.Id] = last;
    }
    removeTreeNodes(FUndo, nodes);
    removeTreeNodes(FRedo, nodes);
    Changed();
}

void TUndoRedo::RemoveUndoItemsForNode(TNodeHandle node) { RemoveUndoItemsForNodes(QSet<TNodeHandle>{node}); }
