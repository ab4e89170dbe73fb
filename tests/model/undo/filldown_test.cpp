#include "model/filetimes.h"
#include "model/undo/filldown.h"
#include "model/valuelookups.h"
#include "undoenv.h"

#include <QHash>

namespace {

// The tag table as the fill sees it: row r (from 1) shows files[r - 1];
// column c (from 2) shows cols[c - 2]. The grid holds what was last read or
// written; its series continuation steps numbers by the base's difference.
class FakeTable : public TFillTable {
public:
    FakeTable(QList<TTreeNode*>& files, TUndoRedo& store) : FFiles(files), FStore(store) {}
    QList<const TTagFrame*> Cols;
    QStringList Refused;   // messages of refused values

    int RowCount() const override { return FFiles.size() + 1; }
    int ColCount() const override { return Cols.size() + 2; }
    const TTagFrame* ColumnFrame(int col) const override { return col >= 2 ? Cols[col - 2] : nullptr; }
    TTagList* RowModel(int row) const override
    {
        return row >= 1 && row <= FFiles.size() ? FFiles[row - 1]->Data() : nullptr;
    }
    QString CellText(int col, int row) override
    {
        const TTagList* m = RowModel(row);
        const QString t = m ? m->Values(FrameDisplayName(*ColumnFrame(col))) : QString();
        FGrid[{col, row}] = t;
        return t;
    }
    QString GridText(int col, int row) const override { return FGrid.value({col, row}); }
    void PutGridText(int col, int row, const QString& text) override { FGrid[{col, row}] = text; }
    bool SetCellValue(int col, int row, const QString& value) override
    {
        TTagList* m = RowModel(row);
        if (!m) return false;
        QString message;
        const QString v = PrepareCellValue(*ColumnFrame(col), *m, value, *CurrentOptions());
        const bool ok = StoreTagValueWithUndo(FStore, m, ColumnFrame(col), v, &message);
        if (!message.isEmpty()) Refused << message;
        if (ok) FGrid[{col, row}] = v;
        return ok;
    }
    int AlbumRowBound(int row, bool withDisc, bool forward) override
    {
        const QString key = GetAlbumKey(*RowModel(row), withDisc);
        const int step = forward ? 1 : -1;
        while (RowModel(row + step) && GetAlbumKey(*RowModel(row + step), withDisc) == key) row += step;
        return row;
    }
    void ContinueSeries(unsigned shift, const QRect& base, const QRect& range) override
    {
        const int col = base.left();
        const bool down = range.bottom() > base.bottom();
        const int anchor = down ? base.bottom() : base.top();
        const int a = GridText(col, anchor).toInt();
        const int d = a - GridText(col, anchor - (down ? 1 : -1)).toInt();
        const int from = down ? base.bottom() + 1 : range.top();
        const int to = down ? range.bottom() : base.top() - 1;
        for (int r = from; r <= to; ++r) {
            const int n = down ? r - anchor : anchor - r;
            FGrid[{col, r}] = QString::number((shift & 4) ? a : a + n * (down ? d : -d));
        }
    }

private:
    QList<TTreeNode*>& FFiles;
    TUndoRedo& FStore;
    QHash<QPair<int, int>, QString> FGrid;
};

QRect Cells(int left, int top, int right, int bottom) { return QRect(QPoint(left, top), QPoint(right, bottom)); }

} // namespace

class FillTest : public UndoTest {
protected:
    FakeTable table{files, store};
    TFillSettings settings;

    // `n` files of one album (album artist, album, disc), with track texts.
    void AddAlbum(const QString& album, int n, const QString& disc = QString(), const QStringList& tracks = {})
    {
        for (int i = 0; i < n; ++i)
            AddFile(QStringLiteral("%1-%2-%3.mp3").arg(album, disc).arg(i), 0x0301,
                    {"TPE2=artist", "TALB=" + album, "TPOS=" + disc, "TRCK=" + tracks.value(i)});
    }
    QString Column(const char* key, int first = 1, int last = -1)
    {
        QStringList s;
        if (last < 0) last = files.size();
        for (int r = first; r <= last; ++r) s << M(files[r - 1]).Values(key);
        return s.join(' ');
    }
    void Fill(int col, int top, int bottom, int baseBottom = -1, unsigned shift = 0)
    {
        FillCells(table, store, shift, Cells(col, top, col, baseBottom < 0 ? top : baseBottom),
                  Cells(col, top, col, bottom), settings);
    }
};

TEST_F(FillTest, TrackNumbersCountPerAlbumWithTheirTotals)
{
    table.Cols = {Frame("TIT2"), Frame("TRCK")};
    AddAlbum("A", 14, "", {"", "", "03/12"});
    AddAlbum("B", 6);
    Fill(3, 3, 3);   // Ctrl+D on one cell recomputes the total
    EXPECT_EQ(Column("TRCK", 3, 3), "03/14");
    Fill(3, 3, 17);
    EXPECT_EQ(Column("TRCK", 3, 17), "03/14 04/14 05/14 06/14 07/14 08/14 09/14 10/14 11/14 12/14 13/14 14/14 "
                                     "01/06 02/06 03/06");
    EXPECT_TRUE(store.UndoList().back().GroupEnd);
    ASSERT_EQ(Undo(), TStepResult::Done);   // one step takes the whole fill back
    EXPECT_EQ(Column("TRCK", 3, 4), "03/14 ");
    EXPECT_EQ(Column("TRCK", 15, 15), "");
}

TEST_F(FillTest, TrackNumberWidthsAndDirections)
{
    table.Cols = {Frame("TRCK")};
    AddAlbum("A", 9, "", {"", "", "", "", "", "", "7"});
    AddAlbum("B", 3);
    Fill(2, 7, 9);
    EXPECT_EQ(Column("TRCK", 7, 9), "7 8 9");   // no zero-fill without a leading zero
    // Upward from row 7: the numbers fall, and stop at 1 instead of writing 0 and -1.
    M(files[6]).SetValues("TRCK", "5");
    FillCells(table, store, 0, Cells(2, 7, 2, 7), Cells(2, 1, 2, 7), settings);
    EXPECT_EQ(Column("TRCK", 1, 7), "  1 2 3 4 5");
    // Upward into another album starts at that album's count.
    FillCells(table, store, 0, Cells(2, 10, 2, 10), Cells(2, 8, 2, 10), settings);
    EXPECT_EQ(Column("TRCK", 8, 10), "8 9 1");
    // Sorted descending, a downward fill counts down and starts at the count.
    settings.SortReverse = true;
    Fill(2, 8, 12);
    EXPECT_EQ(Column("TRCK", 8, 12), "8 7 3 2 1");
}

TEST_F(FillTest, DiscsNumberApartOrThrough)
{
    table.Cols = {Frame("TRCK")};
    AddAlbum("A", 10, "1", {"1/10"});
    AddAlbum("A", 12, "2");
    Fill(2, 1, 22);
    EXPECT_EQ(Column("TRCK", 9, 13), "9/10 10/10 1/12 2/12 3/12");
    settings.TrackThrough = true;
    Fill(2, 1, 22);
    EXPECT_EQ(Column("TRCK", 1, 2), "1/22 2/22");
    EXPECT_EQ(Column("TRCK", 21, 22), "21/22 22/22");
}

TEST_F(FillTest, MultiTrackFilesArePassedOverAndLongAlbumsGetThreeDigits)
{
    table.Cols = {Frame("TRCK")};
    AddAlbum("A", 120, "", {"01"});
    M(files[1]).TrackCount = 3;
    M(files[1]).SetValues("TRCK", "1\r\n2\r\n3");
    Fill(2, 1, 4);
    EXPECT_EQ(Column("TRCK", 1, 4), "001 1\r\n2\r\n3 002 003");
    // Starting on a multi-track row: the first numbered row starts as at an album change.
    M(files[1]).SetValues("TRCK", "5");
    Fill(2, 2, 3);
    EXPECT_EQ(Column("TRCK", 2, 3), "5 1");
}

TEST_F(FillTest, FileTimesStepBySecondsWithinAnAlbum)
{
    SetOptions([](TOptions& o) { o.EditMTIME = true; });
    table.Cols = {Frame("STAT_MTIME"), Frame("TIT2")};
    AddAlbum("A", 3);
    AddAlbum("B", 2);
    M(files[0]).SetValues("STAT_MTIME", "2021/05/01 10:00:00");
    M(files[3]).SetValues("STAT_MTIME", "2020/01/01 00:00:00");
    Fill(2, 1, 5);
    EXPECT_EQ(Column("STAT_MTIME"), "2021/05/01 10:00:00 2021/05/01 10:00:01 2021/05/01 10:00:02 "
                                    "2020/01/01 00:00:00 2020/01/01 00:00:01");
    FillCells(table, store, 0, Cells(2, 3, 2, 3), Cells(2, 1, 2, 3), settings);
    EXPECT_EQ(Column("STAT_MTIME", 1, 2), "2021/05/01 10:00:00 2021/05/01 10:00:01");   // 10:00:02 - 1 s
    // A source that is no time leaves its column; the next column is filled.
    M(files[0]).SetValues("STAT_MTIME", "");
    M(files[0]).SetValues("TIT2", "t");
    FillCells(table, store, 0, Cells(2, 1, 3, 1), Cells(2, 1, 3, 2), settings);
    EXPECT_EQ(Column("STAT_MTIME", 2, 2), "2021/05/01 10:00:01");
    EXPECT_EQ(Column("TIT2", 1, 2), "t t");
}

TEST_F(FillTest, CopiesAndSeriesKeepPerTrackLines)
{
    table.Cols = {Frame("TIT2"), Frame("TPE1")};
    AddAlbum("A", 5);
    M(files[0]).SetValues("TIT2", "title");
    M(files[2]).TrackCount = 2;
    M(files[2]).SetValues("TIT2", "x\r\ny");
    // A selection that begins in the fixed columns fills from column 2 on.
    FillCells(table, store, 0, Cells(0, 1, 2, 1), Cells(0, 1, 2, 4), settings);
    EXPECT_EQ(Column("TIT2", 1, 4), "title title x\r\ny title");

    M(files[0]).SetValues("TPE1", "1");
    M(files[1]).SetValues("TPE1", "2");
    M(files[2]).SetValues("TPE1", "\r\nz");   // per-track lines, even with an empty first line
    Fill(3, 1, 5, 2);
    EXPECT_EQ(Column("TPE1"), "1 2 \r\nz 4 5");
    Fill(3, 1, 5, 2, 4);   // Ctrl: the nearest base value repeats
    EXPECT_EQ(Column("TPE1"), "1 2 \r\nz 2 2");
    ASSERT_EQ(Undo(), TStepResult::Done);
    EXPECT_EQ(Column("TPE1"), "1 2 \r\nz 4 5");
}
