/*
 * Checks the file helpers on real temporary folders: a rename that refuses to overwrite, a writer
 * that replaces its file only on Commit and keeps the file's permissions, private temporary files,
 * and moving to a trash that cannot exist.
 */
#include "platform/exceptions.h"
#include "platform/fileops.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(FileOps, RenameNoReplaceRefusesToOverwrite)
{
    QTemporaryDir dir;
    WriteAll(dir.filePath("a"), "A");
    WriteAll(dir.filePath("b"), "B");
    // The target exists, so the rename throws and both files keep their content.
    EXPECT_THROW(RenameNoReplace(dir.filePath("a"), dir.filePath("b")), EFileError);
    EXPECT_EQ(ReadAll(dir.filePath("b")), QByteArray("B"));
    EXPECT_EQ(ReadAll(dir.filePath("a")), QByteArray("A"));
    RenameNoReplace(dir.filePath("a"), dir.filePath("c"));
    EXPECT_EQ(ReadAll(dir.filePath("c")), QByteArray("A"));
    EXPECT_FALSE(QFile::exists(dir.filePath("a")));
}

TEST(FileOps, AtomicReplaceKeepsOldFileWhenWritingFails)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("song.mp3");
    WriteAll(target, "original");
    ::chmod(QFile::encodeName(target).constData(), 0640);
    {
        TAtomicFileWriter w(target);
        w.Stream().WriteBytes("partial");
        // Abandoned without Commit (as when an exception unwinds the writer).
    }
    // The original stays, and the writer's temporary file is gone, hidden entries included.
    EXPECT_EQ(ReadAll(target), QByteArray("original"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);   // no leftovers
    {
        TAtomicFileWriter w(target);
        w.Stream().WriteBytes("new content");
        // Only Commit puts the new content in place of the old file.
        w.Commit();
    }
    EXPECT_EQ(ReadAll(target), QByteArray("new content"));
    struct stat st;
    ::stat(QFile::encodeName(target).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);   // permissions kept
}

TEST(FileOps, AtomicReplaceInMissingFolderRaises)
{
    QTemporaryDir dir;
    // The writer cannot make its file in a folder that does not exist, and reports a create error.
    EXPECT_THROW(AtomicWriteFile(dir.filePath("none/x.ini"), "x"), EFCreateError);
}

TEST(FileOps, PrivateTempFilesAreExclusiveAndPrivate)
{
    QTemporaryDir tmp;
    qputenv("TEMP", QFile::encodeName(tmp.path()));
    // Two calls with the same tag and ending give distinct names, and the file already exists when
    // the name comes back.
    const QString a = CreatePrivateTempFile("$$Tag", ".tmp");
    const QString b = CreatePrivateTempFile("$$Tag", ".tmp");
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFile::exists(a));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(PrivateTempDir()).constData(), &st), 0);
    // The folder holding these files is open to its owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    qunsetenv("TEMP");
}

TEST(FileOps, MoveToTrashWithoutTrashLeavesTheFile)
{
    QTemporaryDir dir;
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    const QString oldCwd = QDir::currentPath();
    // A data folder that cannot exist: there is no trash to move to.
    qputenv("XDG_DATA_HOME", "/proc/no-such-folder");
    // Anything made relative to the working folder would then show in the listing checked below.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString file = dir.filePath(QStringLiteral("keep.mp3"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("audio");
    f.close();
    // With no trash to reach, the move reports false and the file stays where it was.
    EXPECT_FALSE(MoveToTrash(file));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("keep.mp3")});
    QDir::setCurrent(oldCwd);
    if (oldHome.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", oldHome);
}
