#pragma once
// The undo store of the main window: two lists of undo items, undo and redo.
//
// A cell item records one value written into one file's tag model (the file
// node, the frame's key, the value before the change and whether the file had
// unsaved edits before it). A structural item records a state of the window
// that a command replaced: the table's sort or column layout, the filter
// header, the tab, the folder-tree selection. Consecutive cell items form an
// undo group, closed by the item whose GroupEnd is set; every structural item
// is a group of its own.
//
// Items name files by node handle, never by pointer: a file closed without its
// items being dropped is recognised when a step meets its item, and skipped.
//
// Main thread only.
#include "model/tree/treenode.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <deque>
#include <functional>

struct TOptions;

// What a structural item holds the state of.
enum class TUndoTarget {
    Cell,         // a file's value (Node, FrameKey)
    Grid,         // the tag table: its sort ("UndoItemGridSort") or its column layout
    Header,       // the filter header
    Tab,          // the tab strip
    Tree,         // the folder-tree selection
};

// The marker text of a grid-sort item.
inline const QString UndoItemGridSort = QStringLiteral("UndoItemGridSort");

struct TUndoItem {
    TUndoTarget Target = TUndoTarget::Cell;
    TNodeHandle Node;         // cell item: the file
    QString FrameKey;         // cell item: the frame's key in the tag model (FrameDisplayName)
    // Cell item: the value the step puts back. Grid sort: UndoItemGridSort.
    // Column layout: the header row as comma text.
    QString Text;
    // Cell item: 1 when the file had unsaved edits before the change. Grid
    // sort: the sort column before the sort, negative when descending. Tab:
    // the tab index before the switch.
    qint32 Number = 0;
    QList<int> List;          // column widths, or the filter-header state
    QList<TNodeHandle> Nodes; // folder-tree item: the selected nodes
    bool GroupEnd = false;
    quint64 Seq = 0;          // cell item: when it was made (the store numbers them)

    bool IsCell() const { return Target == TUndoTarget::Cell && !FrameKey.isEmpty(); }
    bool IsGridSort() const
    {
        return Target == TUndoTarget::Grid && Text.compare(UndoItemGridSort, Qt::CaseInsensitive) == 0;
    }
};

using TUndoList = std::deque<TUndoItem>;

// The limit on cell items: the option counts thousands.
int UndoLimit(const TOptions& options);

class TUndoRedo {
public:
    TUndoRedo() = default;
    TUndoRedo(const TUndoRedo&) = delete;
    TUndoRedo& operator=(const TUndoRedo&) = delete;

    // 0 normally, 1 while an undo step runs, 2 while a redo step runs. Pushes
    // go to the redo list while it is 1, to the undo list otherwise.
    int Mode = 0;
    // Runs after every change of the lists: the window enables Undo exactly
    // when the undo list holds an item and Redo when the redo list does.
    std::function<void()> OnChanged;

    // The lists without the items of forgotten files.
    const TUndoList& UndoList() const;
    const TUndoList& RedoList() const;
    bool CanUndo() const { return FUndo.size() > size_t(FDead[0]); }
    bool CanRedo() const { return FRedo.size() > size_t(FDead[1]); }

    // Appends a cell item to the receiving list. With a limit above 0 the
    // list's oldest items go first while it holds more than the limit (so it
    // settles at limit + 1 items). The other list is left as it is.
    void AddUndoItem(TUndoItem item, int limit);
    // Appends a structural item (it closes its own group); never trims.
    void PushStructural(TUndoTarget target, const QString& text, const QList<int>& list, qint32 number);
    void PushTreeSelection(const QList<TNodeHandle>& nodes);
    // Closes the open group: the last item of the undo list gets GroupEnd.
    void EndUndoGroup();
    void ClearUndoRedo();
    // Drops a file's items from both lists and the file from folder-tree
    // items (an item left without nodes goes too). A group whose closing item
    // goes stays a group of its own: its neighbour inside the group closes it.
    // Cell items are only marked here (every existing item of the file is
    // forgotten at once) and leave the lists at their next use, so that the
    // saves of many files cost one pass, not one pass per file.
    void RemoveUndoItemsForNode(TNodeHandle node);
    void RemoveUndoItemsForNodes(const QSet<TNodeHandle>& nodes);
    // Cell items of a file in the undo list: changes of the file that undo can still take back.
    int PendingCellItems(TNodeHandle node) const { return FCells[0].value(node.Id); }

    // For the step (undostep.cpp): the list a step takes from and the list
    // that receives its reverse, without forgotten items.
    TUndoList& List(bool undo);
    // Takes the last item of a list / appends one, keeping the per-file counts.
    TUndoItem TakeLast(TUndoList& list);
    void Append(TUndoList& list, TUndoItem item);
    void Changed() const
    {
        if (OnChanged) OnChanged();
    }

private:
    TUndoList& receiving() { return Mode == 1 ? FRedo : FUndo; }
    void counted(const TUndoList& list, const TUndoItem& item, int delta);
    static void count(QHash<quint64, int>& counts, quint64 id, int delta);
    void removeTreeNodes(TUndoList& list, const QSet<TNodeHandle>& nodes);
    // Takes forgotten cell items and emptied tree items out of a list.
    void purge(TUndoList& list) const;
    bool forgotten(const TUndoItem& item) const;
    int index(const TUndoList& list) const { return &list == &FUndo ? 0 : 1; }

    mutable TUndoList FUndo;
    mutable TUndoList FRedo;
    quint64 FNextSeq = 1;
    // Per file (handle id): cell items made up to this number are forgotten.
    mutable QHash<quint64, quint64> FForgotten;
    // Per list (undo, redo): live cell items per file, nodes named by
    // folder-tree items, and forgotten items still in the list.
    QHash<quint64, int> FCells[2];
    QHash<quint64, int> FTreeNodes[2];
    mutable int FDead[2] = {0, 0};
};
