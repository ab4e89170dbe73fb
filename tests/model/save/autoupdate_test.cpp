// The refresh of files changed on disk: a file another program changed is read
// again off the main thread, keeping the user's pending edits; a file whose
// time moved by 5 seconds or less, or that is busy, is left alone. A pass asks
// only the files the system reported, and every file of a folder it cannot
// watch.
#include "model/save/saverun.h"
#include "model/save/savetest.h"
#include "model/save/shownfilewatch.h"
#include "model/save/threadautoupdate.h"
#include "model/tree/foldertree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <sys/stat.h>

TEST(AutoUpdate, ATimeMovedByMoreThanFiveWholeSecondsCounts)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    QDateTime base = QDateTime::currentDateTime().addSecs(-100);
    base = base.addMSecs(-base.time().msec());
    SetModificationTime(path, base);
    TDateTime age;
    ASSERT_TRUE(FileAgeDateTime(path, age));
    SetModificationTime(path, base.addSecs(5));
    EXPECT_FALSE(FileChangedSince(path, age));
    SetModificationTime(path, base.addSecs(6));
    EXPECT_TRUE(FileChangedSince(path, age));
    EXPECT_FALSE(FileChangedSince(dir.filePath("missing.mp3"), age));
}

TEST_F(SaveTags, AFileChangedOnDiskIsReadAgainKeepingPendingEdits)
{
    QTemporaryDir dir;
    TFolderTree tree;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    auto owned = std::make_unique<TTagList>(path, false, 0, 0);
    QString artist = "Edited artist";
    ASSERT_TRUE(owned->SetTagValue("TPE1", artist));
    TTreeNode* node = tree.InsertFileNode(tree.FindOrAddFolderNode(tree.RootNode(), dir.path()), "id3v23.mp3",
                                          std::move(owned), false);
    TTagList* model = node->Data();

    QList<TTagList*> held;
    int refreshed = 0;
    TSaveRunHost runHost;
    QList<TTreeNode*> modified, failed;
    runHost.ModifiedFiles = &modified;
    runHost.FailedFiles = &failed;
    TSaveRun run(runHost);
    TAutoUpdateHost host;
    host.PassPauseMs = 20;
    host.ReloadDelayMs = 10;
    host.ShownFiles = [&] {
        return QList<TAutoUpdateHost::TShownFile>{{node->Handle(), model->FileName, model->FileAgeAtRead, {}, false}};
    };
    host.Hold = [&](TNodeHandle h) -> TTagList* {
        TTreeNode* n = tree.Find(h);
        if (!n || !n->Data() || run.IsBusy(n->Data())) return nullptr;
        run.Pin(n->Data());
        held << n->Data();
        return n->Data();
    };
    host.Refreshed = [&](TNodeHandle, TTagList* m) {
        run.Unpin(m);
        ++refreshed;
    };

    // Another program writes a composer and a new artist.
    const ProcessResult r = RunPython("import mutagen.id3 as i,sys\nt=i.ID3(sys.argv[1])\n"
                                      "t.add(i.TCOM(encoding=3,text=['From outside']))\n"
                                      "t.add(i.TPE1(encoding=3,text=['Outside artist']))\nt.save(sys.argv[1])",
                                      {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    SetModificationTime(path, QDateTime::currentDateTime().addSecs(30));

    auto* thread = new TThreadAutoUpdate(host);
    QElapsedTimer t;
    t.start();
    while (refreshed == 0 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    thread->Terminate();
    thread->WaitFor();
    delete thread;
    ASSERT_GE(refreshed, 1);
    EXPECT_EQ(model->Values("TCOM"), "From outside");   // empty in memory: the file's value
    EXPECT_EQ(model->Values("TPE1"), "Edited artist");   // the pending edit wins
    EXPECT_NE(model->EditFlags.load() & TagEdited, 0);
    EXPECT_FALSE(FileChangedSince(path, model->FileAgeAtRead));
    EXPECT_FALSE(run.IsBusy(model));
}

TEST_F(SaveTags, AReloadTakesTheFilesValuesForEveryKeyTheUserDidNotEdit)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    TTagList m(path, false, 0, 0);
    QString artist = "Edited artist", none, year = "1999";
    ASSERT_TRUE(m.SetTagValue("TPE1", artist));
    ASSERT_TRUE(m.SetTagValue("COMM", none));
    ASSERT_TRUE(m.SetTagValue("TYER", year));   // TDRC follows it in the model
    // Another program changes the album (not edited, not empty in memory), the
    // artist and the comment (both edited) and adds a composer.
    const ProcessResult r = RunPython("import mutagen.id3 as i,sys\nt=i.ID3(sys.argv[1])\n"
                                      "t.add(i.TALB(encoding=3,text=['Outside album']))\n"
                                      "t.add(i.TPE1(encoding=3,text=['Outside artist']))\n"
                                      "t.add(i.TCOM(encoding=3,text=['Outside composer']))\n"
                                      "t.add(i.TYER(encoding=3,text=['2010']))\n"
                                      "t.setall('COMM',[i.COMM(encoding=3,lang='eng',desc='',text=['Outside'])])\n"
                                      "t.save(sys.argv[1],v2_version=3)",
                                      {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_TRUE(m.ReloadKeepingEdits(false));
    EXPECT_EQ(m.Values("TALB"), "Outside album");
    EXPECT_EQ(m.Values("TCOM"), "Outside composer");
    EXPECT_EQ(m.Values("TPE1"), "Edited artist");
    EXPECT_EQ(m.Values("COMM"), "");
    EXPECT_EQ(m.Values("TYER"), "1999");
    EXPECT_TRUE(m.Values("TDRC").startsWith("1999"));   // the edit's companion stays with it
    EXPECT_EQ(m.EditFlags.load(), int(TagEdited));

    // Saved, the file keeps the other program's album and gets the edits.
    ASSERT_TRUE(m.SaveTags());
    ASSERT_EQ(waitDone(), 1);
    EXPECT_EQ(mutagenValue(path, "TALB"), "Outside album");
    EXPECT_EQ(mutagenValue(path, "TPE1"), "Edited artist");
    EXPECT_EQ(mutagenValue(path, "TCOM"), "Outside composer");
}

namespace {

QString Touch(const QString& path, int secondsAhead)
{
    QFile f(path);
    if (!f.exists() && f.open(QIODevice::WriteOnly)) f.close();
    SetModificationTime(path, QDateTime::currentDateTime().addSecs(secondsAhead));
    return path;
}

QStringList NamesOf(const TShownFileWatch& watch, const QList<int>& rows)
{
    QStringList names;
    for (int row : rows) names << QFileInfo(watch.ShownFiles()[row].FileName).fileName();
    return names;
}

} // namespace

TEST(AutoUpdate, APassAsksOnlyTheFilesThatMayHaveChanged)
{
    QTemporaryDir dir;
    const QString local = dir.filePath("local"), remote = dir.filePath("remote");
    QDir().mkpath(local);
    QDir().mkpath(remote);
    QList<TAutoUpdateHost::TShownFile> shown;
    for (const QString& path : {local + "/a.mp3", local + "/b.mp3", local + "/c.flac", remote + "/d.mp3"})
        shown.append({TNodeHandle(), Touch(path, -100), 0, {}, false});
    shown[2].CueSheetAtRead = {1, 10};   // read with the sheet c.cue beside it
    Touch(local + "/c.cue", -100);
    TShownFileWatch watch([&](const QString& folder) { return folder == remote; });

    // New rows are asked once; a folder that cannot be watched every pass.
    watch.SetShownFiles(shown);
    EXPECT_EQ(watch.WatchedFolders(), 1);
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()), QStringList({"a.mp3", "b.mp3", "c.flac", "d.mp3"}));
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()), QStringList{"d.mp3"});
    // What the system reports: a file written, a sheet touched.
    Touch(local + "/b.mp3", 30);
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()), QStringList({"b.mp3", "d.mp3"}));
    Touch(local + "/c.cue", 30);
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()), QStringList({"c.flac", "d.mp3"}));
    // A file found changed is asked again next pass, then no more.
    watch.NoteChanged(0);
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()), QStringList({"a.mp3", "d.mp3"}));
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()), QStringList{"d.mp3"});
    // The same rows listed again ask nothing new; a file written through
    // another path is asked whatever its folder reports.
    shown[1].WrittenElsewhere = true;
    watch.SetShownFiles(shown);
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()), QStringList({"b.mp3", "d.mp3"}));
    // A watched folder removed is asked file by file from then on.
    for (const char* name : {"a.mp3", "b.mp3", "c.flac", "c.cue"}) QFile::remove(local + "/" + name);
    QDir().rmdir(local);
    EXPECT_EQ(NamesOf(watch, watch.FilesToQuery()).size(), 4);
    EXPECT_EQ(watch.UnwatchedFolders(), 2);
    // Folders no longer shown leave the watch.
    watch.SetShownFiles({shown[3]});
    EXPECT_EQ(watch.WatchedFolders(), 0);
    EXPECT_EQ(watch.UnwatchedFolders(), 1);
}

TEST_F(SaveTags, AFileChangedWhileTheWatchRunsIsReadAgainWithinAPass)
{
    QTemporaryDir dir;
    TFolderTree tree;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    SetModificationTime(path, QDateTime::currentDateTime().addSecs(-100));
    TTreeNode* node = tree.InsertFileNode(tree.FindOrAddFolderNode(tree.RootNode(), dir.path()), "id3v23.mp3",
                                          std::make_unique<TTagList>(path, false, 0, 0), false);
    TTagList* model = node->Data();
    std::atomic<int> passes{0}, listings{0}, refreshed{0};
    TAutoUpdateHost host;
    host.PassPauseMs = 20;
    host.ReloadDelayMs = 10;
    host.ShownStamp = [&] {
        ++passes;
        return quint64(1);
    };
    host.ShownFiles = [&] {
        ++listings;
        return QList<TAutoUpdateHost::TShownFile>{{node->Handle(), model->FileName, model->FileAgeAtRead, {}, false}};
    };
    host.CurrentFiles = [&](const QList<TNodeHandle>& nodes) {
        QList<TAutoUpdateHost::TShownFile> out;
        for (TNodeHandle h : nodes)
            out.append(h == node->Handle()
                           ? TAutoUpdateHost::TShownFile{h, model->FileName, model->FileAgeAtRead, {}, false}
                           : TAutoUpdateHost::TShownFile{});
        return out;
    };
    host.Hold = [&](TNodeHandle) { return model; };
    host.Refreshed = [&](TNodeHandle, TTagList*) { ++refreshed; };

    auto* thread = new TThreadAutoUpdate(host);
    const auto pumpUntil = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return done();
    };
    EXPECT_TRUE(pumpUntil([&] { return passes >= 3; }));
    EXPECT_EQ(refreshed, 0);   // nothing changed
    // Another program writes the file anew and puts it in place in one step.
    const QString staged = CopyFixtureTo("id3v23.mp3", dir.filePath("staged.tmp"));
    const ProcessResult r = RunPython("import mutagen.id3 as i,sys\nt=i.ID3(sys.argv[1])\n"
                                      "t.add(i.TCOM(encoding=3,text=['From outside']))\nt.save(sys.argv[1])",
                                      {staged});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    ASSERT_EQ(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
    EXPECT_TRUE(pumpUntil([&] { return refreshed > 0; }));
    const int after = passes;
    EXPECT_TRUE(pumpUntil([&] { return passes >= after + 3; }));
    thread->Terminate();
    thread->WaitFor();
    delete thread;
    EXPECT_EQ(model->Values("TCOM"), "From outside");
    EXPECT_EQ(refreshed, 1);   // read once: its new time is taken
    EXPECT_EQ(listings, 1);    // the rows never changed
}
