// A session over folders that overlap: a subfolder opened first, its parent
// later from the menu, the parent again from the folder history after other
// programs changed it, the subfolder dropped on the window once more. Each
// file keeps one node and one model, and an edit made at the start survives
// every reopening until it is saved. Closing folders asks before edits go.
#include "qa7env.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>

TEST(Qa7Session, OverlappingFoldersOpenedEveryWayKeepOneNodePerFileAndItsEdit)
{
    TitledFolder lib({"a/1.mp3", "a/2.mp3", "b/3.mp3", "4.mp3"});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.Path("a")});
    ASSERT_TRUE(w.ReadAndShow(lib.Path("a"), 2));
    const int title = w.Col("TIT2");
    TypeInto(w, title, w.Row("1.mp3"), "Edited");
    ASSERT_EQ(ModifiedNames(w), QStringList{"1.mp3"});

    // The parent from the menu: the subfolder's node moves below it.
    w.browser->ChooseFolder = [&](QString& folder) {
        folder = lib.root;
        return true;
    };
    RunCommand(w, "ActionOpenFolder");
    ASSERT_TRUE(w.WaitRead(4));
    EXPECT_EQ(TopFolders(w), QStringList{lib.root});
    ASSERT_TRUE(w.ShowFolder(lib.root, 4));
    EXPECT_EQ(w.table->GetCellText(title, w.Row("1.mp3")), "Edited");

    // Other programs add a file and remove one; the parent comes back from
    // the history: the new file joins, the edit stays.
    lib.Add({"b/5.mp3"});
    ASSERT_TRUE(QFile::remove(lib.Path("4.mp3")));
    w.form->MFileClick();
    QAction* first = w.form->Files.ReOpenActions[0];
    ASSERT_EQ(first->statusTip(), lib.root);
    EXPECT_EQ(w.form->Files.ReOpenActions[1]->statusTip(), lib.Path("a"));
    first->trigger();
    ASSERT_TRUE(w.WaitRead(5));
    ASSERT_TRUE(w.ShowFolder(lib.root, 5));
    EXPECT_EQ(w.table->GetCellText(title, w.Row("1.mp3")), "Edited");
    EXPECT_EQ(w.table->GetCellText(title, w.Row("5.mp3")), "5");
    EXPECT_EQ(ModifiedNames(w), QStringList{"1.mp3"});

    // The subfolder dropped once more: nothing new, the edit still there.
    ASSERT_NO_FATAL_FAILURE(DropOnTable(w, lib.Path("a")));
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(w.browser->Tree().FileCount(), 5);
    EXPECT_EQ(TopFolders(w), QStringList{lib.root});
    ASSERT_TRUE(w.ShowFolder(lib.root, 5));
    EXPECT_EQ(w.table->GetCellText(title, w.Row("1.mp3")), "Edited");

    // Saved once, into the one file.
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_EQ(TitleOf(lib.Path("a/1.mp3")), "Edited");
    EXPECT_EQ(TitleOf(lib.Path("a/2.mp3")), "2");
}

// Closing a folder with unsaved edits asks first: Cancel keeps everything,
// Yes closes it and forgets only its edits; the other folder's edit is the
// one the window asks about at the end.
TEST(Qa7Session, ClosingAFolderWithEditsAsksAndForgetsOnlyItsEdits)
{
    TitledFolder one({"1.mp3", "2.mp3"}, "one"), two({"3.mp3"}, "two");
    FormMainEnv env;
    E2eWindow w(env, {one.root, two.root});
    ASSERT_TRUE(w.WaitRead(3));
    ASSERT_TRUE(w.ShowFolder(two.root, 1));
    const int title = w.Col("TIT2");
    TypeInto(w, title, 1, "Kept");
    ASSERT_TRUE(w.ShowFolder(one.root, 2));
    TypeInto(w, title, w.Row("2.mp3"), "Dropped");
    ASSERT_EQ(ModifiedNames(w), (QStringList{"3.mp3", "2.mp3"}));

    ClickNode(w, NodeNamed(w, one.root));
    env.Answer(mrCancel);
    RunCommand(w, "ActionClose");
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_TRUE(env.Asked[0].text.contains(one.Path("2.mp3"))) << env.Asked[0].text.toStdString();
    EXPECT_FALSE(env.Asked[0].text.contains(two.Path("3.mp3")));
    EXPECT_EQ(TopFolders(w), (QStringList{one.root, two.root}));
    EXPECT_EQ(w.table->GetCellText(title, w.Row("2.mp3")), "Dropped");

    env.Answer(mrYes);
    RunCommand(w, "ActionClose");
    EXPECT_EQ(TopFolders(w), QStringList{two.root});
    EXPECT_EQ(ModifiedNames(w), QStringList{"3.mp3"});
    EXPECT_EQ(RowNames(w), QStringList{});
    EXPECT_TRUE(w.form->Action("ActionSave")->isEnabled());
    // The closed folder's values leave the filter lists; the other folder shows as before.
    EXPECT_TRUE(PumpUntil([&] { return !w.FilterItems(0).contains("one"); })) << w.FilterItems(0).join('|').toStdString();
    ASSERT_TRUE(w.ShowFolder(two.root, 1));
    EXPECT_EQ(w.table->GetCellText(title, 1), "Kept");
    EXPECT_TRUE(PumpUntil([&] { return w.FilterItems(0).contains("two"); })) << w.FilterItems(0).join('|').toStdString();

    // The window asks about the file left, and No leaves the files as they were.
    env.Asked.clear();
    env.Answer(mrNo);
    ASSERT_TRUE(env.Close());
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_TRUE(env.Asked[0].text.contains(two.Path("3.mp3")));
    EXPECT_FALSE(env.Asked[0].text.contains(one.Path("2.mp3")));
    EXPECT_EQ(TitleOf(one.Path("2.mp3")), "2");
    EXPECT_EQ(TitleOf(two.Path("3.mp3")), "3");
}

// Reading stopped with the abort button keeps what was read; opening the
// folder again from the history reads the rest, and no file comes twice.
TEST(Qa7Session, AReadAbortedAndOpenedAgainEndsWithEveryFileOnce)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/many";
    ASSERT_TRUE(HardLinkedFolder(root, 20, 100));
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    ASSERT_TRUE(PumpUntil([&] { return w.browser->Tree().FileCount() > 50; }));
    ASSERT_TRUE(w.form->Panes.ButtonReadAbort->isVisible());
    QTest::mouseClick(w.form->Panes.ButtonReadAbort, Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    const int read = w.browser->Tree().FileCount();
    EXPECT_LT(read, 2000);
    EXPECT_FALSE(w.form->Panes.PanelReadProgress->isVisible());
    ASSERT_TRUE(w.ShowFolder(root, read));

    w.form->MFileClick();
    ASSERT_EQ(w.form->Files.ReOpenActions[0]->statusTip(), root);
    w.form->Files.ReOpenActions[0]->trigger();
    ASSERT_TRUE(w.WaitRead(2000));
    ASSERT_TRUE(w.ShowFolder(root, 2000));
    QSet<QString> paths;
    for (int r = 1; r < w.grid->RowCount(); ++r) paths.insert(w.M(r).FileName);
    EXPECT_EQ(paths.size(), 2000);
    EXPECT_EQ(TopFolders(w), QStringList{root});
}
