#pragma once
// Album runs: blocks of adjacent rows of the tag table whose files have the
// same album key (album artist, album and, when asked, the disc number). The
// painting hides values an album run shares and draws a line after each run;
// editing and filling extend ranges to the run.
//
// TAlbumRuns keeps each row's album key and the bounds of every run, so that
// a painted cell finds its run without walking it: a library without album
// tags is one run of all its rows, and walking it per cell would stall.
#include <QString>
#include <QVector>
#include <functional>

class TTagList;

// The bounds of the run around `row` in a table of `rowCount` rows whose data
// rows start at `fixedRows`: the last row with `forward`, else the first.
// `modelAt` gives a row's tag model or null. A row outside the table or
// without model is returned unchanged.
int AlbumRowBound(int row, bool withDisc, bool forward, int rowCount, int fixedRows,
                  const std::function<const TTagList*(int row)>& modelAt);

class TAlbumRuns {
public:
    // Forgets everything; the next question rebuilds from the models.
    void Invalidate() { FValid = false; }
    // A row's file changed: its key is computed again at the next question.
    void InvalidateRow(int row);
    // Takes every data row's album key, read elsewhere (a sort reads them
    // with its own values): the runs are built from them without asking the
    // models. keys[i] is row fixedRows + i's key, hasKey[i] whether that row
    // has a model.
    void SetKeys(int fixedRows, QVector<QString> keys, QVector<char> hasKey);
    // First and last row of the run around `row`.
    int First(int row, int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt);
    int Last(int row, int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt);

private:
    void ensure(int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt);
    // Reads the keys of the rows marked stale (a large table's on a few threads).
    void readStaleKeys(const std::function<const TTagList*(int)>& modelAt);

    bool FValid = false;
    int FRowCount = 0;
    int FFixedRows = 0;
    // Per data row (index 0 is row FFixedRows):
    QVector<QString> FKeys;     // the key; empty for a row without model
    QVector<char> FHasKey;      // the row has a model
    QVector<char> FKeyStale;    // the key must be computed again
    QVector<int> FFirst;        // per row: first row of its run
    QVector<int> FLast;         // per row: last row of its run
};
