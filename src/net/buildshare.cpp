/*
 * Keeps the configured build shares in one mutex-guarded list and probes them in order;
 * BuildShares hands out a copy, so the slow probing runs unlocked.
 */
#include "net/buildshare.h"
#include "common/envfolders.h"
#include "net/netprobes.h"

#include <QMutex>

static QMutex g_sharesMutex;
static QVector<TBuildShare> g_shares;

void SetBuildShares(const QVector<TBuildShare>& shares)
{
    QMutexLocker lock(&g_sharesMutex);
    g_shares = shares;
}

QVector<TBuildShare> BuildShares()
{
    QMutexLocker lock(&g_sharesMutex);
    return g_shares;
}

QString LocateBuildFolder(const QVector<TBuildShare>& shares, const std::function<int(const QString&, quint32)>& ping)
{
    for (const TBuildShare& s : shares)
        if (!s.Host.isEmpty() && !s.Folder.isEmpty() && ping(s.Host, 500) >= 0) return EnsureTrailingSlash(s.Folder);
    return QString();
}

QString GetLatestBuildFolder() { return LocateBuildFolder(BuildShares(), PingHost); }
