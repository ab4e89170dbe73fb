// Deleting files from the table: to the trash where there is one, taking the
// files out of the tree, the table, the filter lists and the unsaved files;
// where no trash can be had the files stay, and the user is told how many.
#include "qa7env.h"

#include "support/envguard.h"

namespace {

bool AnyFilterHas(E2eWindow& w, const QString& value)
{
    for (int box = 0; box < 3; ++box)
        if (w.FilterItems(box).contains(value)) return true;
    return false;
}

} // namespace

TEST(Qa7Delete, ToTheTrashAndWithoutOne)
{
    EnvGuard guard({"XDG_DATA_HOME"});
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    TitledFolder lib({"a.mp3", "b.mp3", "c.mp3", "d.mp3"});
    RunPython("import sys\nfrom mutagen.id3 import ID3,TCON\n"
              "t=ID3(sys.argv[1]);t.add(TCON(encoding=3,text=['Solo']));t.save()\n",
              {lib.Path("a.mp3")});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 4));
    ASSERT_TRUE(PumpUntil([&] { return AnyFilterHas(w, "Solo"); }));
    const int title = w.Col("TIT2");
    TypeInto(w, title, w.Row("b.mp3"), "Edited then deleted");
    ASSERT_EQ(ModifiedNames(w), QStringList{"b.mp3"});

    w.Click(title, w.Row("a.mp3"));
    w.Click(title, w.Row("b.mp3"), Qt::ControlModifier);
    RunCommand(w, "ActionDeleteFile");
    ASSERT_EQ(env.Asked.size(), 1);   // the confirmation
    EXPECT_TRUE(env.Asked[0].text.contains(lib.Path("a.mp3")) && env.Asked[0].text.contains(lib.Path("b.mp3")));
    EXPECT_EQ(Entries(lib.root), "c.mp3|d.mp3");
    EXPECT_EQ(Entries(data.path() + "/Trash/files"), "a.mp3|b.mp3");
    EXPECT_EQ(w.browser->Tree().FileCount(), 2);
    QStringList rows = RowNames(w);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"c.mp3", "d.mp3"}));
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty());
    EXPECT_TRUE(PumpUntil([&] { return !AnyFilterHas(w, "Solo"); }));
    EXPECT_TRUE(AnyFilterHas(w, "lib"));

    // No trash to be had: the file stays, in the folder and in the table.
    const QString blocker = data.path() + "/not-a-folder";
    WriteAll(blocker, "x");
    qputenv("XDG_DATA_HOME", (blocker + "/share").toUtf8());
    env.Asked.clear();
    w.Click(title, w.Row("c.mp3"));
    RunCommand(w, "ActionDeleteFile");
    ASSERT_EQ(env.Asked.size(), 2) << AskedTexts(env).toStdString();
    EXPECT_EQ(env.Asked[1].text, QString::fromUtf8("1 file の削除に失敗しました。"));
    EXPECT_EQ(Entries(lib.root), "c.mp3|d.mp3");
    EXPECT_EQ(w.browser->Tree().FileCount(), 2);
    EXPECT_GE(w.Row("c.mp3"), 1);
    EXPECT_EQ(Entries(data.path()), "Trash|not-a-folder");

    // Nothing deleted was left to save.
    env.Asked.clear();
    EXPECT_TRUE(env.Close());
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
}
