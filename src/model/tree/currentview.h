#pragma once
// The current view: which files the tag table shows, built from the folder
// tree's selection. It keeps the selected top nodes the view was built from and
// the base file list (their file nodes, before the filter lists narrow it).
//
// Both lists hold handles, so a node removed from the tree is never reached
// through them: a removal drops the node from the top nodes and its file nodes
// from the base list at once.
#include "model/tree/foldertree.h"

#include <QList>

class TCurrentView : public TFolderTreeObserver {
public:
    explicit TCurrentView(TFolderTree& tree);
    ~TCurrentView() override;
    TCurrentView(const TCurrentView&) = delete;
    TCurrentView& operator=(const TCurrentView&) = delete;

    // The selected nodes that have no selected ancestor, in the given
    // (selection) order.
    static QList<TTreeNode*> GetSelectedTopNodes(const QList<TTreeNode*>& selectedInOrder);

    // What a selection change asks of the window.
    struct TChange {
        bool Accepted = false;          // the top selection changed: the modified-only view goes off
        bool BaseChanged = false;       // the base list changed: repaint the table (deferred)
        QList<TNodeHandle> UndoNodes;   // the replaced top selection for the undo item (none when empty)
    };
    // The tree's selection changed. `readRunning`: the reading thread runs, so
    // the view may miss files still to come (the stale-view mark becomes 1).
    TChange SelectionChanged(const QList<TTreeNode*>& selectedInOrder, bool readRunning);
    // A click in the tree: with the stale-view mark set the same selection is
    // evaluated again, picking up the files read since.
    TChange TreeClicked(const QList<TTreeNode*>& selectedInOrder, bool readRunning);
    // Reading ended: the next selection change rebuilds the view even for the same nodes.
    void ReadingEnded() { FSelectedTopNodes.clear(); }
    // A view restored from history or undo: these nodes are the top selection.
    void SetSelectedTopNodes(const QList<TNodeHandle>& nodes) { FSelectedTopNodes = nodes; }
    // The modified-only view shows these files as the base list.
    void SetBaseFileList(const QList<TNodeHandle>& files) { FBaseFileList = files; }

    const QList<TNodeHandle>& SelectedTopNodes() const { return FSelectedTopNodes; }
    // Without the file nodes removed from the tree since it was built.
    const QList<TNodeHandle>& BaseFileList() const;
    // The live nodes of a handle list, in order.
    QList<TTreeNode*> Resolve(const QList<TNodeHandle>& handles) const;

    // The files of a command given from the tree: the file nodes below the top
    // selection, in order; with `modifiedOnly` only those with edit or
    // being-written flags. False when no file qualifies.
    bool CollectTargetNodes(QList<TTreeNode*>& list, bool modifiedOnly) const;

    void NodeAboutToBeRemoved(TTreeNode* node, bool keepRows) override;

private:
    TFolderTree& FTree;
    QList<TNodeHandle> FSelectedTopNodes;
    // Pruned of removed nodes when next read (a folder of many files leaves in one pass).
    mutable QList<TNodeHandle> FBaseFileList;
    mutable bool FRemovedFile = false;
};
