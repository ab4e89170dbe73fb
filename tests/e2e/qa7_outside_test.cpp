// Other programs change the open files while the window shows them: tags
// rewritten, files removed, renamed and added, a whole folder removed. The
// table follows changed files without losing pending edits, a reload asks
// before it drops edits and brings the tree in line with the disk, and a save
// never brings back what another program removed.
#include "qa7env.h"



TEST(Qa7Outside, AFileChangedOutsideIsShownAgainAndAPendingEditWins)
{
    TitledFolder lib({"a.mp3", "b.mp3", "c.mp3"});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 3));
    const int title = w.Col("TIT2"), artist = w.Col("TPE1");
    TypeInto(w, title, w.Row("a.mp3"), "Mine");

    RunPython("import sys\nfrom mutagen.id3 import ID3,TIT2,TPE1\n"
              "t=ID3(sys.argv[1]);t.add(TIT2(encoding=3,text=['Theirs']));t.add(TPE1(encoding=3,text=['Outside']));t.save()\n"
              "t=ID3(sys.argv[2]);t.add(TIT2(encoding=3,text=['B outside']));t.save()\n",
              {lib.Path("a.mp3"), lib.Path("b.mp3")});
    const QDateTime later = QDateTime::currentDateTime().addSecs(60);
    SetModificationTime(lib.Path("a.mp3"), later);
    SetModificationTime(lib.Path("b.mp3"), later);
    ASSERT_TRUE(PumpUntil([&] {
        return w.table->GetCellText(title, w.Row("b.mp3")) == "B outside" &&
               w.table->GetCellText(artist, w.Row("a.mp3")) == "Outside";
    })) << w.Column("TIT2").toStdString() << " " << w.Column("TPE1").toStdString();
    EXPECT_EQ(w.table->GetCellText(title, w.Row("a.mp3")), "Mine");
    EXPECT_EQ(ModifiedNames(w), QStringList{"a.mp3"});

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }));
    EXPECT_EQ(TitleOf(lib.Path("a.mp3")), "Mine");
    EXPECT_EQ(Mutagen(lib.Path("a.mp3"), "TPE1"), "Outside");
    EXPECT_EQ(TitleOf(lib.Path("b.mp3")), "B outside");
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
}

// Files removed, renamed and added outside, a subfolder removed: a save
// reports the files it cannot reach and makes nothing anew; reload asks
// about the edits, then drops the vanished files (edited ones included) and
// reads what is there now.
TEST(Qa7Outside, ReloadAfterFilesVanishedWereRenamedOrAdded)
{
    TitledFolder lib({"a.mp3", "b.mp3", "c.mp3", "d.mp3", "s/e.mp3"});
    FormMainEnv env;
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 5));
    const int title = w.Col("TIT2");
    TypeInto(w, title, w.Row("a.mp3"), "Gone soon");
    TypeInto(w, title, w.Row("b.mp3"), "Given up");
    TypeInto(w, title, w.Row("e.mp3"), "Folder gone");

    ASSERT_TRUE(QFile::remove(lib.Path("a.mp3")));
    ASSERT_TRUE(QFile::rename(lib.Path("c.mp3"), lib.Path("c2.mp3")));
    lib.Add({"f.mp3"});
    ASSERT_TRUE(QDir(lib.Path("s")).removeRecursively());

    // Saving now: a and e are reported, b is saved, nothing is made anew.
    env.Answer(mrOk);
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return env.Asked.size() == 1; }));
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(env.Asked[0].text.contains(lib.Path("a.mp3")) && env.Asked[0].text.contains(lib.Path("s/e.mp3")))
        << AskedTexts(env).toStdString();
    EXPECT_EQ(TitleOf(lib.Path("b.mp3")), "Given up");
    EXPECT_EQ(Entries(lib.root), "b.mp3|c2.mp3|d.mp3|f.mp3");
    EXPECT_EQ(ModifiedNames(w), (QStringList{"a.mp3", "e.mp3"}));
    TypeInto(w, title, w.Row("b.mp3"), "Given up twice");

    // Reload asks about the three edited files; Cancel keeps everything.
    env.Asked.clear();
    ClickNode(w, NodeNamed(w, lib.root));
    env.Answer(mrCancel);
    RunCommand(w, "ActionReLoad");
    ASSERT_EQ(env.Asked.size(), 1);
    for (const char* n : {"a.mp3", "b.mp3", "s/e.mp3"})
        EXPECT_TRUE(env.Asked[0].text.contains(lib.Path(n))) << n << " " << env.Asked[0].text.toStdString();
    EXPECT_EQ(w.browser->Tree().FileCount(), 5);
    EXPECT_EQ(ModifiedNames(w).size(), 3);

    env.Answer(mrYes);
    RunCommand(w, "ActionReLoad");
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_TRUE(w.form->Files.ModifiedFiles.isEmpty()) << ModifiedNames(w).join('|').toStdString();
    EXPECT_EQ(NodeNamed(w, "s"), nullptr);
    ASSERT_TRUE(w.ShowFolder(lib.root, 4));
    QStringList rows = RowNames(w);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"b.mp3", "c2.mp3", "d.mp3", "f.mp3"}));
    EXPECT_EQ(w.table->GetCellText(title, w.Row("b.mp3")), "Given up");
    EXPECT_EQ(w.table->GetCellText(title, w.Row("f.mp3")), "f");

    // Nothing is left to save.
    env.Asked.clear();
    EXPECT_TRUE(env.Close());
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
}

// Every file of a folder renamed outside: reloading the folder drops the old
// names and shows the new ones (the folder stays open, though for a moment
// it held no file the tree knew).
TEST(Qa7Outside, ReloadOfAFolderWhoseFilesWereAllRenamedShowsTheNewNames)
{
    TitledFolder lib({"a.mp3", "s/b.mp3"});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 2));
    // The subfolder's file renamed, the subfolder reloaded.
    ASSERT_TRUE(QFile::rename(lib.Path("s/b.mp3"), lib.Path("s/b2.mp3")));
    ClickNode(w, NodeNamed(w, "s"));
    RunCommand(w, "ActionReLoad");
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    ASSERT_TRUE(w.ShowFolder("s", 1));
    EXPECT_EQ(RowNames(w), QStringList{"b2.mp3"});

    // Every file of the folder renamed, the folder reloaded.
    ASSERT_TRUE(QFile::rename(lib.Path("s/b2.mp3"), lib.Path("s/b3.mp3")));
    ASSERT_TRUE(QFile::rename(lib.Path("a.mp3"), lib.Path("a2.mp3")));
    ClickNode(w, NodeNamed(w, lib.root));
    RunCommand(w, "ActionReLoad");
    ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
    EXPECT_EQ(TopFolders(w), QStringList{lib.root});
    ASSERT_TRUE(w.ShowFolder(lib.root, 2));
    QStringList rows = RowNames(w);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"a2.mp3", "b3.mp3"}));
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
}

