/*
 * Exercises the file helpers on real files in temporary folders: age comparison, copying when
 * newer, moves that never replace a file and may cross file systems, folder clean-up after a
 * failed move, sizes read from directory entries, creation times, the trash and recursive
 * deletion. Times are set with SetModificationTime and read back through QFileInfo; tests that
 * need a second file system or root rights skip themselves when those are not available.
 */
#include "common/fileoperations.h"
#include "common/probes.h"
#include "support/envguard.h"
#include "support/fileaccess.h"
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
    // Worked: first is at 12:00:40; a second file 40 or 30 seconds older leaves first counted as
    // newer, but one only 28 or 20 seconds older does not, so small differences do not count.
    for (const Case& c : {Case{QTime(12, 0, 0), true}, Case{QTime(12, 0, 20), false}, Case{QTime(12, 0, 10), true},
                          Case{QTime(12, 0, 12), false}}) {
        SetModificationTime(second, QDateTime(day, c.second));
        EXPECT_EQ(IsFileNewerThan(first, second), c.newer) << c.second.toString().toStdString();
    }
    // A missing second file makes the first count as newer; a missing first file never does.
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
    // A distinct mode, so the permission comparison below shows it was carried to dst and not left
    // as the file was created.
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0640), 0);
    EXPECT_TRUE(CopyFileIfNewer(src, dst));
    EXPECT_EQ(ReadAll(dst), QByteArray("new content"));
    EXPECT_EQ(QFileInfo(dst).lastModified(), QFileInfo(src).lastModified());
    EXPECT_EQ(QFileInfo(dst).permissions(), QFileInfo(src).permissions());
    EXPECT_FALSE(CopyFileIfNewer(src, dst));   // now the same age
    // Hidden is included so a dot-named leftover would be counted too.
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
    // Both files must be exactly as they were after the refused move.
    EXPECT_EQ(ReadAll(a), QByteArray("audio a"));
    EXPECT_EQ(ReadAll(b), QByteArray("audio b"));
    EXPECT_TRUE(CopyOrMoveFile(a, b, false));    // a copy does, once it is complete
    EXPECT_EQ(ReadAll(b), QByteArray("audio a"));
    const QString c = dir.filePath(QStringLiteral("sub/c.mp3"));
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    // Moving into an existing subfolder removes the source.
    EXPECT_TRUE(CopyOrMoveFile(a, c, true));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_EQ(ReadAll(c), QByteArray("audio a"));
    EXPECT_FALSE(CopyOrMoveFile(dir.filePath(QStringLiteral("missing")), b, false));
    EXPECT_FALSE(CopyOrMoveFile(dir.path(), b, false));   // a folder is no file
}

TEST(FileOperations, AMoveToAnotherFileSystemKeepsTheWholeFileAndWhatItsOwnerSet)
{
    QTemporaryDir dir;
    // Gives nothing when no folder on a different file system can be found, and the test then
    // skips.
    const auto other = TempDirOnOtherFileSystem(dir.path());
    if (!other) GTEST_SKIP() << "no second file system";
    const QString src = dir.filePath(QStringLiteral("x.mp3"));
    QByteArray audio(3 << 20, Qt::Uninitialized);   // several copy buffers long
    // i * 7 repeats every 256 bytes and the i / 4093 term shifts it every 4093 bytes, so a buffer
    // written at the wrong offset would no longer compare equal.
    for (int i = 0; i < audio.size(); ++i) audio[i] = char(i * 7 + i / 4093);
    WriteAll(src, audio);
    SetModificationTime(src, QDateTime(QDate(2019, 5, 6), QTime(7, 8, 9)));
    ASSERT_EQ(::chmod(QFile::encodeName(src).constData(), 0640), 0);
    // Only root can hand the file to OtherUid and OtherGid, so only then does the move have a
    // foreign owner to keep.
    if (RunningAsRoot()) {
        ASSERT_EQ(::chown(QFile::encodeName(src).constData(), OtherUid, OtherGid), 0);
    }
    TFileOwnership before = OwnershipOf(src);
    const QDateTime modified = QFileInfo(src).lastModified();
    const QString dst = other->filePath(QStringLiteral("new/sub/x.mp3"));

    ASSERT_TRUE(MoveFileCreatingFolders(src, dst));
    EXPECT_FALSE(QFileInfo::exists(src));
    EXPECT_EQ(ReadAll(dst), audio);
    TFileOwnership after = OwnershipOf(dst);
    // A file on another file system gets its own inode, so that field alone is taken from the
    // result before the rest is compared.
    before.inode = after.inode;
    EXPECT_EQ(after, before);
    EXPECT_EQ(QFileInfo(dst).lastModified(), modified);
    // Only the moved file may be in the new folder: no staging copy may remain.
    EXPECT_EQ(QDir(other->filePath(QStringLiteral("new/sub"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("x.mp3")});

    // Never over another file, on either road.
    WriteAll(src, "again");
    EXPECT_FALSE(MoveFileCreatingFolders(src, dst));
    EXPECT_EQ(ReadAll(src), QByteArray("again"));
    EXPECT_EQ(ReadAll(dst), audio);
}

TEST(FileOperations, AFailedMoveRemovesTheFoldersItCreatedAndNothingElse)
{
    QTemporaryDir dir;
    const auto other = TempDirOnOtherFileSystem(dir.path());
    // Runs once on the same file system and, if one exists, once on another, so both kinds of move
    // are checked.
    QStringList bases = {dir.path()};
    if (other) bases << other->path();
    for (const QString& base : bases) {
        QDir(base).mkpath(QStringLiteral("kept"));
        const QString target = base + QStringLiteral("/kept/new/deeper/x.mp3");
        EXPECT_FALSE(MoveFileCreatingFolders(dir.filePath(QStringLiteral("missing.mp3")), target));
        // The folders the move made, new and new/deeper, must be gone, while the already existing
        // kept stays.
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/kept/new")));
        EXPECT_TRUE(QFileInfo(base + QStringLiteral("/kept")).isDir());
    }
}

TEST(FileOperations, AMoveAcrossFileSystemsThatCannotKeepTheOwnerLeavesTheFile)
{
    // Root is needed to run code as another user.
    if (!RunningAsRoot()) GTEST_SKIP() << "needs a second user to own the file";
    QTemporaryDir dir;
    const auto other = TempDirOnOtherFileSystem(dir.path());
    if (!other) GTEST_SKIP() << "no second file system";
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    ::chmod(QFile::encodeName(other->path()).constData(), 0777);
    const QString src = dir.filePath(QStringLiteral("theirs.mp3"));
    WriteAll(src, "audio");
    ::chmod(QFile::encodeName(src).constData(), 0666);
    const QString dst = other->filePath(QStringLiteral("new/theirs.mp3"));
    // The other user may move the file (the folders allow it) but cannot make a
    // copy that keeps its owner: the file stays where it is, as it was.
    EXPECT_EQ(RunAsOtherUser([&] { return MoveFileCreatingFolders(src, dst) ? 1 : 0; }), 0);
    EXPECT_EQ(ReadAll(src), QByteArray("audio"));
    // Still owned by root after the refused move.
    EXPECT_EQ(OwnershipOf(src).uid, 0u);
    // The folder made for the destination is removed again.
    EXPECT_FALSE(QFileInfo::exists(other->filePath(QStringLiteral("new"))));
}

TEST(FileOperations, SizesFromDirectoryEntries)
{
    QTemporaryDir dir;
    // The asterisk is part of the real file name, so GetFileSizeByFindFirst must match it
    // literally.
    const QString big = dir.filePath(QStringLiteral("big*.bin"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(5368709120LL));   // sparse: 5 GiB without using the disk
    }
    // 5368709120 is 5 times 2^30, more than 32 bits hold, so the size must not be truncated.
    EXPECT_EQ(GetFileSizeByFindFirst(big), 5368709120LL);
    EXPECT_EQ(GetFileSizeByFindFirst(dir.filePath(QStringLiteral("big?.bin"))), 0);   // no wildcards
    // A folder and a missing file both report 0.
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
    // Any other time fails, since the creation time cannot be changed.
    EXPECT_FALSE(SetFileCreationTime(QDateTime(QDate(2019, 5, 1), QTime(0, 0)), a));
    EXPECT_FALSE(SetFileCreationTime(created, b));   // missing file
    // Copying from a missing file fails as well.
    EXPECT_FALSE(CopyFileCreationTime(b, a));
}

TEST(FileOperations, TrashAndFolderTree)
{
    QTemporaryDir home;
    EnvGuard env{"HOME", "XDG_DATA_HOME"};
    // HOME and XDG_DATA_HOME point into the temporary folder, so any trash used lies inside it.
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
    const QString file = home.filePath(QStringLiteral("song.mp3"));
    WriteAll(file, "x");
    // Both outcomes are accepted because a trash may be unavailable; only the file's state must
    // match the result.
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
    // A trailing slash is accepted; deleting the already removed tree again fails.
    EXPECT_TRUE(DeleteFolderTree(tree + QStringLiteral("/")));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_FALSE(DeleteFolderTree(tree));
}

} // namespace
