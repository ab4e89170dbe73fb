// The picture change thread over files of every format, paced by the writer
// limits, and the picture export thread with its names.
#include "model/pictures/qtprint.h"
#include "model/pictures.h"
#include "model/pictures/threadchangepic.h"
#include "model/pictures/threadfilesavepic.h"
#include "model/save/writerthrottle.h"
#include "model/support/modelenv.h"
#include "model/taglist.h"
#include "model/tree/foldertree.h"
#include "platform/messages.h"
#include "support/testsupport.h"
#include "tag/flac/flacwriter.h"
#include "tag/mp4/writerlimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>

namespace {

// The main window's part: completions end the model's write and are counted;
// the most writers seen running at once is kept.
class Window : public QObject {
public:
    // done counts completions whose LParam is 2 and failed counts all others; mostWriters is only
    // sampled while waitFor polls.
    int done = 0, failed = 0, mostWriters = 0;
    bool event(QEvent* e) override
    {
        // Any other event is handed back to QObject unchanged.
        if (e->type() != QEvent::Type(WM_TAGWRITER_DONE)) return QObject::event(e);
        auto* m = static_cast<TPostedMessage*>(e);
        // WParam carries the model that was written and LParam its outcome code.
        auto* model = static_cast<TTagList*>(m->WParam);
        model->RefreshAfterSave(int(m->LParam));
        model->FreeFormatTag();
        ++(m->LParam == 2 ? done : failed);
        return true;
    }
};

// Each test gets its own temporary folder, a tree that owns the opened models, and a Window that
// receives their completions.
class PictureThreads : public ModelTest {
protected:
    QTemporaryDir dir;
    TFolderTree tree;
    Window window;
    void SetUp() override
    {
        ModelTest::SetUp();
        // Posted completion messages go to this window until TearDown clears the target.
        SetMainWindowTarget(&window);
    }
    void TearDown() override
    {
        SetMainWindowTarget(nullptr);
        // Tests lower the writer limits (to 1 and 2 below), so both are put back to 3 here so
        // later tests are not paced by them.
        SetFlacWriterLimit(3);
        SetMP4WriterLimit(3);
        ModelTest::TearDown();
    }
    TTreeNode* open(const char* fixture, const QString& name)
    {
        const QString path = dir.filePath(name);
        // The copy is given mode 0644 next, so it can be written whatever mode the fixture has.
        QFile::copy(FixturePath(fixture), path);
        ::chmod(QFile::encodeName(path).constData(), 0644);
        TTreeNode* folder = tree.FindOrAddFolderNode(tree.RootNode(), dir.path());
        // The node takes ownership of the model built for the copied file.
        return tree.InsertFileNode(folder, name, std::make_unique<TTagList>(path, false, 0, 0), false);
    }
    TThreadChangePic::TResolve resolver()
    {
        // A handle whose node has been removed resolves to nullptr, as happens after
        // RemoveNodeTree in ReplaceAndDeleteAllSkipRemovedFiles.
        return [this](TNodeHandle h) {
            TTreeNode* node = tree.Find(h);
            return node ? node->Data() : nullptr;
        };
    }
    void waitFor(int completions)
    {
        QElapsedTimer t;
        t.start();
        // The loop polls for up to 60 s. processEvents delivers the posted completions to window,
        // and each round records the peak of RunningWriters.
        while (window.done + window.failed < completions && t.elapsed() < 60000) {
            window.mostWriters = std::max(window.mostWriters, RunningWriters());
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        // Let the thread end its run.
        while (RunningThreadCount() > 0 && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // Per file: the pictures as mutagen reads them, "mime:type:size" joined by ",".
    static QStringList mutagenPictures(const QStringList& paths)
    {
        // The script prints one line per path in the same order, so lines match paths. m4a covers
        // have no picture type, so they print 0 and take their MIME type from imageformat.
        const ProcessResult r = RunPython(
            "import mutagen,sys\n"
            "from mutagen.mp4 import MP4Cover\n"
            "for p in sys.argv[1:]:\n"
            "  f=mutagen.File(p); out=[]\n"
            "  if hasattr(f,'pictures'): out=['%s:%d:%d'%(x.mime,x.type,len(x.data)) for x in f.pictures]\n"
            "  elif p.endswith('.m4a'): out=['%s:0:%d'%('image/jpeg' if c.imageformat==MP4Cover.FORMAT_JPEG else 'image/png',len(c)) for c in f.tags.get('covr',[])]\n"
            "  else: out=['%s:%d:%d'%(x.mime,x.type,len(x.data)) for x in f.tags.getall('APIC')]\n"
            "  print(','.join(out))\n",
            paths);
        QStringList lines = QString::fromUtf8(r.out).split('\n');
        // Only the empty string after print's final newline is dropped; a file with no pictures
        // still yields an empty line.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};

TEST_F(PictureThreads, AChangeReachesEveryFileUnderTheWriterLimit)
{
    SetFlacWriterLimit(1);
    SetMP4WriterLimit(2);   // threshold (1 + 2) / 2 = 1
    const char* fixtures[] = {"id3v23.mp3", "tagged.flac", "tagged.m4a"};
    QList<TNodeHandle> nodes;
    QStringList paths;
    // Twelve files cycle through mp3, flac and m4a, each named with its fixture's extension: i=4
    // gives "f4.flac".
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("f%1.%2").arg(i).arg(QString(fixtures[i % 3]).section('.', 1));
        nodes << open(fixtures[i % 3], name)->Handle();
        paths << dir.filePath(name);
    }
    // Decoded-audio hashes of one file of each kind, checked at the end to show that adding a
    // picture leaves the audio untouched.
    const QString md5Flac = DecodedAudioMd5(paths[1]), md5Mp4 = DecodedAudioMd5(paths[2]),
                  md5Mp3 = DecodedAudioMd5(paths[0]);
    const QStringList before = mutagenPictures(paths);

    // The prepared file may go away at once: the thread works from its own copy.
    const QString prepared = dir.filePath("prepared.png");
    QFile::copy(FixturePath("cover.png"), prepared);
    // Picture type 4 with "Cover (back)". With -1 the picture is appended after the existing ones,
    // as the comparison with before[i] shows.
    new TThreadChangePic(nodes, resolver(), prepared, 4, "Cover (back)", -1);
    QFile::remove(prepared);
    waitFor(12);
    EXPECT_EQ(window.done, 12);
    // With the threshold at 1, at most one writer may be seen running at any moment.
    EXPECT_LE(window.mostWriters, 1);

    const QStringList after = mutagenPictures(paths);
    const qint64 png = QFileInfo(FixturePath("cover.png")).size();
    ASSERT_EQ(after.size(), 12);
    for (int i = 0; i < 12; ++i) {
        // The m4a rows (i%3==2, such as i=5) show type 0 because the script prints 0 for covers.
        const QString added = QString(i % 3 == 2 ? "image/png:0:%1" : "image/png:4:%1").arg(png);
        EXPECT_EQ(after[i], before[i] + "," + added) << paths[i].toStdString();
    }
    EXPECT_EQ(DecodedAudioMd5(paths[0]), md5Mp3);
    EXPECT_EQ(DecodedAudioMd5(paths[1]), md5Flac);
    EXPECT_EQ(DecodedAudioMd5(paths[2]), md5Mp4);
    // No .png is left in the folder: the prepared file was removed and the thread leaves no copy
    // behind.
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.png"}).isEmpty());
}

TEST_F(PictureThreads, ReplaceAndDeleteAllSkipRemovedFiles)
{
    TTreeNode* mp3 = open("id3v23.mp3", "a.mp3");
    TTreeNode* flac = open("tagged.flac", "b.flac");
    TTreeNode* gone = open("tagged.m4a", "c.m4a");
    const TNodeHandle goneHandle = gone->Handle();
    const QStringList before = mutagenPictures({dir.filePath("c.m4a")});
    // The node is removed before the thread starts, so its handle resolves to nullptr and the file
    // is skipped.
    tree.RemoveNodeTree(gone, false, true);

    const qint64 jpg = QFileInfo(FixturePath("cover.jpg")).size();
    // Type 3 with 0 as the last argument: afterwards each remaining file holds exactly one JPEG of
    // type 3. Only two completions arrive because the removed file is skipped.
    new TThreadChangePic({mp3->Handle(), goneHandle, flac->Handle()}, resolver(), FixturePath("cover.jpg"), 3,
                         "Cover (front)", 0);
    waitFor(2);
    const QStringList replaced = mutagenPictures({dir.filePath("a.mp3"), dir.filePath("b.flac")});
    EXPECT_EQ(replaced, QStringList({QString("image/jpeg:3:%1").arg(jpg), QString("image/jpeg:3:%1").arg(jpg)}));

    // done is reset so that waitFor(2) waits for this run's completions and not the earlier ones.
    window.done = 0;
    // An empty path with type -1 deletes the pictures: both kept files then list none.
    new TThreadChangePic({mp3->Handle(), flac->Handle(), goneHandle}, resolver(), QString(), -1, QString(), -1);
    waitFor(2);
    EXPECT_EQ(mutagenPictures({dir.filePath("a.mp3"), dir.filePath("b.flac"), dir.filePath("c.m4a")}),
              QStringList({"", "", before[0]}));   // the removed file kept its picture
    // Deleting pictures leaves the other tags as they were.
    EXPECT_EQ(mp3->Data()->Values("TIT2"), "Fixture Title");
}

TEST_F(PictureThreads, ExportWritesBesideTheFilesAndAsksBeforeReplacing)
{
    const QString a = CopyFixture("tagged.flac", dir.path());
    const QString b = CopyFixture("id3v23.mp3", dir.path());
    // A second picture for the FLAC file, so that its images are numbered.
    {
        TTagList m(a, false, 0, 0);
        ASSERT_TRUE(m.ChangePicture(FixturePath("cover.jpg"), 4, "Cover (back)", -1));
        waitFor(1);
    }
    WriteAll(dir.filePath("id3v23.png"), "mine");
    // The entry with an empty path gives no output. Passing false writes no name that already
    // exists; such names are returned in Existing instead. The FLAC file's two images are numbered
    // (_1, _2), while the MP3's single one is not.
    const TPictureExportResult first =
        TThreadFileSavePic::Export({{a, 2}, {QString(), 0}, {b, 1}}, false, {}, nullptr);
    EXPECT_EQ(first.Written, QStringList({dir.filePath("tagged_1.png"), dir.filePath("tagged_2.jpg")}));
    EXPECT_EQ(first.Existing, QStringList{dir.filePath("id3v23.png")});
    EXPECT_EQ(ReadAll(dir.filePath("id3v23.png")), "mine");
    EXPECT_EQ(ReadAll(dir.filePath("tagged_2.jpg")), ReadAll(FixturePath("cover.jpg")));

    // The user agreed: only the names that existed are written again.
    WriteAll(dir.filePath("tagged_1.png"), "kept");
    const TPictureExportResult second =
        TThreadFileSavePic::Export({{a, 2}, {b, 1}}, true, first.Existing, nullptr);
    EXPECT_EQ(second.Written, first.Existing);
    EXPECT_EQ(ReadAll(dir.filePath("tagged_1.png")), "kept");
    QList<TPictureListItem> pics;
    TTagList(b, false, 0, 0).GetPictures(pics);
    // The overwritten file now holds the MP3's first picture as the model reads it.
    EXPECT_EQ(ReadAll(dir.filePath("id3v23.png")), pics[0].Data);
}

TEST_F(PictureThreads, ExportThreadReportsOnTheMainThread)
{
    const QString a = CopyFixture("id3v23.mp3", dir.path());
    bool finished = false;
    TPictureExportResult got;
    // The callback sets the test's locals; the loop below waits up to 20 s for it while processing
    // events.
    new TThreadFileSavePic({{a, 1}}, false, [&](const TPictureExportResult& r) {
        finished = true;
        got = r;
    });
    QElapsedTimer t;
    t.start();
    while (!finished && t.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_TRUE(finished);
    EXPECT_EQ(got.Written, QStringList{dir.filePath("id3v23.png")});
}

} // namespace
