// Files and folders opened every way a user opens them (command line, drop,
// menu) and filtered, in a run that reads them from the tag cache: they land
// where the run that parsed them put them, and an edit made through a filter
// list reaches the one file it was made on.
#include "qa10env.h"

TEST(Qa10CachedWays, FilesAndFoldersOpenedByCommandLineDropAndMenuComeBackFromTheCacheInTheirPlaces)
{
    TitledFolder lib({"d1/a.mp3", "d1/other.mp3", QString::fromUtf8("d2/ü b.mp3"), "d3/c.mp3", "d3/deep/e.mp3", "d4/f.mp3"});
    FormMainEnv env;
    env.Answer(mrOk);
    QStringList tree[2];
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        E2eWindow w(env, {lib.Path("d1/a.mp3"), lib.Path(QString::fromUtf8("d2/ü b.mp3"))});
        ASSERT_TRUE(w.WaitRead(2));
        ASSERT_NO_FATAL_FAILURE(DropOnTable(w, lib.Path("d3")));
        ASSERT_TRUE(w.WaitRead(4));
        w.browser->ChooseFiles = [&](const QString&) { return QStringList{lib.Path("d4/f.mp3")}; };
        RunCommand(w, "ActionOpenFiles");
        ASSERT_TRUE(w.WaitRead(5));
        tree[run] = TreeFiles(w);
        EXPECT_EQ(FilesFromCache(w), run == 0 ? 0 : 5);
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    ExpectEachFileAtItsPath(tree[0]);
    EXPECT_EQ(tree[1], tree[0]);
}

// The filter lists of a folder read from the cache offer the values of files
// never shown yet; an edit made in the narrowed table is saved into its file.
TEST(Qa10CachedWays, AFilterOnAFolderReadFromTheCacheNarrowsToTheRightFilesAndTheirEditsAreSaved)
{
    TitledFolder lib({"rock/1.mp3", "rock/2.mp3", "jazz/3.mp3", "jazz/4.mp3", "pop/5.mp3"});
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {lib.root});
        ASSERT_TRUE(w.WaitRead(5));
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 5));
    ASSERT_EQ(FilesFromCache(w), 5);
    QListWidget* genres = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (genres = FilterListWith(w, "jazz")) != nullptr; }));
    ClickFilterRow(genres, genres->row(genres->findItems("jazz", Qt::MatchExactly)[0]));
    ASSERT_TRUE(PumpUntil([&] { return RowNames(w) == QStringList{"3.mp3", "4.mp3"}; })) << RowNames(w).join('|').toStdString();
    w.grid->setFocus();
    const int title = w.Col("TIT2");
    TypeInto(w, title, w.Row("4.mp3"), "Filtered edit");
    EXPECT_EQ(ModifiedNames(w), QStringList{"4.mp3"});
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_EQ(TitleOf(lib.Path("jazz/4.mp3")), "Filtered edit");
    for (const char* other : {"rock/1.mp3", "rock/2.mp3", "jazz/3.mp3", "pop/5.mp3"})
        EXPECT_EQ(TitleOf(lib.Path(other)), QString::fromLatin1(other).section('/', 1).chopped(4));
    EXPECT_EQ(RowNames(w), (QStringList{"3.mp3", "4.mp3"}));
    EXPECT_EQ(w.table->GetCellText(title, w.Row("4.mp3")), "Filtered edit");
}
