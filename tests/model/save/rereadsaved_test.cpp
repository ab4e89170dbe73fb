// The end of a save on the main thread touches no file: the write ends and the
// edits count as saved at once, and the file is read again on a worker whose
// result the main thread takes over, keeping edits made in between.
#include "model/filetimes.h"
#include "model/save/savetest.h"
#include "model/save/threadrereadsaved.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <thread>

namespace {

// Takes the completion as the window does: the write ends, nothing is read.
class FinishReceiver : public QObject {
public:
    int code = -1;
    bool reread = false;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        code = int(m->LParam);
        auto* model = static_cast<TTagList*>(m->WParam);
        reread = model->FinishSave(code);
        model->FreeFormatTag();
        return true;
    }
};

} // namespace

TEST_F(SaveTags, AFileIsReadAgainOnAWorkerAfterItsSaveKeepingLaterEdits)
{
    FinishReceiver finish;
    SetMainWindowTarget(&finish);
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    TTagList m(path, false, 0, 0);
    const QString sizeBefore = m.Values("File_Size");
    QString artist = "Saved artist", lyrics = QString(3000, QChar('x'));
    ASSERT_TRUE(m.SetTagValue("TPE1", artist));
    ASSERT_TRUE(m.SetTagValue("USLT", lyrics));   // the file grows
    const qint64 wanted = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC).toMSecsSinceEpoch();
    QString time = FormatFileTime(wanted);
    ASSERT_TRUE(m.SetTagValue("STAT_MTIME", time));

    ASSERT_TRUE(m.SaveTags());
    QElapsedTimer t;
    t.start();
    while (finish.code < 0 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(finish.code, 1);
    EXPECT_TRUE(finish.reread);
    // Ended without a read: nothing pending, the lines as they were saved.
    EXPECT_EQ(m.EditFlags.load(), 0);
    EXPECT_EQ(m.Values("TPE1"), "Saved artist");
    EXPECT_EQ(m.Values("File_Size"), sizeBefore);

    // Before the read: an edit here, and another program's change there.
    QString album = "Later album";
    ASSERT_TRUE(m.SetTagValue("TALB", album));
    const ProcessResult r = RunPython("import mutagen.id3 as i,sys\nt=i.ID3(sys.argv[1])\n"
                                      "t.add(i.TCOM(encoding=3,text=['From outside']))\nt.save(sys.argv[1],v2_version=3)",
                                      {path});
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();

    QList<TTagList*> done;
    TThreadRereadSaved reread([&](TTagList* model) { done << model; });
    EXPECT_TRUE(reread.Add(&m));
    t.restart();
    while (done.isEmpty() && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(done, QList<TTagList*>{&m});
    EXPECT_EQ(m.Values("TALB"), "Later album");        // the later edit stays
    EXPECT_EQ(m.EditFlags.load(), int(TagEdited));
    EXPECT_EQ(m.Values("TCOM"), "From outside");       // the rest is the file's
    EXPECT_EQ(m.Values("TPE1"), "Saved artist");
    EXPECT_NE(m.Values("File_Size"), sizeBefore);
    EXPECT_EQ(m.Values("File_Size"), QString::number(QFileInfo(path).size()));
    // The edited time was set after the write, and the model shows it.
    EXPECT_EQ(QFileInfo(path).lastModified().toMSecsSinceEpoch() / 1000, wanted / 1000);
    EXPECT_EQ(m.Values("STAT_MTIME"), time);
    EXPECT_FALSE(m.IsBeingWritten());
    SetMainWindowTarget(&receiver);
}

TEST_F(SaveTags, AReReadOvertakenByANewSaveIsDropped)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    TTagList m(path, false, 0, 0);
    QString title = "Pending";
    ASSERT_TRUE(m.SetTagValue("TIT2", title));
    // A save running when the re-read begins: refused at once.
    ASSERT_TRUE(m.TryBeginWrite());
    EXPECT_FALSE(m.RereadAfterSave());
    m.ClearEditFlag(BeingWritten);
    // A save that begins while the re-read waits for the main thread: its
    // result is dropped there (whichever moment the read had reached).
    std::atomic<bool> finished{false};
    bool taken = true;
    std::thread worker([&] {
        taken = m.RereadAfterSave();
        finished = true;
    });
    QThread::msleep(100);
    ASSERT_TRUE(m.TryBeginWrite());
    QElapsedTimer t;
    t.start();
    while (!finished && t.elapsed() < 20000) {
        TThread::CheckSynchronize();
        QThread::msleep(5);
    }
    worker.join();
    EXPECT_FALSE(taken);
    EXPECT_EQ(m.Values("TIT2"), "Pending");
    m.ClearEditFlag(BeingWritten);
}

TEST_F(SaveTags, FilesQueuedTogetherAreEachTakenOverFromTheirOwnFile)
{
    QTemporaryDir dir;
    const QStringList fixtures{"id3v23.mp3", "tagged.flac", "tagged.m4a", "id3v24_v1.mp3"};
    std::vector<std::unique_ptr<TTagList>> models;
    QStringList paths;
    for (int i = 0; i < fixtures.size(); ++i) {
        const QString path = CopyFixtureTo(fixtures[i], dir.filePath(QStringLiteral("%1_%2").arg(i).arg(fixtures[i])));
        paths << path;
        models.push_back(std::make_unique<TTagList>(path, false, 0, 0));
    }
    // Another program gives every file a title of its own.
    const ProcessResult r = RunPython("import mutagen,sys\nfor i,p in enumerate(sys.argv[1:]):\n"
                                      " f=mutagen.File(p,easy=True); f['title']=['Outside %d'%i]; f.save()",
                                      paths);
    ASSERT_EQ(r.exitCode, 0) << r.err.constData();
    // The third is being written again: its read is left out, and it is done all the same.
    ASSERT_TRUE(models[2]->TryBeginWrite());
    const QString kept = models[2]->Values("TIT2");

    QList<TTagList*> done;
    TThreadRereadSaved reread([&](TTagList* model) { done << model; });
    for (const auto& m : models) EXPECT_TRUE(reread.Add(m.get()));
    QElapsedTimer t;
    t.start();
    while (done.size() < int(models.size()) && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(done, (QList<TTagList*>{models[0].get(), models[1].get(), models[2].get(), models[3].get()}));
    for (int i : {0, 1, 3}) EXPECT_EQ(models[i]->Values("TIT2"), QStringLiteral("Outside %1").arg(i)) << i;
    EXPECT_EQ(models[2]->Values("TIT2"), kept);
    models[2]->ClearEditFlag(BeingWritten);
}
