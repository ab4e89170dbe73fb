// From files on disk to the table and back: a folder of fixtures opened as the
// program opens it, a view chosen in the folder tree, a title edited in the
// table, and undo and redo over the edit and the change of view.
#include "editenv.h"
#include "support/testsupport.h"
#include "ui/files/foldertreemodel.h"

#include <QItemSelectionModel>
#include <QTemporaryDir>
#include <QTreeView>

TEST(EditEndToEnd, AnEditOfARealFileAndAChangeOfViewGoBackAndForth)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/music";
    for (const auto& [fixture, rel] : {std::pair{"id3v23.mp3", "a/one.mp3"}, std::pair{"tagged.flac", "b/two.flac"}})
        CopyFixtureTo(fixture, root + "/" + rel);
    EditEnv e;
    TFileBrowser* browser = FileBrowserOf(*e.form);
    browser->AttachSelectionHandling(true);
    browser->OpenPath(root, false, false, true);
    ASSERT_TRUE(PumpUntil([&] { return e.tree->FileCount() == 2 && !browser->Opening().IsReading(); }));
    TTreeNode* top = e.tree->RootNode()->Child(0);
    TTreeNode* a = top->Child(0);
    TTreeNode* b = top->Child(1);
    QTreeView* view = e.form->Panes.JvTreeView1;
    auto select = [&](TTreeNode* n) {
        view->selectionModel()->select(browser->Model()->IndexOf(n), QItemSelectionModel::ClearAndSelect);
    };
    auto shows = [&](TTreeNode* folder) {
        return PumpUntil([&] { return e.form->Files.ShownFiles == QList<TTreeNode*>{folder->Child(0)}; });
    };
    select(a);
    ASSERT_TRUE(shows(a));
    select(b);
    ASSERT_TRUE(shows(b));

    TTagList& flac = *b->Child(0)->Data();
    const QString title = flac.Values("TIT2");
    const int col = e.Col("TIT2");
    ASSERT_GE(col, 2);
    ASSERT_TRUE(e.editing->SetColumnRange(col, 1, 1, "Edited title"));
    e.editing->UndoRedo().EndUndoGroup();
    EXPECT_EQ(flac.Values("TIT2"), "Edited title");
    EXPECT_EQ(flac.GetStatusMark(), "*");

    e.Run("ActionUndo");   // the title
    EXPECT_EQ(flac.Values("TIT2"), title);
    EXPECT_EQ(flac.GetStatusMark(), " ");
    EXPECT_TRUE(e.form->Files.ModifiedFiles.isEmpty());
    e.Run("ActionUndo");   // the view of folder a
    EXPECT_TRUE(shows(a));
    EXPECT_FALSE(e.Enabled("ActionUndo"));

    e.Run("ActionRedo");
    EXPECT_TRUE(shows(b));
    e.Run("ActionRedo");
    EXPECT_EQ(flac.Values("TIT2"), "Edited title");
    EXPECT_EQ(e.grid->Cells(col, 1), "Edited title");
    EXPECT_EQ(e.form->Files.ModifiedFiles, QList<TTreeNode*>{b->Child(0)});
    EXPECT_FALSE(e.Enabled("ActionRedo"));
}
