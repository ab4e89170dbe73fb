#pragma once
// The window's list of modified files (in order of their first edit) with a
// set beside it, so that marking a file asks "already listed?" in constant
// time: a command that writes 100,000 rows must not search the list per row.
//
// Other parts of the program remove files from the list directly (saving,
// closing, reloading); the set notices by the list's size and is rebuilt from
// the list then. Files are only added here.
#include <QList>
#include <QSet>

class TTreeNode;

class TModifiedIndex {
public:
    // Appends the node unless the list holds it; true when it was appended.
    bool Add(QList<TTreeNode*>& list, TTreeNode* node);
    bool Contains(const QList<TTreeNode*>& list, TTreeNode* node);
    // Removes the nodes in one pass over the list.
    void Remove(QList<TTreeNode*>& list, const QList<TTreeNode*>& nodes);

private:
    void sync(const QList<TTreeNode*>& list);
    QSet<TTreeNode*> FSet;
};
