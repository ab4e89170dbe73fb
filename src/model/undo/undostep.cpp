#include "model/undo/undostep.h"

#include "model/taglist.h"
#include "model/tree/treenode.h"

#include <QSet>

const QString msgUndoWhileSaving = QStringLiteral("保存中のファイルがあるため、元に戻す・やり直しはできません。");

namespace {

constexpr int kEditBits = TagEdited | FileDirEdited | FileNameEdited | MTimeEdited | CTimeEdited;

class TModeGuard {
public:
    TModeGuard(TUndoRedo& store, int mode) : FStore(store) { FStore.Mode = mode; }
    ~TModeGuard()
    {
        FStore.Mode = 0;
        FStore.Changed();
    }
    TModeGuard(const TModeGuard&) = delete;
    TModeGuard& operator=(const TModeGuard&) = delete;

private:
    TUndoRedo& FStore;
};

TTagList* modelOf(const TUndoStepHooks& hooks, TNodeHandle h, TTreeNode** node)
{
    *node = hooks.FindNode ? hooks.FindNode(h) : nullptr;
    return *node ? (*node)->Data() : nullptr;
}

// How many items from the end of `source` one cell step takes.
size_t cellGroupLength(const TUndoList& source, bool undo, bool grouped)
{
    size_t n = 1;
    if (!grouped) return n;
    while (n < source.size()) {
        const TUndoItem& taken = source[source.size() - n];
        const TUndoItem& next = source[source.size() - n - 1];
        // Undo goes on to the previous group's closing item, not including it;
        // redo goes on until it took the closing item of the group.
        const bool goesOn = undo ? (!next.GroupEnd && next.IsCell()) : (!taken.GroupEnd && next.IsCell());
        if (!goesOn) break;
        ++n;
    }
    return n;
}

TStepResult cellStep(TUndoRedo& store, bool undo, bool grouped, const TUndoStepHooks& hooks)
{
    TUndoList& source = store.List(undo);
    TUndoList& target = store.List(!undo);
    const size_t count = cellGroupLength(source, undo, grouped);
    // A file being saved takes no value: rather than taking back half a group,
    // the step waits until the save ended.
    for (size_t i = 0; i < count; ++i) {
        TTreeNode* node = nullptr;
        const TTagList* model = modelOf(hooks, source[source.size() - 1 - i].Node, &node);
        if (model && model->IsBeingWritten()) return TStepResult::Blocked;
    }
    bool failed = false;
    QList<TTreeNode*> unmodified;
    QSet<TTreeNode*> unmodifiedSet;
    TTreeNode* lastNode = nullptr;
    QString lastKey;
    for (size_t i = 0; i < count; ++i) {
        TUndoItem item = store.TakeLast(source);
        TTreeNode* node = nullptr;
        TTagList* model = modelOf(hooks, item.Node, &node);
        if (!model) continue;   // the file was closed: its change went with it
        const QString current = model->Values(item.FrameKey);
        QString value = item.Text;
        bool changed = false;
        try {
            changed = model->SetTagValue(item.FrameKey, value);
        } catch (...) {
            failed = true;
            continue;
        }
        if (!changed && current != value) {
            failed = true;   // refused: the model does not hold what the item promised
            continue;
        }
        if (!undo) {
            if (hooks.MarkNodeModified) hooks.MarkNodeModified(node);
        } else if (item.Number == 0 && store.PendingCellItems(item.Node) == 0) {
            // This was the file's first change since it was read or saved, and
            // no later change of it is still pending: the file is as it was.
            model->ClearEditFlag(kEditBits);
            if (!unmodifiedSet.contains(node)) {
                unmodifiedSet.insert(node);
                unmodified.append(node);
            }
        }
        item.Text = current;
        const QString key = item.FrameKey;
        store.Append(target, std::move(item));
        if (hooks.CellRestored) hooks.CellRestored(node, key);
        lastNode = node;
        lastKey = key;
    }
    if (!unmodified.isEmpty() && hooks.NodesUnmodified) hooks.NodesUnmodified(unmodified);
    if (lastNode && hooks.CellStepDone) hooks.CellStepDone(lastNode, lastKey);
    return failed ? TStepResult::Failed : TStepResult::Done;
}

TStepResult structuralStep(TUndoRedo& store, bool undo, const TUndoStepHooks& hooks)
{
    const TUndoItem item = store.TakeLast(store.List(undo));
    switch (item.Target) {
    case TUndoTarget::Grid:
        if (item.IsGridSort()) {
            if (hooks.ApplyGridSort) hooks.ApplyGridSort(item.Number);
        } else if (hooks.ApplyColumnLayout) {
            hooks.ApplyColumnLayout(item.Text, item.List);
        }
        break;
    case TUndoTarget::Header:
        if (hooks.ApplyHeaderState && !item.List.isEmpty()) hooks.ApplyHeaderState(item.List);
        break;
    case TUndoTarget::Tab:
        if (item.Number >= 0 && hooks.ApplyTab) hooks.ApplyTab(item.Number);
        break;
    case TUndoTarget::Tree: {
        QList<TTreeNode*> nodes;
        for (TNodeHandle h : item.Nodes)
            if (TTreeNode* n = hooks.FindNode ? hooks.FindNode(h) : nullptr) nodes.append(n);
        if (!nodes.isEmpty() && hooks.ApplyTreeSelection && !hooks.ApplyTreeSelection(nodes))
            return TStepResult::Failed;
        break;
    }
    case TUndoTarget::Cell: break;
    }
    return TStepResult::Done;
}

} // namespace

TStepResult ExecuteUndoStep(TUndoRedo& store, bool undo, bool grouped, const TUndoStepHooks& hooks)
{
    TUndoList& source = store.List(undo);
    if (source.empty()) return TStepResult::Done;
    TModeGuard mode(store, undo ? 1 : 2);
    return source.back().IsCell() ? cellStep(store, undo, grouped, hooks) : structuralStep(store, undo, hooks);
}
