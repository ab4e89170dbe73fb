/*
 * Keeps a set beside the caller's modified-file list for constant-time membership tests; each
 * entry point first resyncs the set, rebuilding it from the list whenever their sizes differ.
 */
#include "model/undo/modifiedfiles.h"

void TModifiedIndex::sync(const QList<TTreeNode*>& list)
{
    // Only the size is compared, so a direct removal from the list forces a rebuild here.
    if (FSet.size() == list.size()) return;
    FSet = QSet<TTreeNode*>(list.cbegin(), list.cend());
}

bool TModifiedIndex::Contains(const QList<TTreeNode*>& list, TTreeNode* node)
{
    sync(list);
    return FSet.contains(node);
}

bool TModifiedIndex::Add(QList<TTreeNode*>& list, TTreeNode* node)
{
    if (!node || Contains(list, node)) return false;
    list.append(node);
    FSet.insert(node);
    return true;
}

void TModifiedIndex::Remove(QList<TTreeNode*>& list, const QList<TTreeNode*>& nodes)
{
    sync(list);
    const QSet<TTreeNode*> gone(nodes.cbegin(), nodes.cend());
    list.removeIf([&](TTreeNode* n) { return gone.contains(n); });
    for (TTreeNode* n : nodes) FSet.remove(n);
}
