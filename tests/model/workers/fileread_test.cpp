#include "model/filekind.h"
#include "model/support/modelenv.h"
#include "model/tagdatabase.h"
#include "model/threadpackdb.h"
#include "model/taglist.h"
#include "model/savehooks.h"
#include "model/tree/folderhistory.h"
#include "model/tree/foldertree.h"
#include "model/workers/fileopening.h"
#include "model/workers/threadfileread.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <algorithm>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <utility>

namespace {

// Reads the folder tree as "relative path" lines below `root`, in tree order.
QStringList Files(TFolderTree& tree)
{
    QList<TTreeNode*> nodes;
    tree.CollectChildFileNodes(tree.RootNode(), nodes);
    QStringList out;
    for (TTreeNode* n : nodes) out << tree.GetNodePath(n);
    return out;
}

QByteArray TreeDigest(const QString& folder)
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        h.addData(p.toUtf8());
        h.addData(ReadAll(p));
    }
    return h.result();
}

class FileRead : public ModelTest {
protected:
    QTemporaryDir dir;
    QString root;
    TFolderTree tree;
    TFolderHistory history;
    QObject context;
    std::unique_ptr<TTagDatabase> db;
    std::atomic<bool> saving{false};
    TReadStats stats;
    QStringList statuses;
    QStringList handedOver;   // the files as they reach the tree
    std::function<void(const QString& path)> onHandedOver;
    int ended = 0;
    bool abortOnFirstFiles = false;
    int filesAtAbort = -1;
    std::unique_ptr<TFileOpening> opening;
    TThread* lastReader = nullptr;   // valid until its end report is handled

    void SetUp() override
    {
        ModelTest::SetUp();
        root = dir.path() + "/lib";
        QDir().mkpath(root);
        MakeOpening();
    }
    void MakeOpening()
    {
        TFileOpening::THost host;
        host.Tree = &tree;
        host.History = &history;
        host.Database = db.get();
        host.Context = &context;
        host.SaveRunning = [this] { return saving.load(); };
        host.SetStatusText = [this](const QString& s) { statuses << s; };
        host.FilesAdded = [this](const QList<TTreeNode*>& nodes) {
            for (TTreeNode* n : nodes) {
                handedOver << tree.GetNodePath(n);
                if (onHandedOver) onHandedOver(handedOver.last());
            }
            if (!abortOnFirstFiles || filesAtAbort >= 0) return;
            filesAtAbort = tree.FileCount();
            opening->Abort();
        };
        host.ReadingEnded = [this](const TReadStats& s) {
            stats = s;
            ++ended;
        };
        host.ReaderStarted = [this](TThread* reader) { lastReader = reader; };
        opening = std::make_unique<TFileOpening>(host);
    }
    void OpenDatabase()
    {
        db = std::make_unique<TTagDatabase>();
        db->Host.StoreAllowed = [] { return true; };
        db->Host.OpenFiles = [this] {
            QList<TTagList*> list;
            QList<TTreeNode*> nodes;
            tree.CollectChildFileNodes(tree.RootNode(), nodes);
            for (TTreeNode* n : nodes) list << n->Data();
            return list;
        };
        db->Host.SaveRecord = [](const TTagList& m) {
            TMemoryStream s;
            m.SaveToCacheStream(s);
            return s.Bytes();
        };
        QDir().mkpath(dir.path() + "/cache/VELKOR/Orvandelle");
        db->Open(dir.path() + "/cache");
        MakeOpening();
    }
    QString Put(const QString& fixture, const QString& relative) { return CopyFixtureTo(fixture, root + "/" + relative); }
    // A FLAC image of one second whose comments hold no cue sheet, at `relative`.
    QString PutImage(const QString& relative)
    {
        const QString path = root + "/" + relative;
        RunProcess("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=330:sample_rate=8000:duration=1",
                              "-c:a", "flac", "-f", "flac", path});
        return path;
    }
    void OpenAndWait(const QString& path, bool replace = false, bool ignoreCache = false)
    {
        opening->OpenPath(path, replace, true, ignoreCache);
        ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
    }
    // Shared by the runs with and without the tag cache.
    void WalkSkippingWhatCannotBeRead();
    void CloseAndStopWhileReading();
    void QueueWhileTheReaderEnds();
    void WriteEndedDuringTheReading();
    void RenameDuringTheReading();
    void ImagesWithSheets();
    // A folder of a.mp3 and b.mp3, opened: their nodes.
    std::pair<TTreeNode*, TTreeNode*> OpenTwoFiles()
    {
        Put("id3v23.mp3", "a.mp3");
        Put("plain.mp3", "b.mp3");
        OpenAndWait(root);
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), root);
        return {folder->Child(0), folder->Child(1)};
    }
    // Reloads the folder and runs `act` once, as the reload files `trigger`
    // again; false when it never did.
    bool ReloadActingOnFiling(TTreeNode* trigger, std::function<void()> act)
    {
        struct ActOnFiling : TFolderTreeObserver {
            TTreeNode* Trigger = nullptr;
            std::function<void()> Act;
            void NodeChanged(TTreeNode* node) override
            {
                if (node != Trigger || !Act) return;
                std::exchange(Act, nullptr)();
            }
        } view;
        view.Trigger = trigger;
        view.Act = std::move(act);
        tree.AddObserver(&view);
        OpenAndWait(root, true);
        tree.RemoveObserver(&view);
        return !view.Act;
    }
};

} // namespace

TEST(ReadQueue, EntryTextsCarryTheMarksAndTheFolderSeparator)
{
    const struct {
        const char* path;
        bool folder, replace, ignore;
        const char* text;
    } cases[] = {
        {"/m/a", true, false, false, "!/m/a/"}, {"/m/a/", true, true, false, "\"/m/a/"},
        {"/m/x.mp3", false, false, true, "#/m/x.mp3"}, {"/", true, true, true, "$/"},
    };
    for (const auto& c : cases) {
        const QString text = EncodeReadQueueEntry(c.path, c.folder, c.replace, c.ignore);
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        const auto e = DecodeReadQueueEntry(text, TNodeHandle{7});
        ASSERT_TRUE(e);
        EXPECT_EQ(e->Replace, c.replace);
        EXPECT_EQ(e->IgnoreCache, c.ignore);
        EXPECT_EQ(e->IsFolder(), c.folder);
        EXPECT_EQ(e->Parent, TNodeHandle{7});
    }
    EXPECT_FALSE(DecodeReadQueueEntry("%/x", {}));
    EXPECT_FALSE(DecodeReadQueueEntry("!", {}));

    // An ended queue refuses further entries instead of swallowing them.
    TReadQueue q;
    q.Append("!/a/", {});
    EXPECT_TRUE(q.TakeOrEnd());
    EXPECT_FALSE(q.TakeOrEnd());
    EXPECT_FALSE(q.Append("!/b/", {}));
}

TEST_F(FileRead, WalkListsSupportedFilesAndSkipsWhatItCannotRead)
{
    WalkSkippingWhatCannotBeRead();
}

// With the tag cache, the folders are listed ahead on the decoders.
TEST_F(FileRead, WalkListsSupportedFilesAndSkipsWhatItCannotReadThroughTheCache)
{
    OpenDatabase();
    WalkSkippingWhatCannotBeRead();
}

void FileRead::WalkSkippingWhatCannotBeRead()
{
    Put("id3v23.mp3", "a.mp3");
    Put("tagged.flac", "b.flac");
    Put("tagged.m4a", "x/c.m4a");
    Put("plain.mp3", "Disc 1/d.mp3");
    Put("plain.mp3", ".hidden.mp3");
    Put("plain.mp3", ".hid/e.mp3");
    Put("plain.mp3", "README");
    WriteAll(root + "/empty.mp3", {});
    WriteAll(root + "/notes.txt", "text");
    WriteAll(root + "/broken.mp3", QByteArray(5000, '\xff'));
    ASSERT_EQ(symlink("nowhere.mp3", QFile::encodeName(root + "/dangling.mp3").constData()), 0);
    ASSERT_EQ(symlink("..", QFile::encodeName(root + "/x/loop").constData()), 0);
    {
        // A name that is not valid UTF-8 cannot be written through a QString.
        const QByteArray bad = QFile::encodeName(root) + "/bad\xff" "name.mp3";
        const QByteArray data = ReadAll(FixturePath("plain.mp3"));
        FILE* fp = fopen(bad.constData(), "wb");
        ASSERT_NE(fp, nullptr);
        fwrite(data.constData(), 1, size_t(data.size()), fp);
        fclose(fp);
    }
    if (geteuid() != 0) {
        Put("plain.mp3", "locked/z.mp3");
        QFile::setPermissions(root + "/locked", QFileDevice::Permissions());
    }
    const QByteArray before = TreeDigest(root);

    OpenAndWait(root);
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QStringList expected{root + "/Disc 1/d.mp3", root + "/x/c.m4a", root + "/a.mp3", root + "/b.flac",
                         root + "/broken.mp3"};
    EXPECT_EQ(Files(tree).join('\n'), expected.join('\n'));
    EXPECT_EQ(stats.Files, 5);
    EXPECT_GE(stats.BadNames, 1);
    EXPECT_EQ(ended, 1);
    // The status follows the walk (a fast walk shows only the latest folder).
    ASSERT_GE(statuses.size(), 2);
    EXPECT_TRUE(statuses[0].startsWith("Reading in " + root + "/") && statuses[0].endsWith("/ ... ")) << statuses[0].toStdString();
    EXPECT_FALSE(statuses.join('\n').contains("loop"));
    EXPECT_EQ(statuses.last(), "");
    EXPECT_EQ(history[0], root);
    EXPECT_EQ(TreeDigest(root), before) << "reading never writes";
}

TEST_F(FileRead, OpeningAgainKeepsEditsUnlessReplacing)
{
    Put("id3v23.mp3", "a.mp3");
    OpenAndWait(root);
    TTreeNode* node = tree.FindOrAddFolderNode(tree.RootNode(), root)->Child(0);
    TTagList* first = node->Data();
    first->SetEditFlag(TagEdited);
    Put("plain.mp3", "new.mp3");
    OpenAndWait(root);
    EXPECT_EQ(node->Data(), first);
    EXPECT_EQ(Files(tree), (QStringList{root + "/a.mp3", root + "/new.mp3"}));
    // Replacing takes a model without edits; edits made after a reload gave
    // the old ones up stay.
    OpenAndWait(root, true);
    EXPECT_EQ(node->Data(), first);
    first->ClearEditFlag(TagEdited);
    OpenAndWait(root, true);
    EXPECT_NE(node->Data(), first);
    EXPECT_EQ(tree.FileCount(), 2);
}

TEST_F(FileRead, AReloadDoesNotFileOverAWriteThatEndedAfterItBegan)
{
    WriteEndedDuringTheReading();
}

TEST_F(FileRead, AReloadDoesNotFileOverAWriteThatEndedAfterItBeganThroughTheCache)
{
    OpenDatabase();
    WriteEndedDuringTheReading();
}

void FileRead::WriteEndedDuringTheReading()
{
    const auto [a, b] = OpenTwoFiles();
    TTagList* oldA = a->Data();
    TTagList* oldB = b->Data();
    // a was written before the reload began: the reload's model replaces it.
    ASSERT_TRUE(oldA->TryBeginWrite());
    oldA->FinishSave(0);
    // b's write ends while the reload files a: b was read before that, and
    // the reload's model of it must not take the place of the written one.
    EXPECT_TRUE(ReloadActingOnFiling(a, [oldB] {
        if (oldB->TryBeginWrite()) oldB->FinishSave(0);
    })) << "a was filed again";
    EXPECT_NE(a->Data(), oldA);
    EXPECT_EQ(b->Data(), oldB);
    // The next reload begins after b's write: it takes b's node.
    OpenAndWait(root, true);
    EXPECT_NE(b->Data(), oldB);
}

TEST_F(FileRead, AFileRenamedByASaveDuringAReadingDoesNotComeBackUnderItsOldName)
{
    RenameDuringTheReading();
}

TEST_F(FileRead, AFileRenamedByASaveDuringAReadingDoesNotComeBackUnderItsOldNameThroughTheCache)
{
    OpenDatabase();
    RenameDuringTheReading();
}

void FileRead::RenameDuringTheReading()
{
    const auto [a, b] = OpenTwoFiles();
    // The tree follows a save's rename, as the window has it do.
    const TSaveHooks before = SaveHooks();
    TSaveHooks hooks = before;
    hooks.RenameNode = [this](TTagList& model, const QString& name) {
        tree.RenameNode(static_cast<TTreeNode*>(model.FileNode), name);
    };
    SetSaveHooks(hooks);
    // b is renamed to c by a save while the reload files a: the reload met b
    // under its old name.
    TTagList* renamed = b->Data();
    const bool acted = ReloadActingOnFiling(a, [renamed] {
        QString name = "c";
        if (renamed->SetTagValue("File_Name", name)) renamed->SaveTags();
    });
    SetSaveHooks(before);
    EXPECT_TRUE(acted) << "a was filed again";
    ASSERT_TRUE(QFile::exists(root + "/c.mp3"));
    EXPECT_EQ(Files(tree), (QStringList{root + "/a.mp3", root + "/c.mp3"}));
    EXPECT_EQ(tree.FileCount(), 2);
}

TEST_F(FileRead, CacheServesUnchangedFilesAndRereadsChangedOnes)
{
    OpenDatabase();
    const QString a = Put("id3v23.mp3", "a.mp3");
    const QString b = Put("tagged.flac", "b.flac");
    const QString c = Put("tagged.m4a", "c.m4a");
    OpenAndWait(root);
    EXPECT_EQ(stats.FromCache, 0);
    db->WaitForPackThread();
    db.reset();   // closing stores the records of the open files

    auto reread = [&](bool ignoreCache) {
        tree.RemoveNodeTree(tree.RootNode()->Child(0), false, true);
        OpenDatabase();
        OpenAndWait(root, false, ignoreCache);
        const TReadStats s = stats;
        db->WaitForPackThread();
        db.reset();
        return s;
    };
    TReadStats s = reread(false);
    EXPECT_EQ(s.Files, 3);
    EXPECT_EQ(s.FromCache, 3);
    // The reader leaves their lines unmade (making them would cost more than
    // the rest of the opening): they are made when first asked for.
    QList<TTreeNode*> read;
    tree.CollectChildFileNodes(tree.RootNode(), read);
    ASSERT_EQ(read.size(), 3);
    for (const TTreeNode* n : read) {
        EXPECT_TRUE(n->Data()->FromCache && !n->Data()->LinesMade()) << n->Text.toStdString();
        EXPECT_FALSE(n->Data()->Values("TIT2").isEmpty()) << n->Text.toStdString();
    }

    // A time 10 s later, and a changed size: both parsed again.
    SetModificationTime(a, QFileInfo(a).lastModified().addSecs(10));
    QFile f(b);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    s = reread(false);
    EXPECT_EQ(s.FromCache, 1);
    EXPECT_EQ(s.Files, 3);

    s = reread(true);
    EXPECT_EQ(s.FromCache, 0) << "ignoring the cache parses every file";
    (void)c;
}

// The packing of the tag cache starts once the window has had time to show
// what was read, not beside the building of that view.
TEST_F(FileRead, TheTagCacheIsPackedOnlyOnceTheWindowHadTimeToShowWhatWasRead)
{
    OpenDatabase();
    Put("id3v23.mp3", "a.mp3");
    OpenAndWait(root);
    db->WaitForPackThread();
    db.reset();   // closing stores the record: the next run has an entry to pack
    ForgetFinishedPack();   // packing runs once per program run
    tree.RemoveNodeTree(tree.RootNode()->Child(0), false, true);
    OpenDatabase();
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> packedAt{-1};   // ms since the opening
    db->Host.FileIsGone = [&](const QString&) {
        qint64 none = -1;
        packedAt.compare_exchange_strong(none, clock.elapsed());
        return false;
    };
    // The packing thread calls the hook above: it ends before the hook's
    // state goes, however the test ends.
    const auto packingEnds = qScopeGuard([this] { db->WaitForPackThread(); });
    opening->OpenPath(root, false, true, false);
    ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
    const qint64 endedAt = clock.elapsed();
    ASSERT_TRUE(PumpUntil([&] { return packedAt.load() >= 0; }));
    EXPECT_GE(packedAt.load() - endedAt, 150) << "packed " << packedAt.load() << " ms after the opening";
}

// With the cache, a folder's files are read in chunks on several threads:
// they must still arrive in walk order, with sub-folders and links to folders
// walked in their places, and a changed or damaged file in the middle of a
// chunk must be parsed again.
TEST_F(FileRead, CachedFoldersArriveInWalkOrderAndChangedOrDamagedFilesAreParsedAgain)
{
    OpenDatabase();
    QStringList expected;
    for (int i = 0; i < 150; ++i) {
        const QString name = QString("f%1").arg(i, 3, 10, QChar('0'));
        // " " sorts before ".": the folder comes before the file of its number.
        if (i == 40) {
            expected << Put("plain.mp3", name + " sub/a.mp3") << Put("id3v23.mp3", name + " sub/b.mp3")
                     << Put("plain.mp3", name + " sub/deeper/c.mp3");
        } else if (i == 100) {
            Put("plain.mp3", "../elsewhere/x.mp3");
            ASSERT_EQ(symlink("../elsewhere", QFile::encodeName(root + "/" + name + " link").constData()), 0);
            expected << root + "/" + name + " link/x.mp3";
        }
        expected << Put(i % 2 ? "id3v23.mp3" : "plain.mp3", name + ".mp3");
    }
    const auto reopen = [&] {
        if (tree.RootNode()->ChildCount()) tree.RemoveNodeTree(tree.RootNode()->Child(0), false, true);
        handedOver.clear();
        OpenDatabase();
        OpenAndWait(root);
    };
    const auto fromCache = [&](const QString& path) -> bool {
        QList<TTreeNode*> nodes;
        tree.CollectChildFileNodes(tree.RootNode(), nodes);
        for (TTreeNode* n : nodes)
            if (tree.GetNodePath(n) == path) return n->Data()->FromCache.load();
        ADD_FAILURE() << "not listed: " << path.toStdString();
        return false;
    };
    const auto closeCache = [&] {
        db->WaitForPackThread();
        db.reset();   // stores the records of the files read from disk
    };

    reopen();
    EXPECT_EQ(handedOver, expected) << "parsed";
    EXPECT_EQ(stats.FromCache, 0);
    closeCache();

    reopen();
    EXPECT_EQ(handedOver, expected) << "from the cache";
    EXPECT_EQ(stats.Files, 154);
    EXPECT_EQ(stats.FromCache, 154);
    // One file grows; another's record gets a kind no record holds.
    const QString changed = root + "/f037.mp3", damaged = root + "/f120.mp3";
    qint64 damagedAt = -1;
    for (const TTagDatabaseEntry& e : db->Entries())
        if (e.Key == damaged) damagedAt = e.Item.DataOffset;
    ASSERT_GE(damagedAt, 0);
    closeCache();
    QFile grow(changed);
    ASSERT_TRUE(grow.open(QIODevice::Append));
    grow.write("x");
    grow.close();
    QFile data(dir.path() + "/cache/VELKOR/Orvandelle/history.dat");
    ASSERT_TRUE(data.open(QIODevice::ReadWrite));
    ASSERT_TRUE(data.seek(damagedAt + 4 + 12));
    data.write("\xFF\xFF", 2);
    data.close();

    reopen();
    EXPECT_EQ(handedOver, expected) << "changed";
    EXPECT_EQ(stats.Files, 154);
    EXPECT_EQ(stats.FromCache, 152);
    EXPECT_FALSE(fromCache(changed));
    EXPECT_FALSE(fromCache(damaged));
    EXPECT_TRUE(fromCache(root + "/f036.mp3"));
    closeCache();

    reopen();
    EXPECT_EQ(stats.FromCache, 154) << "both were stored again at closing";
    closeCache();
}

TEST_F(FileRead, TheEndOfReadingIsReportedOnlyWhenEveryFileIsFiled)
{
    for (int i = 0; i < 40; ++i) Put("plain.mp3", QString("f%1.mp3").arg(i, 2, 10, QChar('0')));
    // A slow tree view: filing outlasts the main thread's time slice, so the
    // last files are filed in a later turn of the event loop.
    struct SlowView : TFolderTreeObserver {
        void NodeInserted(TTreeNode*) override { QThread::msleep(1); }
    } view;
    tree.AddObserver(&view);
    int filedAtEnd = -1;
    TFileOpening::THost host;
    host.Tree = &tree;
    host.History = &history;
    host.Context = &context;
    host.ReadingEnded = [&](const TReadStats&) { filedAtEnd = tree.FileCount(); };
    opening = std::make_unique<TFileOpening>(host);
    opening->OpenPath(root, false, false, false);
    ASSERT_TRUE(PumpUntil([&] { return filedAtEnd >= 0; }));
    tree.RemoveObserver(&view);
    EXPECT_EQ(filedAtEnd, 40);
}

TEST_F(FileRead, TheWindowsTimersGetTheirTurnWhileFilesArriveFasterThanTheyAreFiled)
{
    // A slow tree view and small batches: files wait to be filed for far
    // longer than a time slice, in several batches each posted by the reader.
    constexpr int kFiles = 400;
    for (int i = 0; i < kFiles; ++i) Put("plain.mp3", QString("f%1.mp3").arg(i, 3, 10, QChar('0')));
    struct SlowView : TFolderTreeObserver {
        void NodeInserted(TTreeNode*) override { QThread::usleep(600); }
    } view;
    tree.AddObserver(&view);
    QEventLoop loop;
    TReadHost host;
    host.Tree = &tree;
    host.Context = &context;
    host.BatchMax = 4;
    // Each turn of filing reports the files it filed; a timer of the window
    // ticks meanwhile. Counted: the most turns of filing in a row that no
    // tick came between.
    int turnsSinceTick = 0, mostTurnsInARow = 0, turns = 0;
    host.FilesAdded = [&](const QList<TTreeNode*>&) {
        ++turns;
        mostTurnsInARow = std::max(mostTurnsInARow, ++turnsSinceTick);
    };
    host.Finished = [&](const TReadStats&) { loop.quit(); };
    TThreadFileRead reader(host);
    TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), root);
    TThreadFileRead::QueueOf(reader.Shared())->Append(EncodeReadQueueEntry(root, true, false, false), folder->Handle());
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { turnsSinceTick = 0; });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    giveUp.start(30000);
    ticker.start(1);
    reader.StartHeld(true);
    reader.Release(nullptr);
    loop.exec();
    reader.WaitFor();
    tree.RemoveObserver(&view);
    ASSERT_EQ(tree.FileCount(), kFiles);
    // Filing takes about 250 ms here, in slices of 8 ms: many turns. A turn
    // the reader asked for may follow a slice before the timers' turn.
    EXPECT_GT(turns, 10);
    EXPECT_LE(mostTurnsInARow, 2) << "a timer of the window waited for several turns of filing";
}

TEST_F(FileRead, AWindowThatFilesNothingForAWhileDoesNotHoldUpTheReading)
{
    // More files than three full batches and the files in flight: with two
    // batches waiting on a window that is busy elsewhere (no events handled),
    // the walk goes on filling the next batch rather than waiting, so the
    // decoders keep reading.
    constexpr int kFiles = 1000;
    for (int i = 0; i < kFiles; ++i) Put("plain.mp3", QString("f%1.mp3").arg(i, 3, 10, QChar('0')));
    std::atomic<int> parsed{0};
    TFileOpening::THost host;
    host.Tree = &tree;
    host.History = &history;
    host.Context = &context;
    host.SaveRunning = [&] {   // asked once for each file parsed
        ++parsed;
        return false;
    };
    bool ended = false;
    host.ReadingEnded = [&](const TReadStats&) { ended = true; };
    opening = std::make_unique<TFileOpening>(host);
    opening->OpenPath(root, false, false, false);
    QElapsedTimer waited;
    waited.start();
    while (parsed.load() < kFiles && waited.elapsed() < 20000) QThread::msleep(2);
    EXPECT_EQ(parsed.load(), kFiles);
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    EXPECT_EQ(tree.FileCount(), kFiles);
}

TEST_F(FileRead, AWindowThatFilesNothingForLongStopsTheReadingOnceABatchGrowsLarge)
{
    // Batches of two: two wait on the window, the next grows to ten batches'
    // worth and then waits too, so the reader does not run far ahead of a
    // window that files nothing; once the window files again, all arrive.
    constexpr int kFiles = 200;
    for (int i = 0; i < kFiles; ++i) Put("plain.mp3", QString("f%1.mp3").arg(i, 3, 10, QChar('0')));
    std::atomic<int> parsed{0};
    bool ended = false;
    TReadHost host;
    host.Tree = &tree;
    host.Context = &context;
    host.BatchMax = 2;
    host.SaveRunning = [&] {
        ++parsed;
        return false;
    };
    host.Finished = [&](const TReadStats&) { ended = true; };
    TThreadFileRead reader(host);
    TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), root);
    TThreadFileRead::QueueOf(reader.Shared())->Append(EncodeReadQueueEntry(root, true, false, false), folder->Handle());
    reader.StartHeld(true);
    reader.Release(nullptr);
    QThread::msleep(300);
    // Two batches, the large one and the files in flight (64 and the one
    // just queued) at most, with a little room: far fewer than the folder holds.
    EXPECT_LE(parsed.load(), 2 * 2 + 20 + 64 + 8);
    ASSERT_TRUE(PumpUntil([&] { return ended; }));
    reader.WaitFor();
    EXPECT_EQ(tree.FileCount(), kFiles);
}

TEST_F(FileRead, ParsingWaitsWhileASaveRuns)
{
    Put("id3v23.mp3", "a.mp3");
    saving = true;
    opening->OpenPath(root, false, false, false);
    PumpUntil([] { return false; }, 150);
    EXPECT_EQ(tree.FileCount(), 0);
    saving = false;
    ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
    EXPECT_EQ(tree.FileCount(), 1);
}

TEST_F(FileRead, NestedFoldersReadFromTheCacheKeepTheWalkOrder)
{
    // More sub-folders than are listed ahead at a time, on two levels, with
    // files before and after each sub-folder, and a link back to the top
    // (walked once only).
    OpenDatabase();
    QStringList expected;
    expected << Put("plain.mp3", "a.mp3");
    for (int i = 0; i < 30; ++i) {
        const QString folder = QString("d%1/").arg(i, 2, 10, QChar('0'));
        expected << Put("plain.mp3", folder + "a.mp3");
        for (int j = 0; j < 3; ++j) expected << Put("id3v23.mp3", folder + QString("m%1/b.mp3").arg(j));
        expected << Put("plain.mp3", folder + "z.mp3");
    }
    ASSERT_EQ(symlink(".", QFile::encodeName(root + "/loop").constData()), 0);
    expected << Put("plain.mp3", "z.mp3");

    OpenAndWait(root);
    EXPECT_EQ(handedOver, expected) << "parsed";
    db->WaitForPackThread();
    db.reset();   // stores the records
    tree.RemoveNodeTree(tree.RootNode()->Child(0), false, true);
    handedOver.clear();
    OpenDatabase();
    OpenAndWait(root);
    EXPECT_EQ(handedOver, expected) << "from the cache";
    EXPECT_EQ(stats.FromCache, expected.size());
}

TEST_F(FileRead, ClosingTheFolderOrStoppingEndsTheRead)
{
    CloseAndStopWhileReading();
}

TEST_F(FileRead, ClosingTheFolderOrStoppingEndsTheReadThroughTheCache)
{
    OpenDatabase();
    CloseAndStopWhileReading();
}

void FileRead::CloseAndStopWhileReading()
{
    for (int i = 0; i < 300; ++i) Put("plain.mp3", QString("d%1/t%2.mp3").arg(i / 30).arg(i));
    Put("plain.mp3", "../other/o.mp3");
    opening->OpenPath(root, false, false, false);
    opening->OpenPath(dir.path() + "/other", false, false, false);
    ASSERT_TRUE(PumpUntil([this] { return tree.FileCount() > 0; }));
    TTreeNode* top = tree.FindOrAddFolderNode(tree.RootNode(), root);
    opening->CancelNode(top);
    tree.RemoveNodeTree(top, false, true);
    ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
    // The closed folder got nothing more; the next entry was still read.
    EXPECT_EQ(Files(tree), QStringList{dir.path() + "/other/o.mp3"});

    // Stopped as soon as the first files arrive: batches still on their way are dropped.
    abortOnFirstFiles = true;
    opening->OpenPath(root, false, false, false);
    ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
    // What was filed before the stop stays; nothing is filed after it.
    EXPECT_GT(tree.FileCount(), 1);
    EXPECT_EQ(tree.FileCount(), filesAtAbort);
    EXPECT_EQ(ended, 2);
}

// A folder closed while the folder above it is read again: the files of it
// that the reading still finds do not bring it back, while the other folders
// are read on; opened again in the same reading, it is filed whole.
TEST_F(FileRead, AFolderClosedWhileItsParentIsReadStaysClosedUntilOpenedAgain)
{
    for (int i = 0; i < 30; ++i) Put("plain.mp3", QString("d%1/t%2.mp3").arg(i / 10).arg(i, 2, 10, QChar('0')));
    OpenAndWait(root);
    ASSERT_EQ(tree.FileCount(), 30);
    const auto below = [this](const QString& folder) {
        return int(Files(tree).filter(root + "/" + folder + "/").size());
    };
    for (const QString& folder : {QString("d1"), QString("d2")}) {
        // The reading again is held (as a save run holds parsing) until the folder is closed.
        saving = true;
        opening->OpenPath(root, true, false, false);
        TTreeNode* node = tree.FindOrAddFolderNode(tree.RootNode(), root + "/" + folder);
        ASSERT_EQ(node->ChildCount(), 10);
        opening->CancelNode(node);
        tree.RemoveNodeTree(node, false, true);
        if (folder == "d2") opening->OpenPath(root + "/" + folder, false, false, false);
        saving = false;
        ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
        EXPECT_EQ(below("d0"), 10) << folder.toStdString();
        // d1 is read again with the second reading of the whole folder.
        EXPECT_EQ(below("d1"), folder == "d1" ? 0 : 10) << folder.toStdString();
        EXPECT_EQ(below("d2"), 10) << folder.toStdString();
    }
    EXPECT_EQ(tree.FileCount(), 30);
}

TEST_F(FileRead, APathQueuedWhileTheReaderEndsIsStillRead)
{
    QueueWhileTheReaderEnds();
}

TEST_F(FileRead, APathQueuedWhileTheReaderEndsIsStillReadThroughTheCache)
{
    OpenDatabase();
    QueueWhileTheReaderEnds();
}

void FileRead::QueueWhileTheReaderEnds()
{
    Put("plain.mp3", "one/a.mp3");
    Put("plain.mp3", "two/b.mp3");
    for (int round = 0; round < 20; ++round) {
        tree.RemoveNodeTree(tree.RootNode()->ChildCount() ? tree.RootNode()->Child(0) : nullptr, false, true);
        tree.RemoveNodeTree(tree.RootNode()->ChildCount() ? tree.RootNode()->Child(0) : nullptr, false, true);
        opening->OpenPath(root + "/one", false, false, false);
        // The reader ends on its own thread; its end report waits for the event loop.
        QElapsedTimer t;
        t.start();
        while (!lastReader->isFinished() && t.elapsed() < 5000) QThread::usleep(round * 50);
        opening->OpenPath(root + "/two", false, false, false);
        ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
        EXPECT_EQ(tree.FileCount(), 2) << "round " << round;
    }
}

// A reader is started ahead and held until a folder is opened: it takes the
// options as they are at the opening, it ends at once when the workers are
// stopped, and the next opening is still read.
TEST_F(FileRead, AReaderStartedAheadReadsWithTheOptionsOfTheOpeningAndEndsWhenStopped)
{
    Put("plain.mp3", "a.mp3");
    Put("tagged.flac", "b.flac");
    ASSERT_TRUE(PumpUntil([] { return RunningThreadCount() == 1; })) << "the held reader runs";
    SetOptions([](TOptions& o) { o.Extension = {QStringLiteral("flac|fla")}; });
    OpenAndWait(root);
    EXPECT_EQ(Files(tree), QStringList{root + "/b.flac"});

    // After a reading the next reader is made ahead again.
    ASSERT_TRUE(PumpUntil([] { return RunningThreadCount() == 1; }));
    StopAllThreads();
    EXPECT_EQ(RunningThreadCount(), 0);
    EXPECT_EQ(ended, 1) << "a held reader that is stopped reports nothing";

    SetOptions([](TOptions& o) { o.Extension = DefaultExtensions(); });
    OpenAndWait(root);
    QStringList files = Files(tree);
    files.sort();
    EXPECT_EQ(files, (QStringList{root + "/a.mp3", root + "/b.flac"}));
    EXPECT_EQ(ended, 2);
}

TEST_F(FileRead, AddPathsFilesHandledFilesUnderTheirFolders)
{
    const QString a = Put("id3v23.mp3", "one/a.mp3");
    const QString b = Put("tagged.flac", "two/b.flac");
    const QString t = Put("plain.mp3", "two/notes.txt");
    opening->AddPaths({a, root + "/missing.mp3", t, b}, false);
    EXPECT_EQ(statuses.value(0), "Reading now ...");
    ASSERT_TRUE(PumpUntil([this] { return !opening->IsReading(); }));
    EXPECT_EQ(Files(tree), (QStringList{a, b}));
    EXPECT_EQ(history.Count(), 0) << "single files do not enter the folder history";
}

// A cue sheet beside its image belongs to it: the image's extension in any
// letter case ("a.FLAC" with "a.cue"), or the sheet named after the whole
// image name ("c.flac.cue"). The walk reads each image once, with its sheet's
// tracks, and never the sheet on its own; a sheet with no image stands alone.
TEST_F(FileRead, AnImageAndItsCueSheetAreReadOnceAsTheImage)
{
    ImagesWithSheets();
}

TEST_F(FileRead, AnImageAndItsCueSheetAreReadOnceAsTheImageThroughTheCache)
{
    OpenDatabase();
    ImagesWithSheets();
}

void FileRead::ImagesWithSheets()
{
    const auto sheet = [](const char* image) {
        return QByteArray("FILE \"") + image + "\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"One\"\r\n    INDEX 01 00:00:00\r\n"
                                                "  TRACK 02 AUDIO\r\n    TITLE \"Two\"\r\n    INDEX 01 00:00:20\r\n";
    };
    PutImage("a.FLAC");
    WriteAll(root + "/a.cue", sheet("a.FLAC"));
    QFile::copy(root + "/a.FLAC", root + "/b.flac");
    WriteAll(root + "/b.cue", sheet("b.flac"));
    QFile::copy(root + "/a.FLAC", root + "/c.flac");
    WriteAll(root + "/c.flac.cue", sheet("c.flac"));
    WriteAll(root + "/lone.cue", sheet("elsewhere.wav"));
    const QByteArray before = TreeDigest(root);
    OpenAndWait(root);

    EXPECT_EQ(Files(tree), (QStringList{root + "/a.FLAC", root + "/b.flac", root + "/c.flac", root + "/lone.cue"}));
    EXPECT_EQ(stats.Files, 4) << "every image read once";
    QList<TTreeNode*> nodes;
    tree.CollectChildFileNodes(tree.RootNode(), nodes);
    for (TTreeNode* n : nodes) {
        const TTagList& m = *n->Data();
        EXPECT_EQ(m.Kind & 0xFF, n->Text == "lone.cue" ? fkCueSheet : fkFLAC) << n->Text.toStdString();
        EXPECT_EQ(m.Values("TIT2"), "One\r\nTwo") << n->Text.toStdString();
    }
    EXPECT_EQ(TreeDigest(root), before);
}

// A sheet written beside an image after the image was read: a reopening
// through the cache reads the image with it (the record of the image read
// alone is refused), and the open model counts as changed on disk.
TEST_F(FileRead, ACueSheetWrittenBesideACachedImageIsReadWithIt)
{
    OpenDatabase();
    const QString image = PutImage("d.flac");
    Put("id3v23.mp3", "e.mp3");
    OpenAndWait(root);
    TTreeNode* node = tree.FindOrAddFolderNode(tree.RootNode(), root)->Child(0);
    ASSERT_EQ(node->Text, "d.flac");
    EXPECT_FALSE(node->Data()->IsChangedOnDisk());
    db->WaitForPackThread();
    db.reset();   // closing stores the records of the open files

    WriteAll(image + ".cue", "FILE \"d.flac\" WAVE\r\n  TRACK 01 AUDIO\r\n    TITLE \"Late\"\r\n    INDEX 01 00:00:00\r\n");
    EXPECT_TRUE(node->Data()->IsChangedOnDisk());
    tree.RemoveNodeTree(tree.RootNode()->Child(0), false, true);
    OpenDatabase();
    OpenAndWait(root);
    EXPECT_EQ(stats.Files, 2);
    EXPECT_EQ(stats.FromCache, 1) << "the MP3 beside it still comes from the cache";
    node = tree.FindOrAddFolderNode(tree.RootNode(), root)->Child(0);
    ASSERT_EQ(node->Text, "d.flac");
    EXPECT_EQ(node->Data()->Values("TIT2"), "Late");
    EXPECT_FALSE(node->Data()->IsChangedOnDisk());
}

// Folders the walk cannot list, and an opened folder missing from the disk,
// are counted for the end report, the first of them by its path.
TEST_F(FileRead, FoldersThatCannotBeListedAreReported)
{
    OpenAndWait(root + "/gone");
    EXPECT_EQ(stats.UnlistedFolders, 1);
    EXPECT_EQ(stats.FirstUnlisted, root + "/gone/");
    EXPECT_NE(tree.FindOrAddFolderNode(tree.RootNode(), root + "/gone"), nullptr) << "its node stays, empty";

    if (geteuid() == 0) return;   // the system's administrator lists every folder
    Put("plain.mp3", "a.mp3");
    Put("plain.mp3", "locked/z.mp3");
    QFile::setPermissions(root + "/locked", QFileDevice::Permissions());
    OpenAndWait(root);
    QFile::setPermissions(root + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(stats.Files, 1);
    EXPECT_EQ(stats.UnlistedFolders, 1);
    EXPECT_EQ(stats.FirstUnlisted, root + "/locked/");
}
