#pragma once
// Helpers of the tenth QA round: a library of nested folders read once by
// parsing and again from the tag cache the first run left, and what the
// window shows of it written out so that two runs can be compared.
#include "qa7env.h"

#include <QFileInfo>
#include <functional>

// Every file node of the tree, depth first in the tree's order, as
// "path of the node => file of its model": a file filed under the wrong
// folder or name shows as a pair that differs.
inline QStringList TreeFiles(E2eWindow& w)
{
    QStringList out;
    TFolderTree& tree = w.browser->Tree();
    std::function<void(TTreeNode*)> walk = [&](TTreeNode* n) {
        for (int i = 0; i < n->ChildCount(); ++i) {
            TTreeNode* c = n->Child(i);
            if (c->IsFileNode()) out << tree.GetNodePath(c) + " => " + c->Data()->FileName;
            else walk(c);
        }
    };
    walk(tree.RootNode());
    return out;
}

// Every file node of TreeFiles lies at its own file's path.
inline void ExpectEachFileAtItsPath(const QStringList& treeFiles)
{
    for (const QString& line : treeFiles) {
        const QStringList sides = line.split(" => ");
        EXPECT_EQ(sides.value(0), sides.value(1));
    }
}

// The table's rows as "file | title", top to bottom.
inline QStringList TableFiles(E2eWindow& w)
{
    QStringList out;
    const int title = w.Col("TIT2");
    for (int r = 1; r < w.grid->RowCount(); ++r)
        if (w.table->RowNode(r)) out << w.M(r).FileName + " | " + w.table->GetCellText(title, r);
    return out;
}

// How many of the tree's files were rebuilt from the tag cache.
inline int FilesFromCache(E2eWindow& w)
{
    QList<TTreeNode*> nodes;
    w.browser->Tree().CollectChildFileNodes(w.browser->Tree().RootNode(), nodes);
    int n = 0;
    for (TTreeNode* node : nodes) n += node->Data()->FromCache ? 1 : 0;
    return n;
}

// Turns off the reopening of the last run's folders, as the user unticks it
// in the menu, so that the next run opens only its command line.
inline void NoLastFolders(E2eWindow& w)
{
    if (w.form->Menus.MLastFolders->isChecked()) w.form->Menus.MLastFolders->trigger();
    ASSERT_FALSE(w.form->Menus.MLastFolders->isChecked());
}
