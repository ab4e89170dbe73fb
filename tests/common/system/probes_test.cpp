/*
 * Tests the timed file probes, DOS date packing, tick-count arithmetic, temp-file naming and the
 * folder-writability check. HangingQuery uses SetFileProbeQuery to install a query that blocks
 * until the test releases it. This drives the time-out path and shows that a probe the caller gave
 * up on is freed once its thread ends. The old query is restored when the HangingQuery is
 * destroyed.
 */
#include "common/probes.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// Sets the modification time to noon on 15 June of the given year. The DOS-date checks below
// depend only on the year.
void setMTime(const QString& path, int year)
{
    SetModificationTime(path, QDateTime(QDate(year, 6, 15), QTime(12, 0)));
}

// FileProbeWithTimeout returns -1 for a folder. FileAgeWithTimeout returns -1 for a missing path
// and a positive packed DOS date for a new file.
TEST(FileProbes, AnswerForFilesAndFolders)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a.mp3"));
    WriteAll(file, "x");
    EXPECT_TRUE(FileExistsWithTimeout(file, 2000));
    EXPECT_FALSE(DirectoryExistsWithTimeout(file, 2000));
    EXPECT_TRUE(DirectoryExistsWithTimeout(dir.path(), 2000));
    EXPECT_FALSE(FileExistsWithTimeout(dir.path(), 2000));
    EXPECT_EQ(FileProbeWithTimeout(dir.path(), 2000, 0), -1);   // a folder has no file date
    EXPECT_EQ(FileAgeWithTimeout(dir.filePath(QStringLiteral("missing")), 2000), -1);
    EXPECT_FALSE(FileExistsWithTimeout(dir.filePath(QStringLiteral("missing")), 2000));
    EXPECT_GT(FileAgeWithTimeout(file, 2000), 0);
}

TEST(FileProbes, DosDateLimits)
{
    QTemporaryDir dir;
    const QString old = dir.filePath(QStringLiteral("old"));
    const QString future = dir.filePath(QStringLiteral("future"));
    WriteAll(old, "x");
    WriteAll(future, "x");
    setMTime(old, 1975);
    setMTime(future, 2050);
    EXPECT_EQ(FileAgeWithTimeout(old, 2000), 0);       // before 1980
    EXPECT_EQ(FileAgeWithTimeout(future, 2000), -1);   // 2044 and later packs negative
    // The existence test asks whether the file exists, whatever its date.
    EXPECT_TRUE(FileExistsWithTimeout(old, 2000));
    EXPECT_TRUE(FileExistsWithTimeout(future, 2000));
    // Packing puts year-1980 at bit 25, the month at bit 21 and the day at bit 16. The low word
    // holds hour<<11, minute<<5 and seconds/2. For 1980-01-01 that gives 1<<21 | 1<<16. For
    // 12:00:41 the low word is 12<<11 | 20, because 41/2 = 20.
    EXPECT_EQ(DateTimeToDosDateTime(1980, 1, 1, 0, 0, 0), (1 << 21) | (1 << 16));
    EXPECT_EQ(DateTimeToDosDateTime(2020, 6, 20, 12, 0, 41), ((40 << 9 | 6 << 5 | 20) << 16) | (12 << 11 | 20));
    // 2044 - 1980 = 64, and 64<<25 reaches bit 31, so the signed result is negative.
    EXPECT_LT(DateTimeToDosDateTime(2044, 1, 1, 0, 0, 0), 0);
    // The 7-bit year field ends at 2107, and the test expects 2108 to give 0.
    EXPECT_EQ(DateTimeToDosDateTime(2108, 1, 1, 0, 0, 0), 0);
}

// A query that blocks until the test lets it go, like a stat() on a dead mount.
// The shared state outlives the test: abandoned probes may still touch it.
class HangingQuery {
public:
    // The lambda holds its own shared_ptr copy, so the mutex and counters stay alive for any call
    // still blocked after the HangingQuery is destroyed. Each call waits for released, counts
    // itself in finished, wakes waiters and reports 1.
    HangingQuery() : FShared(std::make_shared<Shared>())
    {
        std::shared_ptr<Shared> sh = FShared;
        FPrevious = SetFileProbeQuery([sh](const QString&, int) {
            std::unique_lock<std::mutex> lock(sh->mutex);
            sh->cond.wait(lock, [&] { return sh->released; });
            ++sh->finished;
            sh->cond.notify_all();
            return 1;
        });
    }
    // Only the installed query is put back. Threads already inside the lambda keep running it.
    ~HangingQuery() { SetFileProbeQuery(FPrevious); }
    // One condition variable carries signals both ways, which is why the lambda also calls
    // notify_all. The wait ends only when exactly count calls have returned.
    void ReleaseAndWait(int count)
    {
        std::unique_lock<std::mutex> lock(FShared->mutex);
        FShared->released = true;
        FShared->cond.notify_all();
        FShared->cond.wait(lock, [&] { return FShared->finished == count; });
    }
private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable cond;
        bool released = false;
        int finished = 0;
    };
    std::shared_ptr<Shared> FShared;
    TFileProbeQuery FPrevious;
};

// Four queries block here: the three timed calls and the explicit probe. That is why
// ReleaseAndWait(4) is used.
TEST(FileProbes, HangingQueryTimesOutAndProbeFreesItself)
{
    std::weak_ptr<TFileAgeThread> abandoned;
    {
        HangingQuery hang;
        const quint32 start = GetTickCount();
        // Mode 2 with a 200 ms time-out gives ProbeNoAnswer only after the wait. The 190 ms bound
        // leaves room for tick granularity.
        EXPECT_EQ(FileProbeWithTimeout(QStringLiteral("/net/server/a"), 200, 2), ProbeNoAnswer);
        EXPECT_GE(TickCountDiff(GetTickCount(), start), 190u);
        EXPECT_FALSE(DirectoryExistsWithTimeout(QStringLiteral("/net/server/a"), 50));
        EXPECT_EQ(FileAgeWithTimeout(QStringLiteral("/net/server/a"), 50), -1);

        auto probe = TFileAgeThread::Create(QStringLiteral("/net/server/b"), 1);
        abandoned = probe;
        probe->Start();
        EXPECT_EQ(probe->WaitForAnswer(0), ProbeNoAnswer);   // time-out 0: at once
        probe.reset();
        // The blocked worker still holds a reference, so dropping the test's pointer does not free
        // the probe.
        EXPECT_FALSE(abandoned.expired());                   // still held by its blocked thread
        hang.ReleaseAndWait(4);
    }
    // After release, each worker returns and drops its last reference. The loop polls every 5 ms
    // for up to 6000 rounds.
    for (int i = 0; i < 6000 && !abandoned.expired(); ++i) QThread::msleep(5);   // up to 30 s: only a hang waits that long
    EXPECT_TRUE(abandoned.expired());
}

// Mode 3 gives ProbeNoAnswer even for a folder that exists.
TEST(FileProbes, ModeWithoutAnswerGivesNoAnswer)
{
    QTemporaryDir dir;
    EXPECT_EQ(FileProbeWithTimeout(dir.path(), 100, 3), ProbeNoAnswer);
}

// TickCountDiff subtracts modulo 2^32, so 5 minus 4294967291 wraps to 10.
TEST(TickCount, DifferenceAcrossWrap)
{
    EXPECT_EQ(TickCountDiff(5, 4294967291u), 10u);
    EXPECT_EQ(TickCountDiff(100, 40), 60u);
}

// The name part is the prefix, then the first number as 8 upper-case hex digits, then the second
// as 2, then the extension. So 0xABCDEF gives "00ABCDEF" and 0x1F gives "1F". Each
// MakeTempFileName call creates a distinct empty file in a folder with no group or other
// permission bits.
TEST(TempFileName, FormatAndExclusiveCreation)
{
    EXPECT_EQ(TempFileNamePart(QStringLiteral("$$TagMP4"), QStringLiteral(".jpg"), 0xABCDEFu, 0x1F),
              QStringLiteral("$$TagMP400ABCDEF1F.jpg"));
    const QString a = MakeTempFileName(QStringLiteral("$$TagMP4"), QStringLiteral(".jpg"));
    const QString b = MakeTempFileName(QStringLiteral("$$TagMP4"), QStringLiteral(".jpg"));
    EXPECT_NE(a, b);
    for (const QString& n : {a, b}) {
        const QFileInfo fi(n);
        EXPECT_TRUE(fi.isFile());
        EXPECT_EQ(fi.size(), 0);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\$\\$TagMP4[0-9A-F]{10}\\.jpg$")).match(fi.fileName()).hasMatch())
            << fi.fileName().toStdString();
        struct stat st;
        ASSERT_EQ(::stat(QFile::encodeName(fi.absolutePath()).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 077, 0u);   // a private folder
        QFile::remove(n);
    }
}

// A file that already has the name "~~temp~~.$$temp$$" keeps its contents, and the check leaves no
// new file in the folder. A trailing slash is accepted.
TEST(IsFolderWritable, WritableReadOnlyAndMissingFolders)
{
    QTemporaryDir dir;
    const QString keep = dir.filePath(QStringLiteral("~~temp~~.$$temp$$"));
    WriteAll(keep, "user data");
    EXPECT_TRUE(IsFolderWritable(dir.path()));
    EXPECT_TRUE(IsFolderWritable(dir.path() + QStringLiteral("/")));
    EXPECT_EQ(ReadAll(keep), QByteArray("user data"));   // an existing file is never truncated
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    EXPECT_FALSE(IsFolderWritable(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsFolderWritable(QStringLiteral("/proc")));   // read-only even for root
    const QString ro = dir.filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(ro));
    ASSERT_EQ(::chmod(QFile::encodeName(ro).constData(), 0555), 0);
    // Root ignores the 0555 mode, so the read-only result is checked only for other users.
    if (::geteuid() != 0) {
        EXPECT_FALSE(IsFolderWritable(ro));
    }
    EXPECT_TRUE(QDir(ro).entryList(QDir::Files | QDir::Hidden).isEmpty());
    ::chmod(QFile::encodeName(ro).constData(), 0755);
}

} // namespace
