// Saves that cannot be carried out as asked: a read-only file, a file removed
// or changed on disk since it was read, a folder nothing can be written in.
// The user is told which files failed, no file is half-written, no audio byte
// changes, and the table shows what the files really hold.
#include "qa4env.h"

#include <sys/time.h>
#include <utime.h>

namespace {

bool Modified(E2eWindow& w, const QString& name)
{
    for (TTreeNode* n : w.form->Files.ModifiedFiles)
        if (n->Text == name) return true;
    return false;
}

} // namespace

TEST(Qa4Save, FailedSavesAreReportedAndLeaveTheFilesWhole)
{
    MixedFormats music({{"A", "Band", "Disc"}, {"B", "Band", "Disc"}, {"C", "Band", "Disc"}, {"D", "Band", "Disc"}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int title = w.Col("TIT2");
    for (const QString& name : music.names) TypeInto(w, title, w.Row(name), "New " + name);
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), 4);

    const QString readOnly = music.Path("a.mp3"), removed = music.Path("d.mp3"), changed = music.Path("c.m4a");
    ::chmod(QFile::encodeName(readOnly).constData(), 0444);
    const QString readOnlyMd5 = FileMd5(readOnly);
    QFile::remove(removed);
    // Another program sets the artist of the M4A file meanwhile (its time moves on).
    RunPython("import mutagen,sys\nf=mutagen.File(sys.argv[1])\nf['\\xa9ART']=['Elsewhere']\nf.save()\n", {changed});
    const qint64 later = QFileInfo(changed).lastModified().toSecsSinceEpoch() + 20;
    struct utimbuf times{later, later};
    ::utime(QFile::encodeName(changed).constData(), &times);

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    PumpUntil([&] { return w.form->Files.ModifiedFiles.size() <= 2; });
    ASSERT_TRUE(w.Settled());
    Grab(w.form, "save_failed");
    const QString asked = AskedTexts(env);
    EXPECT_TRUE(asked.contains("a.mp3")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("d.mp3")) << asked.toStdString();
    EXPECT_FALSE(asked.contains("b.flac")) << asked.toStdString();

    // The read-only file is as it was, and still waits with its edit.
    EXPECT_EQ(FileMd5(readOnly), readOnlyMd5);
    EXPECT_TRUE(Modified(w, "a.mp3"));
    EXPECT_EQ(w.table->GetCellText(title, w.Row("a.mp3")), "New a.mp3");
    // No file appeared in place of the removed one, and no temporary file is left.
    EXPECT_FALSE(QFile::exists(removed));
    EXPECT_EQ(Entries(music.root), "a.mp3|b.flac|c.m4a");
    // The others are saved, the changed one with both changes.
    EXPECT_EQ(MutagenTitle(music.Path("b.flac")), "New b.flac");
    EXPECT_EQ(MutagenTitle(changed), "New c.m4a");
    EXPECT_EQ(Mutagen(changed, QString::fromUtf8("\xc2\xa9" "ART")), "Elsewhere");
    EXPECT_EQ(w.table->GetCellText(w.Col("TPE1"), w.Row("c.m4a")), "Elsewhere");
    for (const QString& name : {QString("a.mp3"), QString("b.flac"), QString("c.m4a")})
        EXPECT_EQ(DecodedAudioMd5(music.Path(name)), music.audio[name]) << name.toStdString();
}

// Another program rewrote the files' tags a moment after they were read (too
// soon to count as a change): the save writes over the file as it is now, its
// tag area grown or shrunk, and the audio stays whole.
TEST(Qa4Save, ASaveRightAfterAnotherProgramRewroteTheTagsKeepsTheAudio)
{
    MixedFormats music({{"A", "Band", "Disc"}, {"B", "Band", "Disc"}, {"C", "Band", "Disc"}, {"D", "Band", "Disc"}});
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    const int title = w.Col("TIT2");
    for (const QString& name : music.names) TypeInto(w, title, w.Row(name), "New " + name);
    // a and b get a large comment (the tag grows), c and d lose every tag but the title.
    RunPython("import sys,mutagen\n"
              "for p in sys.argv[1:3]:\n"
              "  f=mutagen.File(p,easy=False)\n"
              "  if p.endswith('.mp3'):\n"
              "    from mutagen.id3 import COMM\n"
              "    f.tags.add(COMM(encoding=3,lang='eng',desc='',text=['x'*50000]))\n"
              "  else: f['comment']=['x'*50000]\n"
              "  f.save()\n"
              "for p in sys.argv[3:5]:\n"
              "  f=mutagen.File(p,easy=True)\n"
              "  t=f['title']\n"
              "  f.delete()\n"
              "  f=mutagen.File(p,easy=True)\n"
              "  if f.tags is None: f.add_tags()\n"
              "  f['title']=t\n"
              "  f.save()\n",
              {music.Path("a.mp3"), music.Path("b.flac"), music.Path("c.m4a"), music.Path("d.mp3")});
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); });
    ASSERT_TRUE(w.Settled());
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    for (const QString& name : music.names) {
        EXPECT_EQ(MutagenTitle(music.Path(name)), "New " + name);
        EXPECT_EQ(DecodedAudioMd5(music.Path(name)), music.audio[name]) << name.toStdString();
    }
}

// A save stopped by the user part way (the save command again while it runs):
// every file is either saved whole or not touched and still modified, and no
// temporary file is left behind.
TEST(Qa4Save, ASaveStoppedMidwayLeavesEachFileSavedOrUntouched)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/many";
    QDir().mkpath(root);
    const char* fixtures[] = {"id3v23.mp3", "tagged.flac", "tagged.m4a"};
    const char* exts[] = {"mp3", "flac", "m4a"};
    QMap<QString, QString> audio, whole;
    for (int i = 0; i < 24; ++i) {
        const QString name = QStringLiteral("%1.%2").arg(i, 2, 10, QChar('0')).arg(exts[i % 3]);
        CopyFixtureTo(fixtures[i % 3], root + "/" + name);
        ::chmod(QFile::encodeName(root + "/" + name).constData(), 0644);
        audio[name] = DecodedAudioMd5(root + "/" + name);
        whole[name] = FileMd5(root + "/" + name);
    }
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {root});
    ASSERT_TRUE(w.ReadAndShow(root, 24));
    const int album = w.Col("TALB");
    TypeInto(w, album, 1, "Fresh album " + QString(3000, QChar('x')));
    w.Click(album, 1);
    MoveAndClick(w, album, 24, Qt::ShiftModifier);
    w.Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), 24);

    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.size() < 24; }));
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    ASSERT_TRUE(w.Settled());
    const int left = w.form->Files.ModifiedFiles.size();
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();
    EXPECT_GT(left, 0);
    EXPECT_LT(left, 24);
    QStringList modified;
    for (TTreeNode* n : w.form->Files.ModifiedFiles) modified << n->Text;
    for (const QString& name : audio.keys()) {
        const QString path = root + "/" + name;
        EXPECT_EQ(DecodedAudioMd5(path), audio[name]) << name.toStdString();
        if (modified.contains(name)) EXPECT_EQ(FileMd5(path), whole[name]) << name.toStdString();
        else EXPECT_NE(FileMd5(path), whole[name]) << name.toStdString();
    }
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), 24) << Entries(root).toStdString();
}

// A folder in which no file can be made or renamed (immutable): a tag that
// fits in place is written, one that needs the file rewritten fails, is
// reported, and leaves the file as it was.
TEST(Qa4Save, AFolderThatCannotBeWrittenInKeepsItsFilesWhole)
{
    MixedFormats music({{"A", "Band", "Disc"}, {"B", "Band", "Disc"}, {"C", "Band", "Disc"}, {"D", "Band", "Disc"}});
    if (RunProcess("chattr", {"+i", music.root}).exitCode != 0) GTEST_SKIP() << "no immutable folders here";
    struct Unlock {
        QString root;
        ~Unlock() { RunProcess("chattr", {"-i", root}); }
    } unlock{music.root};
    FormMainEnv env;
    env.Answer(mrOk);
    E2eWindow w(env, {music.root});
    ASSERT_TRUE(w.ReadAndShow(music.root, 4));
    QMap<QString, QString> whole;
    for (const QString& name : music.names) whole[name] = FileMd5(music.Path(name));
    const int title = w.Col("TIT2");
    // a and b get a short title (fits in place), c and d a long one.
    TypeInto(w, title, w.Row("a.mp3"), "Short");
    TypeInto(w, title, w.Row("b.flac"), "Short");
    TypeInto(w, title, w.Row("c.m4a"), QString(20000, QChar('c')));
    TypeInto(w, title, w.Row("d.mp3"), QString(20000, QChar('d')));
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(w.SaveDone());
    PumpUntil([&] { return w.form->Files.ModifiedFiles.size() <= 2; });
    ASSERT_TRUE(w.Settled());
    const QString asked = AskedTexts(env);
    QStringList modified;
    for (TTreeNode* n : w.form->Files.ModifiedFiles) modified << n->Text;
    for (const QString& name : music.names) {
        const QString path = music.Path(name);
        EXPECT_EQ(DecodedAudioMd5(path), music.audio[name]) << name.toStdString();
        if (modified.contains(name)) {
            EXPECT_EQ(FileMd5(path), whole[name]) << name.toStdString();
            EXPECT_TRUE(asked.contains(name)) << name.toStdString();
        } else {
            EXPECT_EQ(MutagenTitle(path), w.table->GetCellText(title, w.Row(name))) << name.toStdString();
        }
    }
    EXPECT_EQ(Entries(music.root), music.names.join('|'));
}
