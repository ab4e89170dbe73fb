// The folder tree as the user meets it when the disk changes under it and
// when folders are opened in awkward ways: what is gone leaves the tree,
// nothing is shown twice, and reading never changes a file.
#include "qa7env.h"

// Folders and files deleted outside the program, then reloaded from the
// tree: their nodes go, none comes back empty, and a vanished file does not
// turn into a folder of its name.
TEST(Qa11Tree, ReloadOfWhatWasDeletedOnDiskTakesItsNodesAway)
{
    TitledFolder lib({"a.mp3", "d.mp3", "s/b.mp3", "t/c.mp3"});
    TitledFolder other({"x.mp3"}, "other");
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.root, other.root});
    ASSERT_TRUE(w.WaitRead(5));

    // A subfolder deleted, the subfolder reloaded.
    ASSERT_TRUE(QDir(lib.Path("s")).removeRecursively());
    ClickNode(w, NodeNamed(w, "s"));
    RunCommand(w, "ActionReLoad");
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(NodeNamed(w, "s"), nullptr);
    EXPECT_EQ(w.browser->Tree().FileCount(), 4);

    // A top-level folder deleted, everything reloaded from the root node.
    ASSERT_TRUE(QDir(other.root).removeRecursively());
    ClickNode(w, w.browser->Tree().RootNode());
    RunCommand(w, "ActionReLoad");
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(TopFolders(w), QStringList{lib.root});
    EXPECT_EQ(w.browser->Tree().FileCount(), 3);

    // A file deleted, its node reloaded.
    ASSERT_TRUE(QFile::remove(lib.Path("a.mp3")));
    ClickNode(w, NodeNamed(w, "a.mp3"));
    RunCommand(w, "ActionReLoad");
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(NodeNamed(w, "a.mp3"), nullptr);
    EXPECT_EQ(TopFolders(w), QStringList{lib.root});
    EXPECT_EQ(w.browser->Tree().FileCount(), 2);

    // A folder that never held a file the tree knew (opened while it was
    // missing), reloaded while it is still missing.
    const QString missing = lib.dir.path() + "/never";
    w.browser->OpenPath(missing, false, false, false);
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    ASSERT_NE(NodeNamed(w, missing), nullptr);
    ClickNode(w, NodeNamed(w, missing));
    RunCommand(w, "ActionReLoad");
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(TopFolders(w), QStringList{lib.root});

    // What is still there reads as before.
    ASSERT_TRUE(w.ShowFolder(lib.root, 2));
    QStringList rows = RowNames(w);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"c.mp3", "d.mp3"}));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
}
