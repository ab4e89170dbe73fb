#pragma once
// Files in a folder tree with an undo store, for the undo and value tests.
#include "model/frames/frametable.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "model/undo/cellvalue.h"
#include "model/undo/undoredo.h"
#include "model/undo/undostep.h"

#include <QStringList>

class UndoTest : public ModelTest {
protected:
    TFolderTree tree;
    TUndoRedo store;
    QList<TTreeNode*> files;
    QList<TTreeNode*> modified;   // what the hooks report
    TUndoStepHooks hooks;

    void SetUp() override
    {
        ModelTest::SetUp();
        hooks.FindNode = [this](TNodeHandle h) { return tree.Find(h); };
        hooks.MarkNodeModified = [this](TTreeNode* n) {
            if (!modified.contains(n)) modified.append(n);
        };
        hooks.NodesUnmodified = [this](const QList<TTreeNode*>& nodes) {
            for (TTreeNode* n : nodes) modified.removeAll(n);
        };
    }

    // A file node under /music with the given kind and "key=value" lines.
    TTreeNode* AddFile(const QString& name, quint16 kind, const QStringList& lines = {})
    {
        auto m = std::make_unique<TTagList>();
        m->FileName = QStringLiteral("/music/") + name;
        m->Kind = kind;
        m->TrackCount = 1;
        for (const QString& l : lines) m->Add(l);
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), QStringLiteral("/music"));
        TTreeNode* n = tree.InsertFileNode(folder, name, std::move(m), false);
        files.append(n);
        return n;
    }
    static TTagList& M(TTreeNode* n) { return *n->Data(); }
    static const TTagFrame* Frame(const char* id) { return FindTagFrameById(QString::fromLatin1(id)); }

    // An edit as the table makes it, marking the file as the window does.
    bool Edit(TTreeNode* n, const char* id, const QString& value, QString* message = nullptr)
    {
        const bool ok = StoreTagValueWithUndo(store, n->Data(), Frame(id), value, message);
        if (ok && !modified.contains(n)) modified.append(n);
        return ok;
    }
    TStepResult Undo(bool grouped = true) { return ExecuteUndoStep(store, true, grouped, hooks); }
    TStepResult Redo(bool grouped = true) { return ExecuteUndoStep(store, false, grouped, hooks); }
};
