#pragma once
// The row order of the tag table. A fresh sort orders the rows by the value of
// the sort column, then album, disc number, track number and file name, and
// last by the value of the column sorted before; so the files of one album keep
// their disc and track order among rows with equal values.
//
// Each row's key is built once per sort. Numbers (play lengths, disc and track
// numbers, number and yes/no columns) compare as numbers of their full range,
// texts by the user's locale ignoring case, an empty text after every other.
// Descending order is the ascending order read backwards.
#include <QString>
#include <QVector>
#include <atomic>

class TTagFrame;
class TTagList;
struct TOptions;

// The integer written before the first "/" of the text (the whole text without
// one), or `def` when that part is not an integer: "3/12" gives 3.
int StrToIntBeforeSlash(const QString& text, int def);

// The fixed-width text field of a sort key: "!" and the first `width`
// characters padded with blanks to width + 1 characters; an empty text is "z"
// and width blanks, so it orders after every other text.
QString PadSortKey(const QString& text, int width);

// One field of a row's sort key.
struct TSortField {
    bool Numeric = false;
    quint64 Number = 0;   // numeric fields
    QString Text;         // text fields: the text the locale compares
    bool Empty = false;   // a text field without value: after every value
};

// The sort field of a cell of `frame` in the file `model` (the typed sort text
// of the cell): `disc` and `track` are the row's numbers, `width` the number of
// characters of a text value that count.
TSortField MakeSortKey(const TTagList& model, const TTagFrame& frame, int disc, int track, int width,
                       const TOptions& options);

// What a row is sorted by.
struct TSortColumn {
    const TTagFrame* Frame = nullptr;   // the column's frame; null for a column without one
    bool StatusColumn = false;          // a fixed column: the file's status mark
};

// The rows in ascending order as indexes into `models` (a null model is a row
// without file, which comes first). Rows equal in every field keep their order.
// With `albumKeys`, it also receives each model's album key, as GetAlbumKey
// gives it without the disc (empty for a null model): read in the same pass
// as the sort's own values, it spares the album runs of the new order a
// reading of every file.
// With `stop` the sort runs off the main thread: every model is read under its
// shared lock, and once `stop` is set the sort ends early with an empty order.
QVector<int> SortOrder(const QVector<const TTagList*>& models, const TSortColumn& primary,
                       const TSortColumn& secondary, const TOptions& options, QVector<QString>* albumKeys = nullptr,
                       const std::atomic<bool>* stop = nullptr);

// Makes, once for the program's run, what every sort needs first (a table of
// how the collation orders ASCII characters: a millisecond or two), so that
// the first sort does not wait for it. Any thread; meant for one that has
// nothing else to do, such as beside the reading of the files the first view
// will sort.
void PrepareSortOrder();
