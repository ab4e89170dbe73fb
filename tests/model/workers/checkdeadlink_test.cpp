/*
 * Tests the check for dead entries: removal that tests paths in blocks from the list's end,
 * telling network mounts apart by reading a mount table, and a thread that hands its result to the
 * context object's thread, either as a bit mask or as a list of paths to remove.
 */
#include "model/workers/networkpaths.h"
#include "model/workers/threadcheckdeadlink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

TEST(MissingFileCheck, RemovalGoesBlockByBlockFromTheEndAndKeepsOrder)
{
    // With blocks of 64, 130 paths give [128,130), [64,128), [0,64) and 128 paths give only the
    // last two, so the first path tested is 128 or 64, and the last is 63.
    for (const int n : {130, 128}) {
        QStringList paths;
        for (int i = 0; i < n; ++i) paths << QString("/p%1").arg(i);
        QList<int> tested;
        // Every third entry is missing.
        const auto test = [&](const QString& p, bool) {
            const int i = p.mid(2).toInt();
            tested << i;
            return i % 3 == 0;
        };
        DeleteDeadEntries(paths, true, true, test);
        EXPECT_EQ(tested.value(0), n == 130 ? 128 : 64) << n;
        EXPECT_EQ(tested.last(), 63);
        EXPECT_EQ(tested.size(), n);
        // (n+2)/3 counts the multiples of three below n: 44 of 130, 43 of 128.
        EXPECT_EQ(paths.size(), n - (n + 2) / 3);
        EXPECT_EQ(paths.mid(0, 3), (QStringList{"/p1", "/p2", "/p4"}));
    }
    QStringList withEmpty{"", "/a", ""};
    EXPECT_EQ(DeleteDeadEntries(withEmpty, true, true, [](const QString&, bool) { return false; }), 1);
    // Bit i stands for entry i: "/b" sets bit 2, and the empty path sets bit 1 even though the
    // test returns false for it.
    EXPECT_EQ(CheckDeadBlock({"/a", "", "/b"}, true, false, 0, [](const QString& p, bool) { return p == "/b"; }), 0b110u);
}

TEST(MissingFileCheck, NetworkMountsAreRecognisedFromTheMountTable)
{
    // The field after " - " is the filesystem type, and "\040" is the table's escape for a space.
    const QByteArray table =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 0:40 / /mnt/nas rw - nfs4 server:/export rw\n"
        "41 40 8:2 / /mnt/nas/local\\040disk rw - ext4 /dev/sdb1 rw\n"
        "42 22 0:41 / /home/u/remote rw - fuse.sshfs u@host: rw\n";
    EXPECT_TRUE(IsNetworkPath("/mnt/nas/music", table));
    EXPECT_TRUE(IsNetworkPath("/home/u/remote", table));
    // The ext4 mount nested in the NFS mount decides for paths below it.
    EXPECT_FALSE(IsNetworkPath("/mnt/nas/local disk/music", table));
    // A mount point must match whole path components, not just a prefix.
    EXPECT_FALSE(IsNetworkPath("/mnt/nasty", table));
    EXPECT_FALSE(IsNetworkPath("/home/u/music", table));
}

TEST(MissingFileCheck, ThreadReportsOrRemovesOnTheMainThread)
{
    QTemporaryDir dir;
    QObject context;
    quint64 mask = ~0ull;
    QStringList removed;
    bool done = false;
    TThreadCheckDeadlink::THost report;
    report.Context = &context;
    // The callback must run on the context object's thread, so the loop below pumps events until
    // it comes.
    report.ReportDead = [&](quint64 m) {
        EXPECT_EQ(QThread::currentThread(), context.thread());
        mask = m;
        done = true;
    };
    TThreadCheckDeadlink::Start({dir.path(), dir.path() + "/gone", ""}, true, report);
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(mask, 0b110u);

    done = false;
    TThreadCheckDeadlink::THost removal;
    removal.Context = &context;
    removal.RemoveDead = [&](const QStringList& dead) {
        removed = dead;
        done = true;
    };
    TThreadCheckDeadlink::Start({dir.path() + "/gone", dir.path(), ""}, true, removal);
    t.restart();
    while (!done && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Removal gets the dead paths themselves, in list order.
    EXPECT_EQ(removed, (QStringList{dir.path() + "/gone", ""}));
}
