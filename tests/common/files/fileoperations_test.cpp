#include "common/fileoperations.h"
#include "common/probes.h"
#include "support/envguard.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

TEST(FileOperations, NewerThanWithPackedDateMargin)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first"));
    const QString second = dir.filePath(QStringLiteral("second"));
    WriteAll(first, "1");
    WriteAll(second, "2");
    const QDate day(2021, 3, 4);
    SetModificationTime(first, QDateTime(day, QTime(12, 0, 40)));
    struct Case {
        QTime second;
        bool newer;
    };
    for (const Case& c : {Case{QTime(12, 0, 0), true}, Case{QTime(12, 0, 20), false}, Case{QTime(12, 0, 10), true},
                          Case{QTime(12, 0, 12), false}}) {
        SetModificationTime(second, QDateTime(day, c.second));
        EXPECT_EQ(IsFileNewerThan(first, second), c.newer) << c.second.toString().toStdString();
    }
    EXPECT_TRUE(IsFileNewerThan(first, dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(IsFileNewerThan(dir.filePath(QStringLiteral("missing")), second));
}

TEST(FileOperations, CopyIfNewerKeepsModificationTime)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src"));
    const QString dst = dir.filePath(QStringLiteral("dst"));
    WriteAll(src, "new content");
    WriteAll(dst, "old");
    SetModificationTime(dst, QDateTime(QDate(2020, 1, 1), QTime(10, 0)));
    SetModificationTime(src, QDateTime(QDate(2020, 1, 1), QTime(11, 0)));
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0640), 0);
    EXPECT_TRUE(CopyFileIfNewer(src, dst));
    EXPECT_EQ(ReadAll(dst), QByteArray("new content"));
    EXPECT_EQ(QFileInfo(dst).lastModified(), QFileInfo(src).lastModified());
    EXPECT_EQ(QFileInfo(dst).permissions(), QFileInfo(src).permissions());
    EXPECT_FALSE(CopyFileIfNewer(src, dst));   // now the same age
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);   // no staging file left
}

TEST(FileOperations, MoveNeverReplacesAndCopyReplacesWhole)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.mp3"));
    const QString b = dir.filePath(QStringLiteral("b.mp3"));
    WriteAll(a, "audio a");
    WriteAll(b, "audio b");
    EXPECT_FALSE(CopyOrMoveFile(a, b, true));   // a move never overwrites
    EXPECT_EQ(ReadAll(a), QByteArray("audio a"));
    EXPECT_EQ(ReadAll(b), QByteArray("audio b"));
    EXPECT_TRUE(CopyOrMoveFile(a, b, false));    // a copy does, once it is complete
    EXPECT_EQ(ReadAll(b), QByteArray("audio a"));
    const QString c = dir.filePath(QStringLiteral("sub/c.mp3"));
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    EXPECT_TRUE(CopyOrMoveFile(a, c, true));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(ReadAll(c), QByteArray("audio a"));
    EXPECT_FALSE(CopyOrMoveFile(dir.filePath(QStringLiteral("missing")), b, false));
    EXPECT_FALSE(CopyOrMoveFile(dir.path(), b, false));   // a folder is no file
}

TEST(FileOperations, MoveAcrossFileSystemsCopiesBeforeRemoving)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("x.bin"));
    WriteAll(src, QByteArray(200000, 'x'));
    QTemporaryDir other(QStringLiteral("/dev/shm/orv-XXXXXX"));
    if (!other.isValid()) GTEST_SKIP() << "no second file system";
    const QString dst = other.filePath(QStringLiteral("x.bin"));
    EXPECT_TRUE(CopyOrMoveFile(src, dst, true));
    EXPECT_FALSE(QFileInfo::exists(src));
    EXPECT_EQ(ReadAll(dst), QByteArray(200000, 'x'));
}

TEST(FileOperations, SizesFromDirectoryEntries)
{
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big*.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(5368709120LL));   // sparse: 5 GiB without using the disk
    }
    EXPECT_EQ(GetFileSizeByFindFirst(big), 5368709120LL);
    EXPECT_EQ(GetFileSizeByFindFirst(dir.filePath(QStringLiteral("big?.bin"))), 0);   // no wildcards
    EXPECT_EQ(GetFileSizeByFindFirst(dir.path()), 0);
    EXPECT_EQ(GetFileSizeByFindFirst(dir.filePath(QStringLiteral("missing"))), 0);
}

TEST(FileOperations, CreationTimeCannotBeSet)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    WriteAll(a, "a");
    QDateTime created;
    ASSERT_TRUE(GetFileCreationTime(a, created));
    EXPECT_TRUE(SetFileCreationTime(created, a));   // already that time: nothing to do
    EXPECT_FALSE(SetFileCreationTime(QDateTime(QDate(2019, 5, 1), QTime(0, 0)), a));
    EXPECT_FALSE(SetFileCreationTime(created, b));   // missing file
    EXPECT_FALSE(CopyFileCreationTime(b, a));
}

TEST(FileOperations, TrashAndFolderTree)
{
    QTemporaryDir home;
    EnvGuard env{"HOME", "XDG_DATA_HOME"};
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    const QString file = home.filePath(QStringLiteral("song.mp3"));
    WriteAll(file, "x");
    if (DeleteToRecycleBin(file)) {
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_TRUE(QFileInfo::exists(home.filePath(QStringLiteral(".local/share/Trash/files/song.mp3"))));
    } else {
        EXPECT_TRUE(QFileInfo::exists(file));   // no trash: the file stays
    }
    EXPECT_FALSE(DeleteToRecycleBin(home.filePath(QStringLiteral("missing.mp3"))));

    const QString tree = home.filePath(QStringLiteral("tree"));
    QDir().mkpath(tree + QStringLiteral("/a/b"));
    WriteAll(tree + QStringLiteral("/a/b/c.txt"), "c");
    EXPECT_TRUE(DeleteFolderTree(tree + QStringLiteral("/")));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_FALSE(DeleteFolderTree(tree));
}

} // namespace
