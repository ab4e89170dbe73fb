#pragma once
// Fill down over the tag table: copies the first row of a range into the rows
// below it, numbers track numbers per album (with the album's track total when
// the source has one), steps file times by one second within an album, and
// with a base of two or more rows lets the grid continue the series. Every
// value goes through the table's SetCellValue (undo item, modified mark); the
// whole fill is one undo group.
//
// The table is reached through TFillTable, so that the rules run and are
// tested without widgets. Rectangles are cell rectangles with inclusive edges
// (left, top, right, bottom); data rows start at 1, data columns at 2.
#include <QRect>
#include <QString>

class TTagFrame;
class TTagList;
class TUndoRedo;

class TFillTable {
public:
    virtual ~TFillTable() = default;
    virtual int RowCount() const = 0;   // header row included
    virtual int ColCount() const = 0;
    virtual const TTagFrame* ColumnFrame(int col) const = 0;
    virtual TTagList* RowModel(int row) const = 0;
    // The cell's value, read from the file when the table holds no current text.
    virtual QString CellText(int col, int row) = 0;
    // The text the grid holds now, and putting one back without storing it.
    virtual QString GridText(int col, int row) const = 0;
    virtual void PutGridText(int col, int row, const QString& text) = 0;
    virtual bool SetCellValue(int col, int row, const QString& value) = 0;
    // First (forward false) or last row of the album run around a row.
    virtual int AlbumRowBound(int row, bool withDisc, bool forward) = 0;
    // The grid's own continuation of a series in one column (`shift` as the
    // grid's shift state: with Ctrl the nearest base value is repeated).
    virtual void ContinueSeries(unsigned shift, const QRect& base, const QRect& range) = 0;
};

struct TFillSettings {
    bool SortReverse = false;    // the table is sorted descending
    bool TrackThrough = false;   // track numbers run on over the discs of an album
};

void FillCells(TFillTable& table, TUndoRedo& store, unsigned shift, const QRect& baseRange, const QRect& range,
               const TFillSettings& settings);

// The fill that Ctrl+D runs on a selection: its first row is the base.
inline QRect FillBaseOfSelection(const QRect& selection)
{
    return QRect(QPoint(selection.left(), selection.top()), QPoint(selection.right(), selection.top()));
}
