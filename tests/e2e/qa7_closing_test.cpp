// Closing the window with unsaved edits, as a user meets it: the question
// names the files (an edit still being typed counts), Cancel keeps the window
// and the edits, Yes saves and closes unless a save fails, No closes and
// leaves the files as they were; closing while a save runs lets it finish
// each file whole.
#include "qa7env.h"

TEST(Qa7Closing, EachAnswerToTheUnsavedFilesQuestion)
{
    TitledFolder lib({"a.mp3", "b.mp3", "c.mp3"}, "lib", true);
    FormMainEnv env;
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 3));
    const int title = w.Col("TIT2");
    TypeInto(w, title, w.Row("a.mp3"), "New a");
    // b's new title is still being typed when the window is closed.
    w.Click(title, w.Row("b.mp3"));
    w.Key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_NE(w.form->Edit.CellEditor, nullptr);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    w.Type("New b");

    env.Answer(mrCancel);
    EXPECT_FALSE(env.Close());
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_TRUE(env.Asked[0].text.contains(lib.Path("a.mp3")) && env.Asked[0].text.contains(lib.Path("b.mp3")))
        << env.Asked[0].text.toStdString();
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(w.table->GetCellText(title, w.Row("b.mp3")), "New b");
    EXPECT_EQ(ModifiedNames(w), (QStringList{"a.mp3", "b.mp3"}));

    // Yes with a file that cannot be written: the others are saved, the
    // failure is reported, and the window stays open with that edit.
    ::chmod(QFile::encodeName(lib.Path("b.mp3")).constData(), 0444);
    env.Asked.clear();
    env.Answer([](const TMessageRequest& r) { return r.buttons & mbYes ? mrYes : mrOk; });
    EXPECT_FALSE(env.Close());
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return env.Asked.size() == 2; }));
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(env.Asked[1].text.contains(lib.Path("b.mp3"))) << AskedTexts(env).toStdString();
    EXPECT_FALSE(env.Asked[1].text.contains(lib.Path("a.mp3")));
    EXPECT_TRUE(w.form->isVisible());
    EXPECT_EQ(ModifiedNames(w), QStringList{"b.mp3"});
    EXPECT_EQ(TitleOf(lib.Path("a.mp3")), "New a");

    // No: the window closes and b stays as it was on disk.
    env.Asked.clear();
    env.Answer(mrNo);
    EXPECT_TRUE(env.Close());
    ASSERT_EQ(env.Asked.size(), 1);
    EXPECT_TRUE(env.Asked[0].text.contains(lib.Path("b.mp3")));
    EXPECT_FALSE(env.Asked[0].text.contains(lib.Path("a.mp3")));
    EXPECT_EQ(TitleOf(lib.Path("b.mp3")), "b");
    for (const QString& n : {QString("a.mp3"), QString("b.mp3")})
        EXPECT_EQ(DecodedAudioMd5(lib.Path(n)), lib.audio[n]) << n.toStdString();
}

// Yes when every file can be written: the save runs and the window closes by itself.
TEST(Qa7Closing, YesSavesEverythingAndTheWindowClosesByItself)
{
    TitledFolder lib({"a.mp3", "b.mp3"});
    FormMainEnv env;
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 2));
    const int title = w.Col("TIT2");
    TypeInto(w, title, 1, "One");
    TypeInto(w, title, 2, "Two");
    env.Answer(mrYes);
    EXPECT_FALSE(env.Close());
    ASSERT_TRUE(PumpUntil([&] { return !w.form->isVisible(); }));
    EXPECT_EQ(env.Asked.size(), 1) << AskedTexts(env).toStdString();
    QStringList titles{TitleOf(lib.Path("a.mp3")), TitleOf(lib.Path("b.mp3"))};
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"One", "Two"}));
}

// The window closed (No to saving) while a save run goes on over many files:
// closing waits for it, and every file is either saved whole or untouched.
TEST(Qa7Closing, ClosingWhileASaveRunsLeavesEveryFileWhole)
{
    QStringList names;
    for (int i = 0; i < 80; ++i) names << QStringLiteral("%1.mp3").arg(i, 2, 10, QChar('0'));
    TitledFolder lib(names);
    QMap<QString, QString> before;
    for (const QString& n : names) before[n] = FileMd5(lib.Path(n));
    const QString audio = DecodedAudioMd5(lib.Path(names[0]));
    FormMainEnv env;
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 80));
    const int album = w.Col("TALB");
    TypeInto(w, album, 1, "Closing album " + QString(2000, QChar('z')));
    // The album column selected down to the last row, scrolled into view
    // for the Shift click (no click reaches a row below the view).
    w.Click(album, 1);
    w.grid->SetTopRow(60);
    MoveAndClick(w, album, 80, Qt::ShiftModifier);
    w.Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), 80);
    for (int row = 1; row <= 80; ++row) ASSERT_TRUE(w.M(row).Values("TALB").startsWith("Closing album")) << row;

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.size() < 80; }));
    env.Answer(mrNo);
    QElapsedTimer closing;
    closing.start();
    EXPECT_TRUE(env.Close());
    // The window waits up to a minute for the run before it stops it; a slow
    // machine may use all of that, only a hang takes much longer.
    EXPECT_LT(closing.elapsed(), 180000);
    EXPECT_FALSE(w.form->isVisible());
    env.Destroy();

    for (const QString& n : names) {
        const QString path = lib.Path(n);
        const QString album = Mutagen(path, "TALB");
        if (FileMd5(path) != before[n]) EXPECT_TRUE(album.startsWith("Closing album")) << n.toStdString();
        else EXPECT_EQ(album, "lib") << n.toStdString();
    }
    EXPECT_EQ(DecodedAudioMd5(lib.Path(names.last())), audio);
    EXPECT_EQ(QDir(lib.root).entryList(QDir::Files | QDir::Hidden).size(), 80) << Entries(lib.root).toStdString();
}
