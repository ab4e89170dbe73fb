#include "model/table/albumruns.h"

#include "model/blockwork.h"
#include "model/taglist.h"
#include "model/valuelookups.h"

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
    if (forward) {
        while (row < rowCount - 1 && same(row + 1)) ++row;
    } else {
        while (row > fixedRows && same(row - 1)) --row;
    }
    return row;
}

void TAlbumRuns::InvalidateRow(int row)
{
    if (!FValid || row < 0 || row >= FKeyStale.size()) return;
    FKeyStale[row] = 1;
    // The bounds are rebuilt from the kept keys; only this row's key is read again.
    FFirst.clear();
}

void TAlbumRuns::SetKeys(int fixedRows, QVector<QString> keys, QVector<char> hasKey)
{
    Q_ASSERT(keys.size() == hasKey.size());
    FValid = true;
    FRowCount = int(keys.size());
    FFixedRows = fixedRows;
    FKeys = std::move(keys);
    FHasKey = std::move(hasKey);
    FKeyStale = QVector<char>(FRowCount, 0);
    FFirst.clear();
}

void TAlbumRuns::ensure(int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt)
{
    if (!FValid || FRowCount != rowCount || FFixedRows != fixedRows) {
        FValid = true;
        FRowCount = rowCount;
        FFixedRows = fixedRows;
        FKeys = QVector<QString>(rowCount);
        FHasKey = QVector<char>(rowCount, 0);
        FKeyStale = QVector<char>(rowCount, 1);
        FFirst.clear();
    }
    if (!FFirst.isEmpty()) return;
    readStaleKeys(fixedRows, modelAt);
    FFirst = QVector<int>(rowCount);
    FLast = QVector<int>(rowCount);
    for (int r = 0; r < rowCount; ++r) FFirst[r] = FLast[r] = r;
    int start = fixedRows;
    for (int r = fixedRows; r < rowCount; ++r) {
        const bool joins = r > start && FHasKey[r] && FHasKey[r - 1] && FKeys[r] == FKeys[r - 1];
        if (!joins) start = r;
        FFirst[r] = start;
    }
    int end = rowCount - 1;
    for (int r = rowCount - 1; r >= fixedRows; --r) {
        const bool joins = r < end && FHasKey[r] && FHasKey[r + 1] && FKeys[r] == FKeys[r + 1];
        if (!joins) end = r;
        FLast[r] = end;
    }
}

void TAlbumRuns::readStaleKeys(int fixedRows, const std::function<const TTagList*(int)>& modelAt)
{
    // The models are looked up here; their keys are read on a few threads,
    // each row's key written by the thread that reads it.
    std::vector<std::pair<int, const TTagList*>> stale;
    for (int r = fixedRows; r < FRowCount; ++r) {
        if (!FKeyStale[r]) continue;
        FKeyStale[r] = 0;
        const TTagList* m = modelAt(r);
        FHasKey[r] = m != nullptr;
        stale.emplace_back(r, m);
    }
    QString* keys = FKeys.data();
    ForEachBlock(int(stale.size()), BlockRowsFor(int(stale.size()), 512, 2048), [&](int, int begin, int end, bool helper) {
        for (int i = begin; i < end; ++i) {
            const auto [row, m] = stale[size_t(i)];
            if (!m) keys[row] = QString();
            else if (helper) {
                std::shared_lock lock(m->Lock);
                keys[row] = GetAlbumKey(*m, false);
            } else {
                keys[row] = GetAlbumKey(*m, false);
            }
        }
    });
}

int TAlbumRuns::First(int row, int rowCount, int fixedRows, const std::function<const TTagList*(int)>& modelAt)
{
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
