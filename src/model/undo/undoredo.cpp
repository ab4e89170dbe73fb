#include "model/undo/undoredo.h"

#include "settings/options.h"

int UndoLimit(const TOptions& options) { return int(options.UndoMax * 1000.0); }

void TUndoRedo::counted(const TUndoList& list, const TUndoItem& item, int delta)
{
    if (&list != &FUndo || !item.IsCell()) return;
    int& n = FUndoCells[item.Node.Id];
    n += delta;
    if (n <= 0) FUndoCells.remove(item.Node.Id);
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
    if (limit > 0) {
        while (list.size() > size_t(limit)) {
            counted(list, list.front(), -1);
            list.pop_front();
        }
    }
    item.GroupEnd = false;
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
    if (!FUndo.empty()) FUndo.back().GroupEnd = true;
}

void TUndoRedo::ClearUndoRedo()
{
    FUndo.clear();
    FRedo.clear();
    FUndoCells.clear();
    Changed();
}

void TUndoRedo::removeFrom(TUndoList& list, const QSet<TNodeHandle>& nodes, bool closesAtEnd)
{
    TUndoList kept;
    // Redo list: a group's closing item stands first, so the next kept cell
    // item of the group takes over the mark.
    bool closePending = false;
    for (TUndoItem& item : list) {
        bool drop = false;
        if (item.Target == TUndoTarget::Cell) {
            drop = nodes.contains(item.Node);
        } else if (item.Target == TUndoTarget::Tree) {
            item.Nodes.removeIf([&](TNodeHandle h) { return nodes.contains(h); });
            drop = item.Nodes.isEmpty();
        }
        if (drop) {
            counted(list, item, -1);
            if (item.IsCell() && item.GroupEnd) {
                if (closesAtEnd) {
                    if (!kept.empty() && kept.back().IsCell() && !kept.back().GroupEnd) kept.back().GroupEnd = true;
                } else {
                    closePending = true;
                }
            }
            continue;
        }
        if (closePending && item.IsCell()) item.GroupEnd = true;
        closePending = false;
        kept.push_back(std::move(item));
    }
    list.swap(kept);
}

void TUndoRedo::RemoveUndoItemsForNodes(const QSet<TNodeHandle>& nodes)
{
    if (nodes.isEmpty()) return;
    removeFrom(FUndo, nodes, true);
    removeFrom(FRedo, nodes, false);
    Changed();
}

void TUndoRedo::RemoveUndoItemsForNode(TNodeHandle node) { RemoveUndoItemsForNodes(QSet<TNodeHandle>{node}); }
