// A tag model shared by the main thread and workers: one write at a time, the
// writer's format object kept until its write ended, reloads that keep the
// main thread's edits, and model changes made only on the main thread.
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "platform/messages.h"
#include "platform/thread.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <barrier>
#include <thread>

namespace {

// Counts completion messages; refreshes the model unless the test does it.
class DoneCounter : public QObject {
public:
    std::atomic<int> count{0};
    int lastCode = -1;
    bool refresh = true;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        lastCode = int(m->LParam);
        if (refresh) {
            auto* model = static_cast<TTagList*>(m->WParam);
            model->RefreshAfterSave(lastCode);
            model->FreeFormatTag();
        }
        ++count;
        return true;
    }
};

class WriteThreads : public ModelTest {
protected:
    DoneCounter done;
    void SetUp() override
    {
        ModelTest::SetUp();
        SetMainWindowTarget(&done);
    }
    void TearDown() override
    {
        SetMainWindowTarget(nullptr);
        ModelTest::TearDown();
    }
    // Runs main-thread work (synchronised calls, posted messages) until `until` holds.
    static bool pumpUntil(const std::function<bool()>& until, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!until()) {
            if (t.elapsed() > ms) return false;
            TThread::CheckSynchronize();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
        return true;
    }
    static QString mutagenText(const QString& path, const QString& key)
    {
        return QString::fromUtf8(
                   RunPython("import mutagen,sys; print(mutagen.File(sys.argv[1])[sys.argv[2]][0])", {path, key}).out)
            .trimmed();
    }
};

} // namespace

TEST_F(WriteThreads, TwoSavesStartedAtOnceOnOneModelRunOnce)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    TTagList m(path, false, 0, 0);
    for (int round = 0; round < 60; ++round) {
        QString title = QStringLiteral("Round %1").arg(round);
        ASSERT_TRUE(m.SetTagValue("TIT2", title));
        std::atomic<int> started{0}, finished{0};
        std::barrier gate(2);
        auto saver = [&] {
            gate.arrive_and_wait();
            if (m.SaveTags()) ++started;
            ++finished;
        };
        const int before = done.count;
        std::thread a(saver), b(saver);
        // The main thread runs nothing yet, so a save that started cannot end
        // (it waits to hand its new tag size to the main thread): the other
        // one meets it running.
        while (finished == 0) QThread::yieldCurrentThread();
        ASSERT_TRUE(pumpUntil([&] { return finished == 2 && done.count > before; })) << round;
        a.join();
        b.join();
        QCoreApplication::processEvents();   // a second message would arrive now
        ASSERT_EQ(started.load(), 1) << round;
        ASSERT_EQ(done.count, before + 1) << round;
        ASSERT_EQ(done.lastCode, 1) << round;
        ASSERT_FALSE(m.IsBeingWritten()) << round;
        ASSERT_EQ(m.Values("TIT2"), title) << round;
    }
    EXPECT_EQ(mutagenText(path, "TIT2"), "Round 59");
}

TEST_F(WriteThreads, ARunningWriteKeepsItsFormatObjectAndShutsOutOtherWriters)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("tagged.flac", dir.path());
    const QString audio = DecodedAudioMd5(path);
    done.refresh = false;   // the test plays the window's handler, step by step
    TTagList m(path, false, 0, 0);
    QString album = "First";
    ASSERT_TRUE(m.SetTagValue("TALB", album));
    ASSERT_TRUE(m.SaveTags());   // the FLAC writer thread runs now
    ASSERT_NE(m.KeptFormatObject, nullptr);
    void* writersObject = m.KeptFormatObject;

    m.FreeFormatTag();   // too early: the writer has not ended
    EXPECT_EQ(m.KeptFormatObject, writersObject);
    EXPECT_FALSE(m.SaveTags());
    EXPECT_FALSE(m.ChangePicture(FixturePath("cover.jpg"), 3, "Cover (front)", -1));
    EXPECT_FALSE(m.SetPictures(nullptr));
    QString edit = "Refused";
    EXPECT_FALSE(m.SetTagValue("TALB", edit));

    ASSERT_TRUE(pumpUntil([&] { return done.count == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(done.count, 1);   // none of the refused writers posted anything
    m.RefreshAfterSave(done.lastCode);
    EXPECT_EQ(m.KeptFormatObject, nullptr);   // the ended write's object went with it
    EXPECT_FALSE(m.IsBeingWritten());

    // The next save starts before the handler's FreeFormatTag: that call must
    // leave the new writer's object alone.
    album = "Second";
    ASSERT_TRUE(m.SetTagValue("TALB", album));
    ASSERT_TRUE(m.SaveTags());
    writersObject = m.KeptFormatObject;
    m.FreeFormatTag();
    EXPECT_EQ(m.KeptFormatObject, writersObject);
    ASSERT_TRUE(pumpUntil([&] { return done.count == 2; }));
    EXPECT_EQ(done.lastCode, 1);
    m.RefreshAfterSave(done.lastCode);
    m.FreeFormatTag();
    EXPECT_EQ(m.Values("TALB"), "Second");
    EXPECT_EQ(mutagenText(path, "album"), "Second");
    EXPECT_EQ(DecodedAudioMd5(path), audio);
}

TEST_F(WriteThreads, AReloadOnAWorkerKeepsMainThreadEditsAndTheWriteMark)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    TTagList m(path, false, 0, 0);
    std::atomic<bool> stop{false};
    std::atomic<int> attempts{0}, taken{0};
    std::thread refresher([&] {
        while (!stop) {
            if (m.ReloadKeepingEdits(false)) ++taken;
            ++attempts;
        }
    });
    // Lets at least one whole reload run after what the main thread just did.
    auto letTwoReloadsRun = [&] {
        const int from = attempts;
        return pumpUntil([&] { return attempts >= from + 2; });
    };
    for (int i = 0; i < 150; ++i) {
        QString title = QStringLiteral("Edit %1").arg(i);
        ASSERT_TRUE(m.SetTagValue("TIT2", title)) << i;
        ASSERT_TRUE(letTwoReloadsRun()) << i;
        ASSERT_EQ(m.Values("TIT2"), title) << i;
        ASSERT_TRUE(m.EditFlags.load() & TagEdited) << i;
        ASSERT_EQ(m.Values("TPE1"), "Fixture Artist") << i;   // the rest comes from the file

        ASSERT_TRUE(m.TryBeginWrite()) << i;   // a save in progress
        ASSERT_TRUE(letTwoReloadsRun()) << i;
        ASSERT_TRUE(m.IsBeingWritten()) << i;
        ASSERT_EQ(m.Values("TIT2"), title) << i;
        m.ClearEditFlag(BeingWritten);
    }
    stop = true;
    // The worker may be waiting for the main thread once more.
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        refresher.join();
        joined = true;
    });
    ASSERT_TRUE(pumpUntil([&] { return joined.load(); }));
    joiner.join();
    EXPECT_GT(taken.load(), 0);
}

TEST_F(WriteThreads, ARenameOnTheSaveThreadChangesTheModelOnTheMainThread)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("id3v23.mp3", dir.path());
    const QString target = dir.filePath("renamed.mp3");
    TTagList m(path, false, 0, 0);
    QString name = "renamed";
    ASSERT_TRUE(m.SetTagValue("File_Name", name));
    QString title = "Saved Elsewhere";
    ASSERT_TRUE(m.SetTagValue("TIT2", title));
    const QString tagSize = m.Values("Tag_Size");

    std::atomic<bool> finished{false};
    std::thread saver([&] {
        m.SaveTags();
        finished = true;
    });
    // The file is renamed on the save thread, but while the main thread runs
    // none of its calls the model stays as the main thread last saw it.
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(target) && t.elapsed() < 5000) QThread::msleep(1);
    ASSERT_TRUE(QFileInfo::exists(target));
    for (int i = 0; i < 100 && !finished; ++i) QThread::msleep(2);
    EXPECT_FALSE(finished.load());
    EXPECT_EQ(m.FileName, path);
    EXPECT_EQ(m.Values("Tag_Size"), tagSize);
    EXPECT_TRUE(m.IsBeingWritten());

    ASSERT_TRUE(pumpUntil([&] { return finished && done.count == 1; }));
    saver.join();
    EXPECT_EQ(done.lastCode, 1);
    EXPECT_EQ(m.FileName, target);
    EXPECT_EQ(m.Values("File_Name"), "renamed");
    EXPECT_EQ(m.Values("TIT2"), title);
    EXPECT_EQ(mutagenText(target, "TIT2"), title);
}

TEST_F(WriteThreads, AReloadWhoseReadFailsKeepsThePendingEdits)
{
    QTemporaryDir dir;
    const QString path = CopyFixture("plain.mp3", dir.path());   // no tag: its read reports failure
    TTagList m(path, false, 0, 0);
    const TDateTime age = m.FileAgeAtRead;
    QString title = "Typed";
    ASSERT_TRUE(m.SetTagValue("TIT2", title));
    EXPECT_FALSE(m.ReloadKeepingEdits(false));
    EXPECT_EQ(m.Values("TIT2"), "Typed");
    EXPECT_EQ(m.EditFlags.load(), int(TagEdited));
    EXPECT_EQ(m.FileAgeAtRead, age);
}
