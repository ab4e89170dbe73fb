/*
 * Tests the entries of a path list for missing files or folders on a worker thread and hands the
 * result to the main thread as a queued call on the host's context. CheckDeadBlock turns up to 64
 * entries into a bitmask. DeleteDeadEntries runs it block by block from the end and removes the
 * set bits highest first, so lower indices stay valid. Execute uses report mode when ReportDead is
 * set, otherwise removal mode. Results are dropped when the thread was terminated or the context
 * is gone.
 */
#include "model/workers/threadcheckdeadlink.h"

#include "common/probes.h"
#include "model/workers/networkpaths.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

namespace {

constexpr quint32 kProbeTimeoutMs = 500;

bool IsMissing(const QString& path, bool folders, bool skipNetwork)
{
    if (path.isEmpty()) return true;
    if (skipNetwork) {
        const QString full = QDir::cleanPath(QDir::current().absoluteFilePath(path));
        // Network paths count as present without any filesystem query, so an unreachable share
        // cannot stall the walk.
        if (IsNetworkPath(full)) return false;
        const QFileInfo info(full);
        return folders ? !info.isDir() : !info.isFile();
    }
    return folders ? !DirectoryExistsWithTimeout(path, kProbeTimeoutMs)
                   : !FileExistsWithTimeout(path, kProbeTimeoutMs);
}

} // namespace

quint64 CheckDeadBlock(const QStringList& paths, bool folders, bool skipNetwork, int first, const TMissingTest& test)
{
    quint64 mask = 0;
    for (int i = 0; i < 64 && first + i < paths.size(); ++i) {
        const QString& path = paths[first + i];
        const bool missing = path.isEmpty() || (test ? test(path, folders) : IsMissing(path, folders, skipNetwork));
        if (missing) mask |= quint64(1) << i;
    }
    return mask;
}

int DeleteDeadEntries(QStringList& paths, bool folders, bool skipNetwork, const TMissingTest& test)
{
    // Starts at the last full multiple of 64: with 130 entries the blocks start at 128, 64 and 0.
    // With exactly 128 the block at 128 is empty (top is -1) and nothing is removed there.
    int first = paths.size() - paths.size() % 64;
    for (;;) {
        const quint64 mask = CheckDeadBlock(paths, folders, skipNetwork, first, test);
        const int top = paths.size() - first > 64 ? 63 : paths.size() - first - 1;
        for (int bit = top; bit >= 0; --bit)
            if (mask & (quint64(1) << bit)) paths.removeAt(first + bit);
        if (first < 64) break;
        first -= 64;
    }
    return paths.size();
}

TThreadCheckDeadlink::TThreadCheckDeadlink(const QStringList& paths, bool folders, const THost& host)
    : TThread(true), FPaths(paths), FFolders(folders), FHost(host)
{
    setPriority(QThread::HighPriority);
}

TThreadCheckDeadlink* TThreadCheckDeadlink::Start(const QStringList& paths, bool folders, const THost& host)
{
    auto* thread = new TThreadCheckDeadlink(paths, folders, host);
    thread->FreeOnTerminate = true;
    thread->TThread::Start();
    return thread;
}

void TThreadCheckDeadlink::Execute()
{
    const THost host = FHost;
    if (!host.ReportDead) {
        QStringList kept = FPaths;
        DeleteDeadEntries(kept, FFolders, true, host.Test);
        // The dead entries are the ones that were not kept.
        QStringList dead;
        int k = 0;
        for (const QString& p : std::as_const(FPaths)) {
            // The kept list is an ordered subsequence of FPaths, so one forward pass pairs them
            // up; any unmatched entry was removed as dead.
            if (k < kept.size() && kept[k] == p) ++k;
            else dead << p;
        }
        if (dead.isEmpty() || Terminated() || !host.Context) return;
        QMetaObject::invokeMethod(host.Context.data(), [host, dead] {
            if (host.RemoveDead) host.RemoveDead(dead);
        }, Qt::QueuedConnection);
        return;
    }
    // Report mode tests only the first 64 entries, each with a time-limited probe, including
    // network paths.
    const quint64 mask = CheckDeadBlock(FPaths, FFolders, false, 0, host.Test);
    if (Terminated() || !host.Context) return;
    QMetaObject::invokeMethod(host.Context.data(), [host, mask] { host.ReportDead(mask); }, Qt::QueuedConnection);
}
