// Folders opened again in a later run of the program, read from the tag cache
// the first run wrote as it closed: the same files in the same places, with
// edits made in between kept, folders closed or read again while the cache is
// read, and files changed on disk since shown as they are now.
#include "qa10env.h"

#include <QFile>
#include <algorithm>
#include <unistd.h>

namespace {

// `count` names "<folder>/<prefix> NN.mp3".
QStringList Names(const QString& folder, const QString& prefix, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("%1%2 %3.mp3").arg(folder.isEmpty() ? QString() : folder + "/", prefix).arg(i, 2, 10, QChar('0'));
    return out;
}

// A library of nested folders, two and three levels deep, with spaces and
// letters beyond ASCII in the names, a link to a folder outside it and a link
// back to itself.
struct NestedLibrary {
    QStringList names = Names("", "top", 20) + Names("a b", "eins", 60) + Names(QString::fromUtf8("a b/Ünïcode ä"), "zwei", 60) +
                        Names(QString::fromUtf8("a b/Ünïcode ä/深い 三"), QString::fromUtf8("三"), 60) + Names("c", "x", 60);
    TitledFolder lib{names};
    TitledFolder outside{Names("", "far", 30), "outside"};
    NestedLibrary()
    {
        ::symlink(QFile::encodeName(outside.root).constData(), QFile::encodeName(lib.Path("c/elsewhere")).constData());
        ::symlink("../..", QFile::encodeName(lib.Path(QString::fromUtf8("a b/Ünïcode ä/深い 三/loop"))).constData());
    }
    static constexpr int kFiles = 290;
};

} // namespace

TEST(Qa10CachedOpen, ANestedLibraryReadAgainFromTheCacheShowsTheSameFilesInTheSamePlaces)
{
    NestedLibrary n;
    FormMainEnv env;
    env.Answer(mrOk);
    QStringList tree[2], table[2];
    for (int run = 0; run < 2; ++run) {
        E2eWindow w(env, {n.lib.root});
        ASSERT_TRUE(w.ReadAndShow(n.lib.root, NestedLibrary::kFiles)) << run << " " << w.browser->Tree().FileCount();
        tree[run] = TreeFiles(w);
        table[run] = TableFiles(w);
        EXPECT_EQ(FilesFromCache(w), run == 0 ? 0 : NestedLibrary::kFiles) << run;
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    ExpectEachFileAtItsPath(tree[0]);
    EXPECT_TRUE(tree[0].contains(n.lib.Path(QString::fromUtf8("a b/Ünïcode ä/深い 三/三 59.mp3 => ")) +
                                 n.lib.Path(QString::fromUtf8("a b/Ünïcode ä/深い 三/三 59.mp3"))));
    EXPECT_TRUE(tree[0].contains(n.lib.Path("c/elsewhere/far 00.mp3 => ") + n.lib.Path("c/elsewhere/far 00.mp3")));
    EXPECT_EQ(tree[0].size(), NestedLibrary::kFiles);
    EXPECT_EQ(tree[1], tree[0]);
    EXPECT_EQ(table[1], table[0]);
    EXPECT_TRUE(table[0].contains(n.lib.Path(QString::fromUtf8("a b/Ünïcode ä/zwei 07.mp3")) + " | zwei 07"));
}

namespace {

// Opens `folder` from the menu, as the user picks it in the folder chooser.
void OpenFromMenu(E2eWindow& w, const QString& folder)
{
    w.browser->ChooseFolder = [folder](QString& chosen) {
        chosen = folder;
        return true;
    };
    RunCommand(w, "ActionOpenFolder");
}

// Each file of the tree once: no two nodes for one file.
void ExpectEachFileOnce(E2eWindow& w, int files)
{
    const QStringList lines = TreeFiles(w);
    EXPECT_EQ(lines.size(), files);
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()).size(), files);
}

} // namespace

// With the cache filled by an earlier run: a subfolder opened first and its
// parent later, then the reverse; an edit made in between stays, and every
// file has one node.
TEST(Qa10CachedOpen, SubfolderAndParentOpenedEitherWayFromTheCacheKeepOneNodePerFileAndTheEdit)
{
    NestedLibrary n;
    const QString sub = n.lib.Path("a b");
    constexpr int kSubFiles = 180;
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {n.lib.root});
        ASSERT_TRUE(w.WaitRead(NestedLibrary::kFiles));
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    const QString edited = QString::fromUtf8("Ünïcode ä/zwei 03.mp3");
    for (const bool subFirst : {true, false}) {
        SCOPED_TRACE(subFirst ? "subfolder first" : "parent first");
        E2eWindow w(env, {subFirst ? sub : n.lib.root});
        const int first = subFirst ? kSubFiles : NestedLibrary::kFiles;
        ASSERT_TRUE(w.ReadAndShow(subFirst ? sub : n.lib.root, first));
        EXPECT_EQ(FilesFromCache(w), first);
        const int title = w.Col("TIT2");
        const int row = w.Row("zwei 03.mp3");
        ASSERT_GT(row, 0);
        w.grid->SetTopRow(row);
        w.grid->viewport()->repaint();
        TypeInto(w, title, row, "Between");
        ASSERT_EQ(ModifiedNames(w), QStringList{"zwei 03.mp3"});

        OpenFromMenu(w, subFirst ? n.lib.root : sub);
        ASSERT_TRUE(PumpUntil([&] { return !w.browser->Opening().IsReading(); }));
        EXPECT_EQ(TopFolders(w), QStringList{n.lib.root});
        ExpectEachFileOnce(w, NestedLibrary::kFiles);
        ASSERT_TRUE(w.ShowFolder(n.lib.root, NestedLibrary::kFiles));
        EXPECT_EQ(w.table->GetCellText(title, w.Row("zwei 03.mp3")), "Between");
        EXPECT_EQ(w.M(w.Row("zwei 03.mp3")).FileName, n.lib.Path("a b/" + edited));
        EXPECT_EQ(ModifiedNames(w), QStringList{"zwei 03.mp3"});
        // Left unsaved: the next run starts from the files as they are.
        env.Answer(mrNo);
        ASSERT_TRUE(env.Close());
        env.Destroy();
        env.Answer(mrOk);
    }
}

// A folder closed while it is read from the cache, and a folder read again
// (replacing its files) while it is read: the window stays whole, no file of
// the closed folder comes in later, and the status text and the progress
// panel end.
TEST(Qa10CachedOpen, ClosingOrReloadingAFolderWhileItIsReadFromTheCacheEndsCleanly)
{
    QTemporaryDir dir;
    const QString big = dir.path() + "/big", small = dir.path() + "/small";
    ASSERT_TRUE(HardLinkedFolder(big, 40, 200));
    ASSERT_TRUE(HardLinkedFolder(small, 1, 5));
    constexpr int kBig = 8000, kSmall = 5;
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {big, small});
        ASSERT_TRUE(PumpUntil([&] { return w.browser->Tree().FileCount() == kBig + kSmall && !w.browser->Opening().IsReading(); },
                              300000));
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    const auto ended = [](E2eWindow& w) {
        return PumpUntil([&] {
            return !w.browser->Opening().IsReading() && !w.form->Panes.PanelReadProgress->isVisible() &&
                   !w.form->Panes.StatusPanels[0]->text().startsWith("Reading");
        });
    };
    {
        SCOPED_TRACE("closed");
        E2eWindow w(env, {small, big});
        ASSERT_TRUE(PumpUntil([&] { return NodeNamed(w, big) && w.browser->Tree().FileCount() > kSmall; }, 60000));
        ClickNode(w, NodeNamed(w, big));
        RunCommand(w, "ActionClose");
        EXPECT_EQ(TopFolders(w), QStringList{small});
        ASSERT_TRUE(ended(w));
        // Nothing of the closed folder arrives afterwards.
        QTest::qWait(200);
        EXPECT_EQ(TopFolders(w), QStringList{small});
        EXPECT_EQ(w.browser->Tree().FileCount(), kSmall);
        EXPECT_TRUE(ended(w));
        ASSERT_TRUE(w.ShowFolder(small, kSmall));
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    {
        SCOPED_TRACE("read again");
        E2eWindow w(env, {big});
        ASSERT_TRUE(PumpUntil([&] { return NodeNamed(w, big) && w.browser->Tree().FileCount() > 0; }, 60000));
        ClickNode(w, NodeNamed(w, big));
        RunCommand(w, "ActionReLoad");
        ASSERT_TRUE(w.WaitRead(kBig)) << w.browser->Tree().FileCount() << " " << w.browser->Opening().IsReading();
        ASSERT_TRUE(ended(w));
        ExpectEachFileOnce(w, kBig);
        EXPECT_EQ(TopFolders(w), QStringList{big});
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
}

// Files changed by other programs between two runs show as they are now: a
// file that grew, one rewritten in place at the same size, one removed and
// one added. The files nobody changed still come from the cache.
TEST(Qa10CachedOpen, FilesChangedOnDiskBetweenRunsShowTheirNewState)
{
    TitledFolder lib({"d/grown.mp3", "d/same size.mp3", "d/removed.mp3", "d/kept.mp3", "kept too.mp3"});
    // Written an hour ago: the cache takes a file whose time is within a few
    // seconds of its record's as unchanged.
    RunPython("import os,sys,time\nfor p in sys.argv[1:]: os.utime(p,(time.time()-3600,)*2)\n",
              {lib.Path("d/grown.mp3"), lib.Path("d/same size.mp3"), lib.Path("d/kept.mp3"), lib.Path("kept too.mp3")});
    FormMainEnv env;
    env.Answer(mrOk);
    {
        E2eWindow w(env, {lib.root});
        ASSERT_TRUE(w.ReadAndShow(lib.root, 5));
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    const qint64 sizeBefore = QFileInfo(lib.Path("d/same size.mp3")).size();
    RunPython("import sys\nfrom mutagen.id3 import ID3,TIT2,COMM\n"
              "t=ID3(sys.argv[1]);t.add(TIT2(encoding=3,text=['Grown']));t.add(COMM(encoding=3,lang='eng',desc='',text=['x'*5000]));t.save(sys.argv[1])\n"
              "d=open(sys.argv[2],'rb').read();d=d.replace(b'same size',b'SAME SIZE',1);open(sys.argv[2],'wb').write(d)\n",
              {lib.Path("d/grown.mp3"), lib.Path("d/same size.mp3")});
    ASSERT_EQ(QFileInfo(lib.Path("d/same size.mp3")).size(), sizeBefore);
    ASSERT_EQ(TitleOf(lib.Path("d/same size.mp3")), "SAME SIZE");
    ASSERT_TRUE(QFile::remove(lib.Path("d/removed.mp3")));
    lib.Add({"d/new.mp3"});

    E2eWindow w(env, {lib.root});
    ASSERT_TRUE(w.ReadAndShow(lib.root, 5));
    EXPECT_EQ(TableFiles(w), (QStringList{lib.Path("d/grown.mp3") + " | Grown", lib.Path("d/kept.mp3") + " | kept",
                                          lib.Path("d/new.mp3") + " | new", lib.Path("d/same size.mp3") + " | SAME SIZE",
                                          lib.Path("kept too.mp3") + " | kept too"}));
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(bool(w.M(r).FromCache), w.M(r).FileName.contains("kept")) << w.M(r).FileName.toStdString();
}

// A FLAC image whose cue sheet another program edited between two runs: the
// second run reads the image again rather than showing the tracks its cache
// record holds, and a third run takes the record stored with the new sheet.
TEST(Qa10CachedOpen, AnImageWhoseCueFileChangedBetweenRunsShowsTheSheetAsItIsNow)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/rip";
    QDir().mkpath(root);
    const QString flac = root + "/album.flac", cue = root + "/album.flac.cue";
    RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=22050:duration=4",
                          "-c:a", "flac", "-metadata", "album=Image Album", flac});
    const QByteArray sheet = "FILE \"album.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"First\"\r\n    INDEX 01 00:00:00\r\n"
                             "  TRACK 02 AUDIO\r\n    TITLE \"Second\"\r\n    INDEX 01 00:02:00\r\n";
    WriteAll(cue, sheet);
    FormMainEnv env;
    env.Answer(mrOk);
    const struct {
        const char* titles;
        int fromCache;
    } runs[] = {{"First\r\nSecond", 0}, {"First\r\nFrom Outside", 0}, {"First\r\nFrom Outside", 1}};
    for (int run = 0; run < 3; ++run) {
        E2eWindow w(env, {root});
        ASSERT_TRUE(w.ReadAndShow(root, 1)) << run;
        EXPECT_EQ(w.Column("TIT2"), runs[run].titles) << run;
        EXPECT_EQ(FilesFromCache(w), runs[run].fromCache) << run;
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
        if (run == 0) WriteAll(cue, QByteArray(sheet).replace("\"Second\"", "\"From Outside\""));
    }
}

TEST(Qa10CachedOpen, FilesFromTheCacheShowTheirValuesAndGetTheirLinesOnceTheWindowIsIdle)
{
    TitledFolder lib{Names("", "song", 40)};
    FormMainEnv env;
    env.Answer(mrOk);
    QStringList table[2];
    for (int run = 0; run < 2; ++run) {
        E2eWindow w(env, {lib.root});
        ASSERT_TRUE(w.ReadAndShow(lib.root, 40)) << run;
        EXPECT_EQ(FilesFromCache(w), run == 0 ? 0 : 40) << run;
        // The table was sorted and listed from the records; their lines are
        // made in the idle time after the reading, with no action asking.
        EXPECT_TRUE(PumpUntil(
            [&] {
                const QList<TTagList*> models = w.form->Files.OpenTagLists();
                return std::all_of(models.begin(), models.end(), [](const TTagList* m) { return m->LinesMade(); });
            },
            5000))
            << run;
        table[run] = TableFiles(w);
        NoLastFolders(w);
        ASSERT_TRUE(env.Close());
        env.Destroy();
    }
    EXPECT_EQ(table[0].size(), 40);
    EXPECT_EQ(table[1], table[0]);
}
