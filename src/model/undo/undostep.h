#pragma once
// One undo or redo step over the undo store. Cell items are moved to the other
// list with their value exchanged for the one they replace; a structural item
// is re-applied through the window (whose handlers push its reverse into the
// other list, as the store's Mode directs) and then dropped.
//
// The step itself knows nothing of widgets: what it needs of the window comes
// in through TUndoStepHooks. An unset hook is skipped (nothing is re-applied).
#include "model/undo/undoredo.h"

#include <QList>
#include <QString>
#include <functional>

class TTreeNode;

struct TUndoStepHooks {
    // The node of a handle, null once the node has left the tree.
    std::function<TTreeNode*(TNodeHandle)> FindNode;
    // A file's value was put back: the table shows it (its cell, the album
    // run around it, related columns) and notes a filter-key change.
    std::function<void(TTreeNode* node, const QString& key)> CellRestored;
    // Redo made a file modified again.
    std::function<void(TTreeNode* node)> MarkNodeModified;
    // Undo took back every pending change of these files: they leave the
    // modified files (called once, at the end of the step).
    std::function<void(const QList<TTreeNode*>& nodes)> NodesUnmodified;
    // A cell step ended; the last file and key it restored (the table makes
    // that cell current and rebuilds the filter lists when a key changed).
    std::function<void(TTreeNode* node, const QString& key)> CellStepDone;
    // Structural items: the grid sort (column, negative when descending), the
    // column layout (header keys as comma text, the width of every column),
    // the filter header (captured state), the tab, the folder-tree selection
    // (the nodes still in the tree; false when selecting one of them failed).
    std::function<void(int number)> ApplyGridSort;
    std::function<void(const QString& header, const QList<int>& widths)> ApplyColumnLayout;
    std::function<void(const QList<int>& state)> ApplyHeaderState;
    std::function<void(int tabIndex)> ApplyTab;
    std::function<bool(const QList<TTreeNode*>& nodes)> ApplyTreeSelection;
};

enum class TStepResult {
    Done,     // every item was re-applied
    Failed,   // an item could not be re-applied: the caller empties the store
    Blocked,  // a file of the group is being saved: nothing was done
};

// `undo` true takes from the undo list, false from the redo list. `grouped`
// takes a whole group of cell items per step (the option "UndoGroup"). Runs
// with the store's Mode set to 1 or 2 and back to 0 afterwards, also when a
// re-applying handler raises.
TStepResult ExecuteUndoStep(TUndoRedo& store, bool undo, bool grouped, const TUndoStepHooks& hooks);

// The message shown when a step is blocked by a save.
extern const QString msgUndoWhileSaving;
