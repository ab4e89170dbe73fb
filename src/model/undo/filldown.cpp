/*
 * Fills a table range from its source row, column by column, inside one undo group. FillCells
 * picks the direction from where the base range sits. Each column then takes one of four paths:
 * track numbers are numbered by album, file times from a one-row base are stepped by album, and
 * other columns are either copied from the source or continued as a series by the table, with
 * unwritable rows put back.
 */
#include "model/undo/filldown.h"

#include "common/numbertexts.h"
#include "model/filetimes.h"
#include "model/frames/editability.h"
#include "model/frames/tagframe.h"
#include "model/taglist.h"
#include "model/undo/undoredo.h"
#include "model/valuelookups.h"
#include "tag/id3/id3types.h"

#include <QStringList>

namespace {

// An album key always holds "#", so the first numbered row always starts an album.
const QString kNoAlbumYet = QStringLiteral("dfgdfjgzfmzdfmgfdmfzdfgcvbztaasd");
const QChar kLineFeed('\n');

// Closes the undo group however the fill ends.
class TGroupCloser {
public:
    explicit TGroupCloser(TUndoRedo& store) : FStore(store) {}
    ~TGroupCloser() { FStore.EndUndoGroup(); }
    TGroupCloser(const TGroupCloser&) = delete;
    TGroupCloser& operator=(const TGroupCloser&) = delete;

private:
    TUndoRedo& FStore;
};

// Dir is +1 when filling down and -1 when filling up; Source and Far are the range's end rows in
// walk order.
struct TWalk {
    int Dir = 1;
    int Source = 0;
    int Far = 0;
    // Rows from `from` to the far row in the fill direction.
    bool Reaches(int row) const { return Dir > 0 ? row <= Far : row >= Far; }
};

bool multiTrack(const TTagList* m) { return m && m->TrackCount > 1; }

void numberTracks(TFillTable& t, int col, const TWalk& w, const TFillSettings& s)
{
    int start = w.Source;
    QString text = t.CellText(col, start);
    // A source text with line breaks gives no start number, so the start moves on in the fill
    // direction to the first cell without one; beyond the table or before row 1 the text is empty,
    // and if that row is still in reach the number falls back to 1.
    while (text.contains(kLineFeed)) {
        start += w.Dir;
        text = start >= 1 && start < t.RowCount() ? t.CellText(col, start) : QString();
    }
    if (!w.Reaches(start)) return;
    const bool leadingZero = !text.isEmpty() && text[0] == QChar('0');
    const bool withTotal = text.contains(QChar('/'));
    if (withTotal) text.truncate(text.indexOf(QChar('/')));
    bool ok = false;
    int n = text.toInt(&ok);
    if (!ok) n = 1;
    // Unless numbering runs through, the album key includes the disc, so each disc restarts.
    const bool withDisc = !s.TrackThrough;
    const int advance = s.SortReverse ? -w.Dir : w.Dir;
    QString prevKey = kNoAlbumYet;
    QString total;
    int width = 1;
    int number = n;
    int i = 0;
    for (int row = start; w.Reaches(row); row += w.Dir, ++i) {
        const TTagList* m = t.RowModel(row);
        if (!m || multiTrack(m)) continue;
        const QString key = GetAlbumKey(*m, withDisc);
        if (key != prevKey) {
            prevKey = key;
            // count is span + 1 rows between the album's bounds; the width is 3 digits from 100
            // rows, 2 from 10 rows or with a leading zero, else 1, so a 12-row album filled from
            // "01/12" gets "01/12" to "12/12".
            const int span = t.AlbumRowBound(row, withDisc, true) - t.AlbumRowBound(row, withDisc, false);
            const int count = span + 1;
            width = span > 98 ? 3 : (span > 8 || leadingZero) ? 2 : 1;
            // Only the first row visited keeps the source's number, since i counts skipped rows
            // too; each later album restarts at 1 when numbers rise in the fill direction and at
            // its count when they fall, so filling upwards unreversed numbers a 12-row album 12,
            // 11 and so on towards its top.
            if (i > 0) number = (w.Dir > 0) != s.SortReverse ? 1 : count;
            if (withTotal) total = QChar('/') + PadNumber(count, width, QChar('0'));
        }
        // Counting down past the first track would write 0 and negative track
        // numbers: those rows keep what they have.
        if (number >= 1) {
            const QString value = (leadingZero ? PadNumber(number, width, QChar('0')) : QString::number(number)) + total;
            t.SetCellValue(col, row, value);
        }
        number += advance;
    }
}

void stepFileTimes(TFillTable& t, int col, const TWalk& w, const TFillSettings& s)
{
    try {
        qint64 time = 0;
        if (!ParseFileTime(t.CellText(col, w.Source), time)) return;
        const TTagList* source = t.RowModel(w.Source);
        if (!source) return;
        // Each further row of the source's album moves the time by 1000 units, forward when
        // filling down, with the sign flipped by SortReverse.
        const qint64 step = (w.Dir > 0 ? 1000 : -1000) * (s.SortReverse ? -1 : 1);
        QString album = GetAlbumKey(*source, false);
        for (int row = w.Source + w.Dir; w.Reaches(row); row += w.Dir) {
            const TTagList* m = t.RowModel(row);
            if (!m) continue;
            const QString key = GetAlbumKey(*m, false);
            // The first row of a new album keeps its own time as the new base; a time that does
            // not parse there, or at the source, ends the column.
            if (key != album) {
                album = key;
                if (!ParseFileTime(t.CellText(col, row), time)) return;
                continue;
            }
            time += step;
            t.SetCellValue(col, row, FormatFileTime(time));
        }
    } catch (...) {
        // The column ends here; what was written stays, the other columns go on.
    }
}

void copySource(TFillTable& t, int col, const TTagFrame& frame, const QString& text, const TWalk& w)
{
    // The source row is written too, and unwritable rows are passed over without ending the
    // column.
    for (int row = w.Source; w.Reaches(row); row += w.Dir) {
        TTagList* m = t.RowModel(row);
        if (!m || !IsFrameEditableFor(frame, m, false)) continue;
        if (multiTrack(m) && t.CellText(col, row).contains(kLineFeed)) continue;   // per-track lines
        t.SetCellValue(col, row, text);
    }
}

void continueSeries(TFillTable& t, int col, const TTagFrame& frame, unsigned shift, const QRect& base,
                    const QRect& range, const TWalk& w)
{
    const int second = w.Source + w.Dir;
    const TTagList* next = t.RowModel(second);
    if (!next || (multiTrack(next) && t.CellText(col, second).contains(kLineFeed))) return;
    QStringList kept;
    // The texts are saved before ContinueSeries rewrites the grid, so rows that must keep theirs
    // can be put back; kept[k] is the k-th row of the walk.
    for (int row = w.Source; w.Reaches(row); row += w.Dir) kept.append(t.CellText(col, row));
    t.ContinueSeries(shift, QRect(QPoint(col, base.top()), QPoint(col, base.bottom())),
                     QRect(QPoint(col, range.top()), QPoint(col, range.bottom())));
    int k = 0;
    for (int row = w.Source; w.Reaches(row); row += w.Dir, ++k) {
        TTagList* m = t.RowModel(row);
        // Any line break marks per-track values of a multi-track file: they are never overwritten.
        if (!m || !IsFrameEditableFor(frame, m, false) || (multiTrack(m) && kept[k].contains(kLineFeed)))
            t.PutGridText(col, row, kept[k]);
    }
    // Every row in reach, restored ones included, is then stored from its grid text.
    for (int row = w.Source; w.Reaches(row); row += w.Dir) t.SetCellValue(col, row, t.GridText(col, row));
}

} // namespace

void FillCells(TFillTable& table, TUndoRedo& store, unsigned shift, const QRect& baseRange, const QRect& range,
               const TFillSettings& settings)
{
    TGroupCloser closer(store);
    TWalk w;
    // A base that ends on the range's bottom row means filling upwards from that row.
    w.Dir = range.bottom() == baseRange.bottom() ? -1 : 1;
    w.Source = w.Dir > 0 ? range.top() : range.bottom();
    w.Far = w.Dir > 0 ? range.bottom() : range.top();
    const bool oneRowBase = baseRange.top() == baseRange.bottom();
    // Columns before 2 are never filled.
    for (int col = qMax(range.left(), 2); col <= range.right() && col < table.ColCount(); ++col) {
        const TTagFrame* frame = table.ColumnFrame(col);
        if (!frame) continue;
        const QString text = table.CellText(col, w.Source);
        // STAT_ columns step their times only from a one-row base; with a longer base they are
        // continued as a series like any other column.
        if (frame->FrameID == fiTrackNum) {
            numberTracks(table, col, w, settings);
        } else if (frame->Id.startsWith(QLatin1String("STAT_")) && oneRowBase) {
            stepFileTimes(table, col, w, settings);
        } else {
            const TTagList* source = table.RowModel(w.Source);
            if (!source || (multiTrack(source) && text.contains(kLineFeed))) continue;
            if (oneRowBase) copySource(table, col, *frame, text, w);
            else continueSeries(table, col, *frame, shift, baseRange, range, w);
        }
    }
}
