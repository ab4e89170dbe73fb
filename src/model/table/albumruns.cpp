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
    // joins[r]: row r's key is that of the row above, so it continues its
    // run. A large table's keys are compared on a few threads: after a sort
    // neighbouring rows' keys lie all over memory.
    std::vector<char> joins(size_t(std::max(rowCount, 0)), 0);
    const QString* keys = FKeys.constData();
    const char* hasKey = FHasKey.constData();
    const int first = fixedRows + 1, compared = rowCount - first;
    ForEachBlock(std::max(compared, 0), BlockRowsFor(compared, 4096, 16384), [&](int, int begin, int end, bool) {
        for (int r = first + begin; r < first + end; ++r)
            joins[size_t(r)] = hasKey[r] && hasKey[r - 1] && keys[r] == keys[r - 1];
    });
    FFirst = QVector<int>(rowCount);
    FLast = QVector<int>(rowCount);
    for (int r = 0; r < rowCount; ++r) FFirst[r] = r >= first && joins[size_t(r)] ? FFirst[r - 1] : r;
    for (int r = rowCount - 1; r >= 0; --r)
        FLast[r] = r >= fixedRows && r + 1 < rowCount && joins[size_t(r + 1)] ? FLast[r + 1] : r;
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
