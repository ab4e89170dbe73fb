#include "model/threadpackdb.h"

#include "common/streamroutines.h"
#include "model/tagdatabase.h"
#include "platform/exceptions.h"
#include "platform/fileops.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <mutex>

namespace {

std::atomic<bool> g_packFinished{false};

// Stand-in for "the drive is reachable": the folder holding the file exists.
// An entry whose folder is gone (an unplugged disk, an unmounted share) stays.
bool IsGone(const QString& key)
{
    const QFileInfo file(key);
    return QFileInfo(file.path()).isDir() && !file.exists();
}

} // namespace

bool IsPackFinished()
{
    return g_packFinished.load();
}

void ForgetFinishedPack()
{
    g_packFinished.store(false);
}

TThreadPackDB::TThreadPackDB(const QString& packPath, TTagDatabase* database)
    : TThread(true), FPackPath(packPath), FDatabase(database)
{
}

void TThreadPackDB::Execute()
{
    // Scan one snapshot of the key list; the file tests run outside the lock.
    // The writing takes the live keys themselves from this snapshot, never
    // positions: a drop meanwhile moves entries to other positions.
    const std::vector<TTagDatabaseEntry> entries = FDatabase->Entries();
    const auto isGone = FDatabase->Host.FileIsGone ? FDatabase->Host.FileIsGone : IsGone;
    QStringList live;
    quint32 outOfOrder = 0;
    quint32 previous = 0;
    for (size_t i = 0; i < entries.size() && !Terminated(); ++i) {
        const TTagDatabaseEntry& e = entries[i];
        if (e.Key.isEmpty() || isGone(e.Key)) continue;
        live << e.Key;
        if (e.Item.DataOffset < previous) ++outOfOrder;
        previous = e.Item.DataOffset;
    }
    const qint64 total = qint64(entries.size());
    const qint64 count = live.size();
    const bool worth = 10 * count < 9 * total || 20 * qint64(outOfOrder) > count;
    if (!Terminated() && worth && WritePackedPair(live) && FDatabase->Host.PackDone)
        TThread::Synchronize(FDatabase->Host.PackDone);
    g_packFinished.store(true);
}

bool TThreadPackDB::WritePackedPair(const QStringList& liveKeys)
{
    const QString indexPath = TagCacheIndexPath(FPackPath);
    const QString indexTemp = indexPath + QStringLiteral(".tmp");
    // A packed index left from before names an older pair: it goes first.
    QFile::remove(indexPath);
    bool ok = false;
    try {
        TFileStream data(FPackPath, fmCreate);
        TFileStream index(indexTemp, fmCreate);
        index.WriteBytes(TagCacheIndexHead());
        data.WriteBytes(TagCacheIndexHead());
        TMemoryStream work;
        TStringList workList;
        QString previous = QStringLiteral(">");
        for (const QString& key : liveKeys) {
            if (Terminated()) break;
            // The key may have been dropped since the scan: it is looked up again,
            // and a damaged entry is left out too.
            QByteArray record;
            TTagDatabaseItem item;
            if (!FDatabase->ReadRecordAt(key, item, record)) continue;
            WriteIndexEntry(index, key, item, quint32(data.Position()), previous, work, workList);
            WriteStreamInt(data, quint32(record.size() + 4), 4, false);
            data.WriteBytes(record);
        }
        if (!Terminated()) {
            data.FlushToDisk();
            data.Close();
            index.FlushToDisk();
            index.Close();
            ok = true;
        }
    } catch (const Exception&) {
        ok = false;
    }
    if (ok) ok = QFile::rename(indexTemp, indexPath);
    if (!ok) {
        // An unfinished pair is never left to be swapped in.
        QFile::remove(indexTemp);
        QFile::remove(FPackPath);
    }
    return ok;
}
