// A folder of 10,000 files used as a user uses any folder: read, every row
// selected, sorted, narrowed by a filter list to 1,000 files whose column is
// set at once and saved. The window keeps answering while the folder is read
// and saved (the longest pause of its event loop is only a generous sanity
// bound, relative to the whole run so that a loaded machine cannot fail it).
#include "qa7env.h"

#include <QListWidget>
#include <QTimer>

namespace {

constexpr int kFiles = 10000;

// The longest pause between two ticks of a 10 ms timer on the main thread.
struct GapMeter {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0, total = 0;
    GapMeter()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
        });
    }
    void Start()
    {
        clock.start();
        last = 0;
        longest = 0;
        timer.start();
    }
    // The longest pause; the whole time measured is kept for Bound.
    qint64 Stop()
    {
        timer.stop();
        total = clock.elapsed();
        return longest;
    }
    // The longest pause a window that kept answering may show: a third of
    // the whole run (a window that did the work in one go pauses for all of
    // it), and no more than 3 s where the run was short. A machine slowed
    // down as a whole slows both alike.
    qint64 Bound() const { return std::max<qint64>(3000, total / 3); }
};

} // namespace

TEST(Qa7LargeFolder, TenThousandFilesSelectedSortedFilteredEditedAndSaved)
{
    // Ten tagged originals (albums and genres "Disc 0" to "Disc 9"), each copied 1,000 times.
    QTemporaryDir dir;
    const QString root = dir.path() + "/big";
    QDir().mkpath(root);
    QStringList originals;
    for (int d = 0; d < 10; ++d) originals << CopyFixtureTo("plain.mp3", QStringLiteral("%1/d%2.src").arg(dir.path()).arg(d));
    RunPython("import sys\nfrom mutagen.id3 import ID3,TIT2,TALB,TCON\n"
              "for i,p in enumerate(sys.argv[1:]):\n"
              "  t=ID3();t.add(TIT2(encoding=3,text=['Song']));t.add(TALB(encoding=3,text=['Disc %d'%i]));t.add(TCON(encoding=3,text=['Disc %d'%i]));t.save(p)\n",
              originals);
    QList<QByteArray> bytes;
    for (const QString& o : originals) bytes << ReadAll(o);
    for (int i = 0; i < kFiles; ++i) WriteAll(QStringLiteral("%1/%2.mp3").arg(root).arg(i, 5, 10, QChar('0')), bytes[i % 10]);
    const QString audio = DecodedAudioMd5(originals[3]);

    FormMainEnv env;
    env.Answer(mrOk);
    GapMeter gaps;
    gaps.Start();
    E2eWindow w(env, {root});
    ASSERT_TRUE(PumpUntil([&] { return w.browser->Tree().FileCount() == kFiles && !w.browser->Opening().IsReading(); },
                          300000));
    qint64 longest = gaps.Stop();
    EXPECT_LT(longest, gaps.Bound()) << "of " << gaps.total << " ms";
    ASSERT_TRUE(w.ShowFolder(root, kFiles));

    // Every row selected.
    const int title = w.Col("TIT2"), album = w.Col("TALB");
    w.Click(title, 1);
    w.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(w.table->GetSelectedRows(false).size(), kFiles);

    // Sorted by album: the discs in order, the current file kept.
    w.Click(title, 1);
    const QString current = w.table->RowNode(1)->Text;
    ClickSortMark(w, album);
    EXPECT_EQ(w.table->GetCellText(album, 1), "Disc 0");
    EXPECT_EQ(w.table->GetCellText(album, kFiles), "Disc 9");
    EXPECT_EQ(w.table->RowNode(w.grid->Row())->Text, current);

    // Narrowed to one disc by a filter list; there the title of every shown
    // file is set at once (typed into the first row, the column selected down
    // to the last row as a drag down it does, filled down) and saved.
    constexpr int kDisc = kFiles / 10;
    QListWidget* genres = FilterListWith(w, "Disc 3");
    ASSERT_NE(genres, nullptr);
    ClickFilterRow(genres, genres->row(genres->findItems("Disc 3", Qt::MatchExactly)[0]));
    ASSERT_TRUE(PumpUntil([&] { return w.grid->RowCount() == kDisc + 1; }, 120000)) << w.grid->RowCount();
    EXPECT_EQ(w.table->GetCellText(album, 1), "Disc 3");
    EXPECT_EQ(w.table->GetCellText(album, kDisc), "Disc 3");
    w.grid->setFocus();   // back from the filter list, as a click on the table gives it
    w.grid->SetTopRow(1);
    w.grid->viewport()->repaint();
    TypeInto(w, title, 1, "Everyone");
    w.table->ClearSelectionLists();   // as the press that starts a drag does
    w.table->SelectCellRange(title, title, 1, kDisc);
    ASSERT_EQ(w.table->GetSelectedRows(false).size(), kDisc);
    ASSERT_EQ(w.table->GetSelectedCols(false), QList<int>{title});
    w.Key(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(w.form->Files.ModifiedFiles.size(), kDisc);
    EXPECT_EQ(w.table->GetCellText(title, kDisc), "Everyone");

    gaps.Start();
    w.Key(Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(PumpUntil([&] { return w.form->Workers.SaveThread == nullptr; }, 300000));
    ASSERT_TRUE(PumpUntil([&] { return w.form->Files.ModifiedFiles.isEmpty(); }, 30000));
    longest = gaps.Stop();
    EXPECT_LT(longest, gaps.Bound()) << "of " << gaps.total << " ms";
    EXPECT_TRUE(env.Asked.isEmpty()) << AskedTexts(env).toStdString();

    // Back to all files: the disc's files show their new title, the others their old one.
    ClickFilterRow(genres, 0);
    ASSERT_TRUE(PumpUntil([&] { return w.grid->RowCount() == kFiles + 1; }, 120000)) << w.grid->RowCount();
    EXPECT_EQ(w.Column("TIT2").count("Everyone"), kDisc);
    for (const int i : {3, 4323, kFiles - 7, 0, kFiles - 1}) {
        const QString path = QStringLiteral("%1/%2.mp3").arg(root).arg(i, 5, 10, QChar('0'));
        EXPECT_EQ(TitleOf(path), i % 10 == 3 ? "Everyone" : "Song") << path.toStdString();
        EXPECT_EQ(Mutagen(path, "TALB"), QStringLiteral("Disc %1").arg(i % 10));
    }
    EXPECT_EQ(DecodedAudioMd5(root + "/00003.mp3"), audio);
    EXPECT_EQ(QDir(root).entryList(QDir::Files | QDir::Hidden).size(), kFiles);
}
