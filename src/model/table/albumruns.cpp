/*
 * Finds the first and last row of an album run, the block of adjacent rows whose tag models share
 * an album key. AlbumRowBound walks the neighbouring rows directly. TAlbumRuns keeps one key per
 * data row and per-row run bounds, which ensure rebuilds lazily when First or Last asks for them.
 * SetKeys installs keys computed elsewhere and InvalidateRow marks one key stale; both drop the
 * bounds, so the next question rebuilds them from the kept keys.
 */
#include "model/table/albumruns.h"

#include "model/blockwork.h"
#include "model/taglist.h"
#include "model/valuelookups.h"

#include <algorithm>
#include <shared_mutex>
#include <utility>
#include <vector>

int AlbumRowBound(int row, bool withDisc, bool forward, int rowCount, int fixedRows,
                  const std::function<const TTagList*(int row)>& modelAt)
{
    if (row < 0 || row >= rowCount) return row;
    const TTagList* m = modelAt(row);
    if (!m) return row;
    const QString key = GetAlbumKey(*m, withDisc);
    const auto same = [&](int r) {
        const TTagList* other = modelAt(r);
        return other && GetAlbumKey(*other, withDisc) == key;
    };
    // Each step reads a neighbour's model and key, so the walk costs one key per row of the run;
    // walking backward it never enters the fixed rows.
    if (forward) {
        while (row < rowCount - 1 && same(row + 1)) ++row;
    } else {
        while (row > fixedRows && same(row - 1)) --row;
    }
    return row;
}

void TAlbumRuns::InvalidateRow(int row)
{
    const int i = row - FFixedRows;
    // Before the first build, and for a fixed or out-of-range row, nothing is marked.
    if (!FValid || i < 0 || i >= FKeyStale.size()) return;
    FKeyStale[i] = 1;
    // The bounds are rebuilt from the kept keys; only this row's key is read again.
    FFirst.clear();
}

void TAlbumRuns::SetKeys(int fixedRows, QVector<QString> keys, QVector<char> hasKey)
{
    Q_ASSERT(keys.size() == hasKey.size());
    FValid = true;
    FFixedRows = fixedRows;
    FRowCount = fixedRows + int(keys.size());
    FKeys = std::move(keys);
    FHasKey = std::move(hasKey);
    FKeyStale = QVector<char>(FKeys.size(), 0);
    FFirst.clear();
}

void TAlbumRuns::ensure(int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt)
{
    // A changed row count or fixed-row count makes every kept key useless, so all data rows are
    // marked stale and read again.
    if (!FValid || FRowCount != rowCount || FFixedRows != fixedRows) {
        const int dataRows = std::max(rowCount - fixedRows, 0);
        FValid = true;
        FRowCount = rowCount;
        FFixedRows = fixedRows;
        FKeys = QVector<QString>(dataRows);
        FHasKey = QVector<char>(dataRows, 0);
        FKeyStale = QVector<char>(dataRows, 1);
        FFirst.clear();
    }
    // Bounds that are still present mean no key has changed since they were built.
    if (!FFirst.isEmpty()) return;
    readStaleKeys(modelAt);
    // joins[i]: data row i's key is that of the row above, so it continues
    // its run. A large table's keys are compared on a few threads: after a
    // sort neighbouring rows' keys lie all over memory.
    const int dataRows = int(FKeys.size());
    std::vector<char> joins(size_t(dataRows), 0);
    const QString* keys = FKeys.constData();
    const char* hasKey = FHasKey.constData();
    const int compared = dataRows - 1;
    ForEachBlock(std::max(compared, 0), BlockRowsFor(compared, 4096, 16384), [&](int, int begin, int end, bool) {
        // joins[0] stays 0, and rows without a model never join, not even with each other,
        // although both keep an empty key.
        for (int i = begin + 1; i < end + 1; ++i) joins[size_t(i)] = hasKey[i] && hasKey[i - 1] && keys[i] == keys[i - 1];
    });
    FFirst = QVector<int>(rowCount);
    FLast = QVector<int>(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const int i = r - fixedRows;
        // Example with one fixed row and data keys A, A, B: joins is 0, 1, 0, so FFirst is 0, 1,
        // 1, 3 and FLast is 0, 2, 2, 3; the fixed row is its own run.
        FFirst[r] = i > 0 && joins[size_t(i)] ? FFirst[r - 1] : r;
    }
    for (int r = rowCount - 1; r >= 0; --r) {
        const int i = r - fixedRows;
        FLast[r] = i >= 0 && i + 1 < dataRows && joins[size_t(i + 1)] ? FLast[r + 1] : r;
    }
}

void TAlbumRuns::readStaleKeys(const std::function<const TTagList*(int)>& modelAt)
{
    // The models are looked up here; their keys are read on a few threads,
    // each row's key written by the thread that reads it.
    std::vector<std::pair<int, const TTagList*>> stale;
    for (int i = 0; i < FKeyStale.size(); ++i) {
        if (!FKeyStale[i]) continue;
        // The flags and FHasKey are settled on this thread before the parallel part, so the
        // threads only write keys[i], each at a distinct index.
        FKeyStale[i] = 0;
        const TTagList* m = modelAt(FFixedRows + i);
        FHasKey[i] = m != nullptr;
        stale.emplace_back(i, m);
    }
    QString* keys = FKeys.data();
    ForEachBlock(int(stale.size()), BlockRowsFor(int(stale.size()), 512, 2048), [&](int, int begin, int end, bool helper) {
        for (int k = begin; k < end; ++k) {
            const auto [i, m] = stale[size_t(k)];
            if (!m) keys[i] = QString();
            else if (helper) {
                std::shared_lock lock(m->Lock);
                keys[i] = GetAlbumKey(*m, false);
            } else {
                keys[i] = GetAlbumKey(*m, false);
            }
        }
    });
}

int TAlbumRuns::First(int row, int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt)
{
    // Fixed and out-of-range rows are returned unchanged without building anything.
    if (row < fixedRows || row >= rowCount) return row;
    ensure(rowCount, fixedRows, modelAt);
    return FFirst[row];
}

int TAlbumRuns::Last(int row, int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt)
{
    if (row < fixedRows || row >= rowCount) return row;
    ensure(rowCount, fixedRows, modelAt);
    return FLast[row];
}
