// A save run over many files of which most cannot be saved: files without
// write permission, a file another program removed, a name too long for the
// file system. The user is told once (with the count where the names would
// be too many), the failed files stay modified and counted, nothing is half
// written, and a second run after the causes are mended saves them.
#include "qa7env.h"

TEST(Qa7SaveFailures, ManyFailuresAreCountedKeptAndSavedOnceMended)
{
    QStringList names;
    for (int i = 0; i < 16; ++i) names << QStringLiteral("%1.mp3").arg(i, 2, 10, QChar('0'));
    TitledFolder lib(names);
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 16));
    const int title = w.Col("TIT2"), name = w.Col("File_Name");
    TypeInto(w, title, 1, "Saved title");
    w.Click(title, 1);
    MoveAndClick(w, title, 16, Qt::ShiftModifier);
    w.Key(Qt::Key_D, Qt::ControlModifier);
    // 00 gets a name of 100 Japanese characters: 300 bytes, more than a name may hold.
    const QString longName = QString(100, QChar(0x97F3));
    TypeInto(w, name, w.Row("00.mp3"), longName);
    ASSERT_EQ(w.table->GetCellText(name, w.Row("00.mp3")), longName);
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), 16);

    QMap<QString, QString> before;
    for (int i = 1; i <= 12; ++i) {
        ::chmod(QFile::encodeName(lib.Path(names[i])).constData(), 0444);
        before[names[i]] = FileMd5(lib.Path(names[i]));
    }
    ASSERT_TRUE(QFile::remove(lib.Path("13.mp3")));

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return env.Asked.size() >= 2; }));
    ASSERT_TRUE(w.Settled());
    // The refused name says so itself; then one report counts the 14 failures.
    ASSERT_EQ(env.Asked.size(), 2) << AskedTexts(env).toStdString();
    EXPECT_TRUE(env.Asked[0].text.contains(lib.Path("00.mp3"))) << env.Asked[0].text.toStdString();
    EXPECT_TRUE(env.Asked[1].text.startsWith(QString::fromUtf8("14 個のファイル の保存に失敗しました。")))
        << env.Asked[1].text.toStdString();
    EXPECT_EQ(ModifiedNames(w).size(), 14) << ModifiedNames(w).join('|').toStdString();
    EXPECT_TRUE(w.form->Panes.StatusPanels[1]->text().contains("14")) << w.form->Panes.StatusPanels[1]->text().toStdString();
    EXPECT_TRUE(w.form->Action("ActionSave")->isEnabled());
    for (const QString& n : before.keys()) EXPECT_EQ(FileMd5(lib.Path(n)), before[n]) << n.toStdString();
    for (const char* n : {"14.mp3", "15.mp3"}) EXPECT_EQ(TitleOf(lib.Path(n)), "Saved title") << n;
    EXPECT_EQ(TitleOf(lib.Path("00.mp3")), "00");
    EXPECT_EQ(w.table->GetCellText(title, w.Row("05.mp3")), "Saved title");

    // The causes mended: the second run saves all but the vanished file, which it names.
    for (int i = 1; i <= 12; ++i) ::chmod(QFile::encodeName(lib.Path(names[i])).constData(), 0644);
    TypeInto(w, name, w.Row("00.mp3"), QString(60, QChar(0x97F3)));
    env.Asked.clear();
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return env.Asked.size() >= 1; }));
    ASSERT_TRUE(w.Settled());
    ASSERT_EQ(env.Asked.size(), 1) << AskedTexts(env).toStdString();
    EXPECT_TRUE(env.Asked[0].text.contains(lib.Path("13.mp3"))) << env.Asked[0].text.toStdString();
    EXPECT_EQ(ModifiedNames(w), QStringList{"13.mp3"});
    for (int i = 1; i <= 12; ++i) EXPECT_EQ(TitleOf(lib.Path(names[i])), "Saved title") << i;
    const QString renamed = lib.Path(QString(60, QChar(0x97F3)) + ".mp3");
    EXPECT_EQ(TitleOf(renamed), "Saved title");
    EXPECT_EQ(QDir(lib.root).entryList(QDir::Files | QDir::Hidden).size(), 15) << Entries(lib.root).toStdString();
}

// Two files given the same new name in the name column: the first takes it,
// the second is refused with a message and keeps its own file and edit.
TEST(Qa7SaveFailures, TwoFilesGivenOneNameNeitherIsLost)
{
    TitledFolder lib({"a.mp3", "b.mp3"}, "lib", true);
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 2));
    const int name = w.Col("File_Name"), title = w.Col("TIT2");
    TypeInto(w, title, w.Row("a.mp3"), "A title");
    TypeInto(w, title, w.Row("b.mp3"), "B title");
    TypeInto(w, name, w.Row("a.mp3"), "same");
    TypeInto(w, name, w.Row("b.mp3"), "same");
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return env.Asked.size() >= 2; }));
    ASSERT_TRUE(w.Settled());
    EXPECT_EQ(Entries(lib.root), "b.mp3|same.mp3");
    EXPECT_EQ(TitleOf(lib.Path("same.mp3")), "A title");
    EXPECT_EQ(TitleOf(lib.Path("b.mp3")), "b");
    EXPECT_EQ(DecodedAudioMd5(lib.Path("same.mp3")), lib.audio["a.mp3"]);
    EXPECT_EQ(DecodedAudioMd5(lib.Path("b.mp3")), lib.audio["b.mp3"]);
    EXPECT_EQ(ModifiedNames(w), QStringList{"b.mp3"});
    EXPECT_EQ(w.table->GetCellText(title, w.Row("b.mp3")), "B title");
    EXPECT_TRUE(AskedTexts(env).contains(lib.Path("b.mp3"))) << AskedTexts(env).toStdString();
}

// The report of a failed run names, after its general guess, what each
// file's write really met: a file without write permission and a file
// removed from a shell each say so.
TEST(Qa7SaveFailures, TheReportNamesWhatEachWriteMet)
{
    TitledFolder lib({"gone.mp3", "locked.mp3", "saved.mp3"});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 3));
    for (const char* name : {"gone.mp3", "locked.mp3", "saved.mp3"}) TypeInto(w, w.Col("TIT2"), w.Row(name), "New");
    ::chmod(QFile::encodeName(lib.Path("locked.mp3")).constData(), 0444);
    ASSERT_TRUE(QFile::remove(lib.Path("gone.mp3")));
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(PumpUntil([&] { return !env.Asked.isEmpty(); }));
    ASSERT_TRUE(w.Settled());
    ASSERT_EQ(env.Asked.size(), 1) << AskedTexts(env).toStdString();
    const QStringList lines = env.Asked[0].text.split('\n');
    EXPECT_TRUE(env.Asked[0].text.contains(QString::fromUtf8("[推定原因] ファイルが他のアプリで使用中"))) << lines.join('\n').toStdString();
    const auto reasonOf = [&](const QString& name) {
        for (const QString& line : lines)
            if (line.startsWith(name + ": ")) return line.mid(name.size() + 2);
        return QString();
    };
    EXPECT_TRUE(reasonOf("locked.mp3").contains("read-only")) << lines.join('\n').toStdString();
    EXPECT_TRUE(reasonOf("gone.mp3").contains("No such file")) << lines.join('\n').toStdString();
    EXPECT_EQ(reasonOf("saved.mp3"), "");
    EXPECT_EQ(TitleOf(lib.Path("saved.mp3")), "New");
}
