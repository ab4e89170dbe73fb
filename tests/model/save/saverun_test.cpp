// The save run over many files: the save thread paced by the writer limits,
// the completions counted until the last one, failures reported once and
// returned to the modified files, and a run that hands over nothing ending too.
#include "model/save/saverun.h"
#include "model/save/savetest.h"
#include "model/save/writerthrottle.h"
#include "model/tree/foldertree.h"
#include "platform/dialogs.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The main window's part for these tests: completions end the model's write
// and go to the run, as the window's handler does.
class RunWindow : public QObject {
public:
    TSaveRun* Run = nullptr;
    bool event(QEvent* e) override
    {
        if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        auto* model = static_cast<TTagList*>(m->WParam);
        model->RefreshAfterSave(int(m->LParam));
        model->FreeFormatTag();
        if (Run) Run->Completed(model, int(m->LParam));
        return true;
    }
};

struct Ending {
    int count = 0;
    bool run = false;
    QList<TTreeNode*> failed;
};

class SaveRunTest : public ModelTest {
protected:
    QTemporaryDir dir;
    TFolderTree tree;
    RunWindow window;
    QList<TTreeNode*> modified, failedFiles;
    Ending ending;
    std::unique_ptr<TSaveRun> run;
    TMessageHandler previousHandler;

    void SetUp() override
    {
        ModelTest::SetUp();
        SetMainWindowTarget(&window);
        previousHandler = SetMessageHandler([](const TMessageRequest&) { return int(mrOk); });
        TSaveRunHost host;
        host.ModifiedFiles = &modified;
        host.FailedFiles = &failedFiles;
        host.FindNode = [this](TNodeHandle h) { return tree.Find(h); };
        host.FlushCompletions = [this] { QCoreApplication::sendPostedEvents(&window, WM_TAGWRITER_DONE); };
        host.Ended = [this](bool isRun, const QList<TTreeNode*>& failed) {
            // A run ends only after the last writer's completion.
            QList<TTreeNode*> all;
            tree.CollectChildFileNodes(tree.RootNode(), all);
            for (TTreeNode* n : all) EXPECT_FALSE(n->Data()->IsBeingWritten()) << n->Text.toStdString();
            ++ending.count;
            ending.run = isRun;
            ending.failed = failed;
        };
        run = std::make_unique<TSaveRun>(host);
        window.Run = run.get();
    }
    void TearDown() override
    {
        run.reset();
        SetMessageHandler(previousHandler);
        SetMainWindowTarget(nullptr);
        SetFlacWriterLimit(3);
        SetMP4WriterLimit(3);
        ModelTest::TearDown();
    }

    // Opens a copy of a fixture as a file node, edited: its album set to `album`.
    TTreeNode* openEdited(const char* fixture, const QString& name, QString album)
    {
        const QString path = dir.filePath(name);
        QFile::copy(FixturePath(fixture), path);
        ::chmod(QFile::encodeName(path).constData(), 0644);
        auto model = std::make_unique<TTagList>(path, false, 0, 0);
        EXPECT_TRUE(model->SetTagValue("TALB", album)) << name.toStdString();
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), dir.path());
        TTreeNode* node = tree.InsertFileNode(folder, name, std::move(model), false);
        modified << node;
        return node;
    }
    bool waitEnded(int count = 1)
    {
        QElapsedTimer t;
        t.start();
        while (ending.count < count && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return ending.count >= count;
    }
    // The album of every file as mutagen reads it, one line each.
    static QStringList mutagenAlbums(const QStringList& paths)
    {
        const ProcessResult r = RunPython(
            "import mutagen,sys\n"
            "for p in sys.argv[1:]:\n"
            "  f=mutagen.File(p)\n"
            "  k='TALB' if 'TALB' in f else ('album' if 'album' in f else '\\xa9alb')\n"
            "  print(str(f[k][0]).replace('\\n',' ')[:60])\n",
            paths);
        return QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts);
    }
};

constexpr const char* kFixtures[] = {"id3v23.mp3", "tagged.flac", "tagged.m4a"};

} // namespace

TEST(WriterThrottle, ThresholdIsHalfTheSumOfTheLimits)
{
    const struct {
        int flac, mp4, threshold;
    } cases[] = {{3, 3, 3}, {3, 4, 3}, {1, 2, 1}, {1, 1, 1}, {9, 9, 9}, {1, 9, 5}};
    for (const auto& c : cases) EXPECT_EQ(WriterThreshold(c.flac, c.mp4), c.threshold) << c.flac << "+" << c.mp4;
}

TEST_F(SaveRunTest, ManyFilesOfEveryFormatAreSavedWithEveryWriterLimit)
{
    QHash<QString, QString> audioOf;   // fixture -> decoded audio md5
    for (const char* f : kFixtures) audioOf[f] = DecodedAudioMd5(FixturePath(f));
    int written = 0;
    for (const int limit : {1, 3, 9}) {
        SetFlacWriterLimit(limit);
        SetMP4WriterLimit(limit);
        modified.clear();
        ending = {};
        QStringList paths, albums;
        QHash<QString, QString> fixtureOf;
        for (int i = 0; i < 18; ++i) {
            const char* fixture = kFixtures[i % 3];
            const QString name = QString("l%1_%2_%3").arg(limit).arg(i).arg(fixture);
            // Every fourth value does not fit the room in the file: it is written anew.
            const QString album = i % 4 == 0 ? QString("long %1 ").arg(i) + QString(3000, 'x') : QString("album %1").arg(i);
            openEdited(fixture, name, album);
            paths << dir.filePath(name);
            albums << album.left(60);
            fixtureOf[dir.filePath(name)] = fixture;
        }
        ASSERT_TRUE(run->Start(0));
        EXPECT_TRUE(run->Active());
        ASSERT_TRUE(waitEnded()) << "limit " << limit;
        EXPECT_TRUE(ending.run);
        EXPECT_TRUE(ending.failed.isEmpty()) << "limit " << limit;
        EXPECT_TRUE(modified.isEmpty()) << "limit " << limit;
        EXPECT_FALSE(run->Active());
        EXPECT_EQ(mutagenAlbums(paths), albums) << "limit " << limit;
        for (const QString& p : paths) EXPECT_EQ(DecodedAudioMd5(p), audioOf[fixtureOf[p]]) << p.toStdString();
        written += int(paths.size());
        // No file lost, none left over from a rewrite.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), written);
    }
}

TEST_F(SaveRunTest, FailuresAreReportedOnceAndReturnToTheModifiedFiles)
{
    TTreeNode* good = openEdited("tagged.flac", "good.flac", "fine");
    TTreeNode* readOnly = openEdited("id3v23.mp3", "readonly.mp3", "no");
    TTreeNode* vanished = openEdited("tagged.m4a", "vanished.m4a", "gone");
    TTreeNode* changed = openEdited("tagged.flac", "changed.flac", "cut");
    TTreeNode* good2 = openEdited("tagged.m4a", "good.m4a", "fine too");
    ::chmod(QFile::encodeName(dir.filePath("readonly.mp3")).constData(), 0444);
    QFile::remove(dir.filePath("vanished.m4a"));
    WriteAll(dir.filePath("changed.flac"), QByteArray(5000, 'z'));   // another program wrote it over

    ASSERT_TRUE(run->Start(0));
    ASSERT_TRUE(waitEnded());
    EXPECT_EQ(QSet<TTreeNode*>(ending.failed.begin(), ending.failed.end()),
              (QSet<TTreeNode*>{readOnly, vanished, changed}));
    EXPECT_EQ(QSet<TTreeNode*>(modified.begin(), modified.end()), (QSet<TTreeNode*>{readOnly, vanished, changed}));
    EXPECT_EQ(failedFiles.size(), 3);
    EXPECT_EQ(ending.failed.size(), 3);   // each named once
    for (TTreeNode* n : {good, good2}) EXPECT_EQ(n->Data()->EditFlags.load(), 0);
    for (TTreeNode* n : {readOnly, vanished, changed}) EXPECT_FALSE(n->Data()->IsBeingWritten());
    EXPECT_EQ(mutagenAlbums({dir.filePath("good.flac"), dir.filePath("good.m4a")}), (QStringList{"fine", "fine too"}));

    // The next run starts with an empty failure list and saves what can be saved now.
    ::chmod(QFile::encodeName(dir.filePath("readonly.mp3")).constData(), 0644);
    ASSERT_TRUE(run->Start(0));
    ASSERT_TRUE(waitEnded(2));
    EXPECT_EQ(QSet<TTreeNode*>(ending.failed.begin(), ending.failed.end()), (QSet<TTreeNode*>{vanished, changed}));
    EXPECT_EQ(mutagenAlbums({dir.filePath("readonly.mp3")}), QStringList{"no"});
}

TEST_F(SaveRunTest, ARunThatHandsOverNothingEnds)
{
    // An empty list.
    ASSERT_TRUE(run->Start(0));
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(ending.failed.isEmpty());
    EXPECT_FALSE(run->Active());

    // Stopped while it waits before the first file: the files keep their edits.
    openEdited("id3v23.mp3", "a.mp3", "x");
    openEdited("tagged.flac", "b.flac", "y");
    ASSERT_TRUE(run->Start(5000));
    EXPECT_FALSE(run->Start(0));   // one run at a time
    run->Stop();
    EXPECT_TRUE(run->StopRequested());
    ASSERT_TRUE(waitEnded(2));
    EXPECT_EQ(modified.size(), 2);
    EXPECT_EQ(run->Position(), 0);
    for (TTreeNode* n : modified) EXPECT_NE(n->Data()->EditFlags.load() & TagEdited, 0);
}

TEST_F(SaveRunTest, ABusyFileIsTakenWhenItsOtherWriteEnded)
{
    TTreeNode* held = openEdited("id3v23.mp3", "held.mp3", "later");
    TTreeNode* free = openEdited("tagged.m4a", "free.m4a", "now");
    run->Pin(held->Data());
    EXPECT_TRUE(run->IsBusy(held->Data()));
    ASSERT_TRUE(run->Start(0));
    QElapsedTimer t;
    t.start();
    while (free->Data()->EditFlags.load() != 0 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(modified, QList<TTreeNode*>{held});   // waited for, not dropped
    EXPECT_EQ(ending.count, 0);
    run->Unpin(held->Data());
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(modified.isEmpty());
    EXPECT_EQ(mutagenAlbums({dir.filePath("held.mp3")}), QStringList{"later"});
}

// One file reached through a link as well: while a write of it through one
// path is not over, the other path waits; its save then reads what that
// write left, and the file ends with the edits of both.
TEST_F(SaveRunTest, AFileReachedThroughALinkWaitsForTheWriteThroughItsOtherPath)
{
    TTreeNode* real = openEdited("tagged.flac", "real.flac", "through the file");
    ASSERT_EQ(::symlink("real.flac", QFile::encodeName(dir.filePath("link.flac")).constData()), 0);
    auto model = std::make_unique<TTagList>(dir.filePath("link.flac"), false, 0, 0);
    QString artist = "through the link";
    ASSERT_TRUE(model->SetTagValue("TPE1", artist));
    TTreeNode* link = tree.InsertFileNode(real->Parent(), "link.flac", std::move(model), false);
    modified << link;
    TTreeNode* free = openEdited("tagged.m4a", "free.m4a", "now");

    run->Pin(real->Data());
    EXPECT_TRUE(run->IsBusy(link->Data()));
    EXPECT_FALSE(run->IsBusy(free->Data()));
    ASSERT_TRUE(run->Start(0));
    QElapsedTimer t;
    t.start();
    while (free->Data()->EditFlags.load() != 0 && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(modified, (QList<TTreeNode*>{real, link}));
    run->Unpin(real->Data());
    ASSERT_TRUE(waitEnded());
    EXPECT_TRUE(modified.isEmpty());
    const ProcessResult r = RunPython("import sys,mutagen\nf=mutagen.File(sys.argv[1])\nprint(f['album'][0]+'/'+f['artist'][0])\n",
                                      {dir.filePath("real.flac")});
    EXPECT_EQ(QString::fromUtf8(r.out).trimmed(), "through the file/through the link");
}

TEST_F(SaveRunTest, SavingSelectedFilesIsABatchOfItsOwn)
{
    TTreeNode* a = openEdited("tagged.flac", "a.flac", "selected");
    TTreeNode* b = openEdited("id3v23.mp3", "b.mp3", "not selected");
    TTreeNode* gone = openEdited("id3v23.mp3", "gone.mp3", "lost");
    QFile::remove(dir.filePath("gone.mp3"));
    const QList<TTreeNode*> begun = run->SaveFiles({a, gone, a});
    EXPECT_TRUE(begun.contains(a));
    ASSERT_TRUE(waitEnded());
    EXPECT_FALSE(ending.run);
    EXPECT_EQ(ending.failed, QList<TTreeNode*>{gone});
    EXPECT_EQ(QSet<TTreeNode*>(modified.begin(), modified.end()), (QSet<TTreeNode*>{b, gone}));
    EXPECT_EQ(mutagenAlbums({dir.filePath("a.flac")}), QStringList{"selected"});
}
