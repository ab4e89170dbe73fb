/*
 * Keeps the folder tree's selection as node handles and derives from it the base list of file
 * nodes the table shows. The view is the tree's observer for its whole lifetime. Removals reach
 * NodeAboutToBeRemoved, which drops top-node handles at once and only flags the base list for
 * pruning on its next read. SelectionChanged and TreeClicked share the tree's StaleViewMark: the
 * first sets it from readRunning, and the second rebuilds only while it is 1.
 */
#include "model/tree/currentview.h"

#include "model/taglist.h"

#include <QSet>

namespace {

QList<TNodeHandle> Handles(const QList<TTreeNode*>& nodes)
{
    QList<TNodeHandle> out;
    out.reserve(nodes.size());
    for (const TTreeNode* n : nodes) out << n->Handle();
    return out;
}

// Compares as sets of equal length, so order does not count. Both containment checks are needed
// because either list may hold a handle the other lacks.
bool SameSet(const QList<TNodeHandle>& a, const QList<TNodeHandle>& b)
{
    if (a.size() != b.size()) return false;
    const QSet<TNodeHandle> sa(a.cbegin(), a.cend());
    for (const TNodeHandle& h : b)
        if (!sa.contains(h)) return false;
    const QSet<TNodeHandle> sb(b.cbegin(), b.cend());
    for (const TNodeHandle& h : a)
        if (!sb.contains(h)) return false;
    return true;
}

} // namespace

TCurrentView::TCurrentView(TFolderTree& tree) : FTree(tree)
{
    FTree.AddObserver(this);
}

TCurrentView::~TCurrentView()
{
    FTree.RemoveObserver(this);
}

QList<TTreeNode*> TCurrentView::GetSelectedTopNodes(const QList<TTreeNode*>& selectedInOrder)
{
    const QSet<TTreeNode*> selected(selectedInOrder.cbegin(), selectedInOrder.cend());
    QList<TTreeNode*> top;
    for (TTreeNode* n : selectedInOrder) {
        bool under = false;
        // Walks every ancestor: for a selection [A/B, A] the first is dropped because A is
        // selected, so the result is [A]. The contains test drops a node listed twice.
        for (TTreeNode* a = n->Parent(); a && !under; a = a->Parent()) under = selected.contains(a);
        if (!under && !top.contains(n)) top << n;
    }
    return top;
}

QList<TTreeNode*> TCurrentView::Resolve(const QList<TNodeHandle>& handles) const
{
    QList<TTreeNode*> out;
    out.reserve(handles.size());
    for (const TNodeHandle& h : handles)
        if (TTreeNode* n = FTree.Find(h)) out << n;
    return out;
}

const QList<TNodeHandle>& TCurrentView::BaseFileList() const
{
    // Although const, this prunes the mutable list once per batch of removals, dropping every
    // handle that Find no longer resolves.
    if (FRemovedFile) {
        FRemovedFile = false;
        FBaseFileList.removeIf([this](const TNodeHandle& h) { return FTree.Find(h) == nullptr; });
    }
    return FBaseFileList;
}

TCurrentView::TChange TCurrentView::SelectionChanged(const QList<TTreeNode*>& selectedInOrder, bool readRunning)
{
    TChange change;
    if (selectedInOrder.isEmpty()) return change;
    const QList<TNodeHandle> top = Handles(GetSelectedTopNodes(selectedInOrder));
    if (top.isEmpty() || SameSet(top, FSelectedTopNodes)) return change;

    change.Accepted = true;
    FTree.StaleViewMark = readRunning ? 1 : 0;
    // Read through BaseFileList so that handles removed since are pruned before the comparison.
    const QList<TNodeHandle> previous = BaseFileList();
    QList<TTreeNode*> files;
    for (TTreeNode* n : Resolve(top)) FTree.CollectChildFileNodes(n, files);
    FBaseFileList = Handles(files);
    // With the same files in the same order, Accepted stays true, but the stored top nodes keep
    // the earlier selection and no undo item is given.
    if (FBaseFileList == previous) return change;

    change.BaseChanged = true;
    change.UndoNodes = FSelectedTopNodes;
    FSelectedTopNodes = top;
    return change;
}

TCurrentView::TChange TCurrentView::TreeClicked(const QList<TTreeNode*>& selectedInOrder, bool readRunning)
{
    if (FTree.StaleViewMark != 1) return TChange();
    // Clearing makes SameSet fail for any non-empty selection, so the same nodes are built again;
    // UndoNodes then comes back empty.
    FSelectedTopNodes.clear();
    return SelectionChanged(selectedInOrder, readRunning);
}

bool TCurrentView::CollectTargetNodes(QList<TTreeNode*>& list, bool modifiedOnly) const
{
    list.clear();
    // Files under several top nodes appear once, since CollectChildFileNodes skips nodes the list
    // already holds.
    for (TTreeNode* n : Resolve(FSelectedTopNodes)) FTree.CollectChildFileNodes(n, list);
    if (modifiedOnly) list.removeIf([](TTreeNode* n) { return n->Data()->EditFlags.load() == 0; });
    return !list.isEmpty();
}

void TCurrentView::NodeAboutToBeRemoved(TTreeNode* node, bool /*keepRows*/)
{
    // The base list is pruned when next read (a folder of many files leaves in one pass).
    if (node->IsFileNode()) FRemovedFile = true;
    if (!FSelectedTopNodes.isEmpty()) FSelectedTopNodes.removeAll(node->Handle());
}
